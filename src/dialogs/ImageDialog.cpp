/*
 * Builds the window that composes an image element with a client-side image map, either as four
 * texts to insert or as attribute values for a tag being edited. The constructor lays out the
 * boxes and binds six of them to attributes by name. The map name stays unbound because its
 * attribute usually carries a leading '#', so attributeNames, fill and attributeValues each extend
 * the base class's version with usemap.
 */
#include "dialogs/ImageDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

ImageDialog::ImageDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("ImageDialog"), QStringLiteral("图片设置"), {380, 225}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 155});

    m_source = addLineEdit(group, QStringLiteral("ImageSourceBox"), {77, 20, 232, 20});
    addLabel(group, QStringLiteral("图片位置："), {13, 18, 64, 24}, m_source);
    QPushButton *browse =
        addButton(group, QStringLiteral("ImageBrowseButton"), QStringLiteral("..."), {317, 20, 32, 16});
    connect(browse, &QPushButton::clicked, this, &ImageDialog::browseSource);

    m_width = addLineEdit(group, QStringLiteral("ImageWidthBox"), {59, 53, 106, 20});
    addLabel(group, QStringLiteral("宽度："), {15, 51, 44, 24}, m_width);
    m_height = addLineEdit(group, QStringLiteral("ImageHeightBox"), {237, 53, 106, 20});
    addLabel(group, QStringLiteral("高度："), {187, 52, 50, 22}, m_height);

    m_align = addCombo(group, QStringLiteral("ImageAlignCombo"), {79, 85, 86, 20},
                       {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")});
    addLabel(group, QStringLiteral("文本环绕："), {15, 83, 64, 24}, m_align);
    m_border = addLineEdit(group, QStringLiteral("ImageBorderBox"), {237, 85, 106, 20});
    addLabel(group, QStringLiteral("边框："), {186, 85, 51, 20}, m_border);

    m_alt = addLineEdit(group, QStringLiteral("ImageAltBox"), {56, 119, 110, 20});
    addLabel(group, QStringLiteral("ALT："), {15, 117, 41, 24}, m_alt);
    m_map = addLineEdit(group, QStringLiteral("ImageMapBox"), {237, 119, 106, 20});
    addLabel(group, QStringLiteral("地图名称："), {173, 117, 64, 24}, m_map);

    bindAttribute("src", m_source);
    bindAttribute("width", m_width);
    bindAttribute("height", m_height);
    bindAttribute("align", m_align);
    bindAttribute("border", m_border);
    bindAttribute("alt", m_alt);

    addOkCancel(QStringLiteral("Image"), {224, 165, 50, 25}, {304, 165, 50, 25});
}

QStringList ImageDialog::insertions() const
{
    const QString crlf = QStringLiteral("\r\n");
    // The map name goes into both the usemap reference and the map tag, since the two must agree
    // for the image to find its areas: "nav" gives usemap=#nav and <map name=nav>. The first three
    // texts end in CR LF and the last does not, so whatever follows continues on the line of
    // </map>.
    return {
        JoinText({QStringLiteral("<img src=\""), m_source->text(), QStringLiteral("\" width=\""), m_width->text(),
                  QStringLiteral("\" height=\""), m_height->text(), QStringLiteral("\" align=\""),
                  m_align->currentText(), QStringLiteral("\" border=\""), m_border->text(), QStringLiteral("\" alt=\""),
                  m_alt->text(), QStringLiteral("\" usemap=#"), m_map->text(), QStringLiteral(">") + crlf}),
        JoinText({QStringLiteral("<map name="), m_map->text(), QStringLiteral(">") + crlf}),
        QStringLiteral("<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">") + crlf,
        QStringLiteral("</map>"),
    };
}

// Shows the shared file dialog with its own filter and file name, whatever kind it was last
// used as; a confirmed choice stays its file name. Without a shared dialog it browses with a
// chooser of its own.
void ImageDialog::browseSource()
{
    if (!context().fileDialog) {
        browseInto(m_source, QString());
        return;
    }
    // Without a platform there is nothing to show a chooser with, so the source box keeps its
    // text.
    if (!context().platform)
        return;
    FileDialogState &shared = *context().fileDialog;
    const QString chosen = context().platform->chooseOpenFile(this, shared.filter, shared.fileName);
    // An empty result leaves both the box and the shared file name as they were.
    if (chosen.isEmpty())
        return;
    // Written through the reference, so the next use of the shared state starts from this file.
    shared.fileName = chosen;
    m_source->setText(chosen);
}

// Editing: the map name is usemap without its '#'.
QList<QByteArray> ImageDialog::attributeNames() const
{
    return InsertDialog::attributeNames() << QByteArrayLiteral("usemap");
}

void ImageDialog::fill(const markup::AttributeValues &values)
{
    InsertDialog::fill(values);
    QString map = values.value("usemap");
    // Takes off one leading '#' at most: "#nav" shows as "nav", and a bare "nav" stays as it is.
    if (map.startsWith(u'#'))
        map.remove(0, 1);
    m_map->setText(map);
}

markup::AttributeValues ImageDialog::attributeValues() const
{
    markup::AttributeValues values = InsertDialog::attributeValues();
    const QString map = m_map->text();
    const QString had = originalValues().value("usemap");
    // Keeps the tag's own style: "#nav" changed to "menu" gives "#menu", while a bare "nav" gives
    // "menu". A tag without a usemap value gets the '#'. An emptied box yields an empty usemap if
    // the tag had the attribute, otherwise no entry.
    if (!map.isEmpty())
        values.insert("usemap", (had.isEmpty() || had.startsWith(u'#') ? QStringLiteral("#") : QString()) + map);
    else if (hadAttribute("usemap"))
        values.insert("usemap", QString());
    return values;
}

} // namespace dialogs
