/*
 * Composes anchor elements from typed boxes, for a hyperlink, a mail link and a named anchor. The
 * hyperlink and the named anchor match each box to one attribute, so binding the boxes is all they
 * add for editing. The mail link has two boxes behind a single href, so it binds none: fill takes
 * the address apart, attributeValues joins it again, and m_otherQuery carries between them a query
 * that the subject box cannot show.
 */
#include "dialogs/LinkDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

namespace {

// A scheme button replaces the whole address with its scheme text.
struct SchemeButton {
    const char *objectName;
    const char *face;
    const char *scheme;
    QRect rect;
};

// The constructor loops over this table, so a further row is enough for a further button. The
// object names must stay unique within the window for a lookup by name to find the right button.
const SchemeButton kSchemeButtons[] = {
    {"LinkHttpButton", "http", "http://", {57, 48, 45, 25}},
    {"LinkHttpsButton", "https", "https://", {126, 48, 45, 25}},
    {"LinkFtpButton", "ftp", "ftp://", {186, 48, 45, 25}},
    {"LinkMailtoButton", "mailto", "mailto:", {248, 48, 45, 25}},
};

} // namespace

// ---------------------------------------------------------------------------------------------

LinkDialog::LinkDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("LinkDialog"), QStringLiteral("超连接"), {380, 250}, parent)
{
    QGroupBox *upper = addGroup({10, 0, 354, 88});
    upper->setObjectName(QStringLiteral("LinkUpperGroup"));
    m_url = addLineEdit(upper, QStringLiteral("LinkUrlBox"), {49, 20, 248, 20});
    addLabel(upper, QStringLiteral("URL："), {16, 19, 33, 22}, m_url);
    addBrowseButton(upper, QStringLiteral("LinkBrowseButton"), {310, 16, 32, 20}, m_url);
    for (const SchemeButton &scheme : kSchemeButtons) {
        QPushButton *button =
            addButton(upper, QString::fromLatin1(scheme.objectName), QString::fromLatin1(scheme.face), scheme.rect);
        // A local copy that the lambda captures by value, because the click comes long after this
        // loop step has ended.
        const QString text = QString::fromLatin1(scheme.scheme);
        connect(button, &QPushButton::clicked, this, [this, text] { m_url->setText(text); });
    }

    QGroupBox *lower = addGroup({10, 96, 354, 88});
    lower->setObjectName(QStringLiteral("LinkLowerGroup"));
    m_title = addLineEdit(lower, QStringLiteral("LinkTitleBox"), {57, 20, 263, 20});
    addLabel(lower, QStringLiteral("标题："), {16, 16, 41, 28}, m_title);
    m_target = addCombo(
        lower, QStringLiteral("LinkTargetCombo"), {57, 54, 263, 20},
        {QStringLiteral("_top"), QStringLiteral("_self"), QStringLiteral("_blank"), QStringLiteral("_parent")});
    addLabel(lower, QStringLiteral("目标："), {16, 48, 41, 32}, m_target);
    // Preselects "_top", the first entry, so the target attribute has a value even if the user
    // leaves the combo alone.
    m_target->setCurrentIndex(0);

    bindAttribute("href", m_url);
    bindAttribute("title", m_title);
    bindAttribute("target", m_target);

    addOkCancel(QStringLiteral("Link"), {223, 192, 50, 25}, {308, 192, 50, 25});
}

QStringList LinkDialog::insertions() const
{
    // The element is empty and a blank follows its end tag, unlike the other two anchors here,
    // which end right at "</a>".
    return {JoinText({QStringLiteral("<a href=\""), m_url->text(), QStringLiteral("\" title=\""), m_title->text(),
                      QStringLiteral("\" target=\""), m_target->currentText(), QStringLiteral("\"></a> ")})};
}

// ---------------------------------------------------------------------------------------------

