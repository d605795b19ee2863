/*
 * Turns what is entered on two tab pages into the markup of a single-line input or a text area,
 * and edits the attributes of an existing one. For inserting, the current tab decides what
 * insertions returns and whether the dialog stays open. For editing, the tag being edited decides:
 * fill shows the matching page and disables the other, and attributeValues reads that page back.
 * The initial lines of a text area live in a list widget that both dialogs share: the small one
 * appends rows to it, and insertions reads them from top to bottom.
 */
#include "dialogs/TextFieldDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace dialogs {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Places on the pages are designed relative to the tab control, whose tab row is 21 pixels
// high; a page starts below it.
constexpr int kTabRowHeight = 21;

// Converts a place measured from the top of the tab control into one measured from the top of the
// page: onPage(10, 21, 302, 124) gives {10, 0, 302, 124}. Only direct children of a page need it;
// widgets inside a group box are placed relative to that box.
QRect onPage(int left, int top, int width, int height)
{
    return {left, top - kTabRowHeight, width, height};
}

// The spaces widen the tab: a five-character caption becomes 9 + 5 + 6 = 20 characters.
QString paddedCaption(const QString &caption)
{
    return QString(9, QLatin1Char(' ')) + caption + QString(6, QLatin1Char(' '));
}

} // namespace

// lines belongs to the opener and is kept as a plain pointer, so the list must outlive this
// dialog.
TextInsertDialog::TextInsertDialog(const DialogContext &context, QListWidget *lines, QWidget *parent)
    : InsertDialog(context, QStringLiteral("TextInsertDialog"), QStringLiteral("文本"), {380, 123}, parent),
      m_lines(lines)
{
    QGroupBox *group = addGroup({1, -1, 368, 57});
    m_text = addLineEdit(group, QStringLiteral("LineTextBox"), {96, 20, 256, 20});
    addLabel(group, QStringLiteral("加入的文本："), {15, 18, 81, 24}, m_text);

    addOkCancel(QStringLiteral("TextInsert"), {206, 64, 50, 25}, {304, 64, 50, 25});
}

// Replaces the inherited accept without calling it, so nothing here closes the dialog or asks for
// insertions. The box keeps its text, so a second press appends the same line again, and an empty
// box appends an empty row.
void TextInsertDialog::accept()
{
    if (!m_lines)
        return;
    m_lines->addItem(m_text->text());
    // Rows count from 0, so after a third line is added the selected row is 2.
    m_lines->setCurrentRow(m_lines->count() - 1);
}

// ---------------------------------------------------------------------------------------------

TextFieldDialog::TextFieldDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("TextFieldDialog"), QStringLiteral("文本框"), {326, 270}, parent)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TextFieldTabs"));
    m_tabs->setGeometry(-1, 0, 326, 313);

    auto *single = new QWidget;
    single->setObjectName(QStringLiteral("TextFieldSinglePage"));
    auto *multi = new QWidget;
    multi->setObjectName(QStringLiteral("TextFieldMultiPage"));
    m_tabs->addTab(single, paddedCaption(QStringLiteral("单行文本框")));
    m_tabs->addTab(multi, paddedCaption(QStringLiteral("多行文本框")));
    buildSingleLinePage(single);
    buildMultiLinePage(multi);

    m_tabs->setCurrentIndex(0);
    // Both pages must be built by now, because building them fills m_pageOk. The first default is
    // set by hand since the handler below is connected only afterwards and reacts to later page
    // changes.
    m_pageOk[0]->setDefault(true);
    // Enter presses the 确 定 of the page that is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The signal carries -1 when no page is current, which must not index the array.
        if (index >= 0 && index < 2)
            m_pageOk[index]->setDefault(true);
    });
}

void TextFieldDialog::buildSingleLinePage(QWidget *page)
{
    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("FieldGroup"));
    group->setGeometry(onPage(10, 21, 302, 124));

    m_fieldName = addLineEdit(group, QStringLiteral("FieldNameBox"), {72, 25, 210, 20}, QStringLiteral("text1"));
    addLabel(group, QStringLiteral("名称："), {27, 19, 45, 32}, m_fieldName);
    m_fieldValue = addLineEdit(group, QStringLiteral("FieldValueBox"), {72, 59, 210, 20});
    addLabel(group, QStringLiteral("初始值："), {16, 59, 56, 20}, m_fieldValue);

    // Neither radio button is ticked at the start, and insertions returns nothing for this page
    // until one is. Sharing the group as parent makes them exclude each other.
    m_passwordYes = new QRadioButton(QStringLiteral("是"), group);
    m_passwordYes->setObjectName(QStringLiteral("PasswordYesRadio"));
    m_passwordYes->setGeometry(120, 91, 64, 24);
    m_passwordNo = new QRadioButton(QStringLiteral("否"), group);
    m_passwordNo->setObjectName(QStringLiteral("PasswordNoRadio"));
    m_passwordNo->setGeometry(200, 91, 56, 24);
    addLabel(group, QStringLiteral("是否为密码域："), {16, 91, 104, 24}, m_passwordYes);

    m_pageOk[0] = addOkCancel(QStringLiteral("Field"), onPage(175, 160, 50, 25), onPage(251, 159, 50, 25), page);
}

void TextFieldDialog::buildMultiLinePage(QWidget *page)
{
    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("AreaGroup"));
    group->setGeometry(onPage(10, 21, 302, 179));

    m_areaName = addLineEdit(group, QStringLiteral("AreaNameBox"), {65, 23, 222, 20}, QStringLiteral("S1"));
    addLabel(group, QStringLiteral("名称："), {13, 21, 52, 24}, m_areaName);

    m_areaLines = addList(group, QStringLiteral("AreaLineList"), {64, 59, 175, 72});
    addLabel(group, QStringLiteral("初始值："), {13, 56, 51, 20}, m_areaLines);

    QPushButton *add = addButton(group, QStringLiteral("AreaAddButton"), QStringLiteral("添 加"), {248, 64, 40, 25});
    QPushButton *remove =
        addButton(group, QStringLiteral("AreaDeleteButton"), QStringLiteral("删 除"), {248, 100, 40, 25});
    // The dialog is handed over as a factory, so none is created while this page is built. It
    // receives m_areaLines itself, so its new rows show up here at once.
    connect(add, &QPushButton::clicked, this,
            [this] { showSubDialog([this] { return new TextInsertDialog(context(), m_areaLines, this); }); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelectedRow(m_areaLines); });

    m_areaWidth = addLineEdit(group, QStringLiteral("AreaWidthBox"), {64, 147, 62, 20}, QStringLiteral("40"));
    addLabel(group, QStringLiteral("宽度："), {13, 145, 51, 24}, m_areaWidth);
    m_areaHeight = addLineEdit(group, QStringLiteral("AreaHeightBox"), {224, 147, 62, 20}, QStringLiteral("10"));
    addLabel(group, QStringLiteral("高度："), {174, 148, 50, 18}, m_areaHeight);

    m_pageOk[1] = addOkCancel(QStringLiteral("Area"), onPage(170, 208, 50, 25), onPage(255, 208, 50, 25), page);
}