MailLinkDialog::MailLinkDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("MailLinkDialog"), QStringLiteral("邮件地址"), {380, 150}, parent)
{
    QGroupBox *group = addGroup({12, 0, 350, 80});
    m_text = addLineEdit(group, QStringLiteral("MailTextBox"), {66, 18, 272, 20});
    addLabel(group, QStringLiteral("文本："), {23, 16, 43, 24}, m_text);
    m_address = addLineEdit(group, QStringLiteral("MailAddressBox"), {66, 47, 272, 20});
    addLabel(group, QStringLiteral("E-mail："), {8, 48, 58, 18}, m_address);

    addOkCancel(QStringLiteral("Mail"), {220, 90, 50, 25}, {300, 90, 50, 25});
}

QStringList MailLinkDialog::insertions() const
{
    // The "?subject=" part is written even for an empty text box; attributeValues, used for
    // editing, leaves it out in that case.
    return {JoinText({QStringLiteral("<a href=\"mailto:"), m_address->text(), QStringLiteral("?subject="),
                      m_text->text(), QStringLiteral("\"></a>")})};
}

// ---------------------------------------------------------------------------------------------

AnchorDialog::AnchorDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("AnchorDialog"), QStringLiteral("命名标记"), {380, 115}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 48});
    m_name = addLineEdit(group, QStringLiteral("AnchorNameBox"), {54, 17, 280, 20});
    addLabel(group, QStringLiteral("标记："), {14, 17, 40, 20}, m_name);

    bindAttribute("name", m_name);

    addOkCancel(QStringLiteral("Anchor"), {224, 54, 50, 25}, {303, 55, 50, 25});
}

QStringList AnchorDialog::insertions() const
{
    return {JoinText({QStringLiteral("<a name=\""), m_name->text(), QStringLiteral("\"></a>")})};
}

// Editing: the address and the subject are the parts of href "mailto:<address>?subject=<text>".
QList<QByteArray> MailLinkDialog::attributeNames() const
{
    // Replaces the base class's list instead of extending it, as href is the one attribute this
    // window reads and writes.
    return {QByteArrayLiteral("href")};
}

void MailLinkDialog::fill(const markup::AttributeValues &values)
{
    // An href without the mailto scheme is kept whole and shown as the address; the 7 cut off
    // below is the length of "mailto:".
    QString href = values.value("href");
    if (href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        href = href.mid(7);
    const qsizetype query = href.indexOf(u'?');
    const QString subject = QStringLiteral("subject=");
    // Without a '?' the index is -1, and left() with a negative count returns the whole string, so
    // the full text becomes the address.
    m_address->setText(href.left(query));
    // Both are emptied first, so a tag without a query does not inherit the subject or the query
    // of an earlier fill.
    m_text->clear();
    m_otherQuery.clear();
    if (query >= 0) {
        const QString rest = href.mid(query + 1);
        // "a?subject=Hi" puts "Hi" into the text box. "a?subject=Hi&cc=b" has a second part, so
        // all of "subject=Hi&cc=b" goes to m_otherQuery and the box stays empty.
        if (rest.startsWith(subject, Qt::CaseInsensitive) && !rest.contains(u'&'))
            m_text->setText(rest.mid(subject.size()));
        else
            m_otherQuery = rest;
    }
}

markup::AttributeValues MailLinkDialog::attributeValues() const
{
    const QString href = originalValues().value("href");
    // Used just where href starts with "mailto:" in some letter case, so the colon is certain to
    // be found there and left() includes it.
    const qsizetype colon = href.indexOf(u':');
    // The scheme as the tag wrote it.
    QString composed = href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? href.left(colon + 1)
                                                                                      : QStringLiteral("mailto:");
    composed += m_address->text();
    // A kept query goes back unchanged and takes precedence over the text box: "MailTo:a?cc=b"
    // with the address changed to "c" becomes "MailTo:c?cc=b". With neither a query nor a text, no
    // '?' is written.
    if (!m_otherQuery.isEmpty())
        composed += u'?' + m_otherQuery;
    else if (!m_text->text().isEmpty())
        composed += QStringLiteral("?subject=") + m_text->text();
    return {{QByteArrayLiteral("href"), composed}};
}

} // namespace dialogs