// Builds the markup from the page now shown; the boxes of the other page are ignored.
QStringList TextFieldDialog::insertions() const
{
    if (m_tabs->currentIndex() == 0) {
        // Both endings start with the quote that closes value. With name text1, value abc and 否
        // the result is <input name="text1" size="20" value="abc">; with 是 it ends in value="abc"
        // type="password">.
        QString ending;
        if (m_passwordYes->isChecked())
            ending = QStringLiteral("\" type=\"password\">");
        else if (m_passwordNo->isChecked())
            ending = QStringLiteral("\">");
        else
            return {};
        return {JoinText({QStringLiteral("<input name=\""), m_fieldName->text(),
                          QStringLiteral("\" size=\"20\" value=\""), m_fieldValue->text(), ending})};
    }

    // 高度 supplies rows and 宽度 supplies cols. List rows a and b give four strings: the opening tag,
    // a and b, each ending in a line break, and the closing tag. An empty list gives just the two
    // tags.
    QStringList texts{
        JoinText({QStringLiteral("<textarea rows=\""), m_areaHeight->text(), QStringLiteral("\" name=\""),
                  m_areaName->text(), QStringLiteral("\" cols=\""), m_areaWidth->text(), QStringLiteral("\">\r\n")})};
    for (int row = 0; row < m_areaLines->count(); ++row)
        texts << JoinText({m_areaLines->item(row)->text(), kCrLf});
    texts << QStringLiteral("</textarea>");
    return texts;
}

bool TextFieldDialog::staysOpen() const
{
    return m_tabs->currentIndex() == 1;
}

// Editing: an input on page 单行文本框 (name, value, and type password for 是), a text area on
// page 多行文本框 (name, rows, cols; its lines are the element's content, not edited here). The
// other page is disabled.
QList<QByteArray> TextFieldDialog::attributeNames() const
{
    // The names must match the keys that fill reads and attributeValues writes for the same tag.
    if (editedTag() == "textarea")
        return {QByteArrayLiteral("name"), QByteArrayLiteral("rows"), QByteArrayLiteral("cols")};
    return {QByteArrayLiteral("name"), QByteArrayLiteral("value"), QByteArrayLiteral("type")};
}

void TextFieldDialog::fill(const markup::AttributeValues &values)
{
    const bool area = editedTag() == "textarea";
    // The page is switched before the other tab is disabled, so the tab being disabled is not the
    // current one. Switching also moves the default button through the handler connected in the
    // constructor.
    m_tabs->setCurrentIndex(area ? 1 : 0);
    m_tabs->setTabEnabled(area ? 0 : 1, false);
    if (area) {
        m_areaName->setText(values.value("name"));
        m_areaHeight->setText(values.value("rows"));
        m_areaWidth->setText(values.value("cols"));
        m_areaLines->setEnabled(false);
        // These buttons have no member pointers and are looked up by the names given in
        // buildMultiLinePage. Renaming one there without changing it here would leave it enabled,
        // with no error.
        for (const char *name : {"AreaAddButton", "AreaDeleteButton"})
            if (auto *button = findChild<QWidget *>(QLatin1String(name)))
                button->setEnabled(false);
        return;
    }
    m_fieldName->setText(values.value("name"));
    m_fieldValue->setText(values.value("value"));
    // The comparison ignores case, so PASSWORD ticks 是; any other type, such as email, ticks 否.
    const bool password = values.value("type").compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    (password ? m_passwordYes : m_passwordNo)->setChecked(true);
}

markup::AttributeValues TextFieldDialog::attributeValues() const
{
    markup::AttributeValues values;
    // An empty box is reported only if the element already had that attribute, so value=""
    // survives while a missing value is not added as an empty one.
    auto put = [&](const char *name, const QString &text) {
        if (!text.isEmpty() || hadAttribute(name))
            values.insert(name, text);
    };
    if (editedTag() == "textarea") {
        put("name", m_areaName->text());
        put("rows", m_areaHeight->text());
        put("cols", m_areaWidth->text());
        return values;
    }
    put("name", m_fieldName->text());
    put("value", m_fieldValue->text());
    // 是 makes it a password field; 否 leaves any other type as it was and takes password away.
    const QString type = originalValues().value("type");
    // Keeps the spelling of an existing password type: PASSWORD with 是 stays PASSWORD, while email
    // with 是 becomes password. With 否, email is passed through, and PASSWORD is left out of the
    // result.
    const bool wasPassword = type.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    if (m_passwordYes->isChecked())
        values.insert("type", wasPassword ? type : QStringLiteral("password"));
    else if (hadAttribute("type") && !wasPassword)
        values.insert("type", type);
    return values;
}

} // namespace dialogs
