/*
 * Composes a select element and its options. The options live in two parallel lists, where row n
 * of the texts belongs to row n of the values. OptionDialog appends a pair to both lists directly,
 * the delete button takes the selected row out of each, and insertions() joins them row by row.
 * For an existing tag the name and the multiple flag alone can be changed, so fill switches the
 * option controls off.
 */
#include "dialogs/SelectDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace dialogs {

// The two lists are the caller's; this window adds rows to them and reads nothing back.
OptionDialog::OptionDialog(const DialogContext &context, QListWidget *texts, QListWidget *values, QWidget *parent)
    : InsertDialog(context, QStringLiteral("OptionDialog"), QStringLiteral("下拉菜单"), {309, 166}, parent),
      m_texts(texts), m_values(values)
{
    QGroupBox *group = addGroup({10, 0, 283, 92});
    m_text = addLineEdit(group, QStringLiteral("OptionTextBox"), {66, 22, 196, 20});
    addLabel(group, QStringLiteral("选项："), {23, 17, 43, 30}, m_text);
    m_value = addLineEdit(group, QStringLiteral("OptionValueBox"), {65, 55, 197, 20});
    addLabel(group, QStringLiteral("指定值："), {12, 55, 53, 20}, m_value);

    QPushButton *add = addButton(this, QStringLiteral("OptionAddButton"), QStringLiteral("添 加"), {148, 104, 50, 25});
    QPushButton *cancel =
        addButton(this, QStringLiteral("OptionCancelButton"), QStringLiteral("取 消"), {238, 104, 50, 25});
    // Makes Enter add the option, so a series of options can be typed without the mouse.
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &OptionDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &OptionDialog::reject);
}

// Does not call the base class's accept, so the window remains open for the next option and is
// left through reject.
void OptionDialog::accept()
{
    // Checked together before the first addItem, so one list cannot gain a row that the other
    // lacks.
    if (!m_texts || !m_values)
        return;
    m_texts->addItem(m_text->text());
    // addItem appends, so the new row is the last: with three rows it is row 2. Selecting the new
    // row in both lists means that a deletion right afterwards removes the matching pair.
    const int textRow = m_texts->count() - 1;
    m_values->addItem(m_value->text());
    const int valueRow = m_values->count() - 1;
    m_values->setCurrentRow(valueRow);
    m_texts->setCurrentRow(textRow);
    m_value->clear();
    m_text->clear();
    m_text->setFocus();
}

// ---------------------------------------------------------------------------------------------

SelectDialog::SelectDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("SelectDialog"), QStringLiteral("下拉框"), {380, 326}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 255});
    m_name = addLineEdit(group, QStringLiteral("SelectNameBox"), {66, 21, 260, 20}, QStringLiteral("Combo1"));
    addLabel(group, QStringLiteral("名称："), {23, 21, 43, 20}, m_name);

    m_texts = addList(group, QStringLiteral("SelectTextList"), {23, 74, 144, 126});
    addLabel(group, QStringLiteral("下拉框选项："), {23, 50, 144, 20}, m_texts);
    m_values = addList(group, QStringLiteral("SelectValueList"), {183, 74, 144, 126});
    addLabel(group, QStringLiteral("指定值："), {183, 50, 144, 20}, m_values);

    QPushButton *add = addButton(group, QStringLiteral("SelectAddButton"), QStringLiteral("添 加"), {67, 215, 50, 25});
    QPushButton *remove =
        addButton(group, QStringLiteral("SelectDeleteButton"), QStringLiteral("删 除"), {220, 215, 50, 25});
    // The inner lambda creates the option window when showSubDialog calls it, and hands over the
    // lists of this window.
    connect(add, &QPushButton::clicked, this,
            [this] { showSubDialog([this] { return new OptionDialog(this->context(), m_texts, m_values, this); }); });
    // Each list loses its own selected row, so text and value stay paired as long as the same row
    // is selected in both, as OptionDialog::accept leaves them.
    connect(remove, &QPushButton::clicked, this, [this] {
        deleteSelectedRow(m_texts);
        deleteSelectedRow(m_values);
    });

    // Placed on the dialog itself, below the group, so its position counts from the dialog's
    // corner.
    m_multiple = new QCheckBox(QStringLiteral("是否多选项"), this);
    m_multiple->setObjectName(QStringLiteral("MultipleCheck"));
    m_multiple->setGeometry(16, 268, 80, 24);

    bindAttribute("name", m_name);

    addOkCancel(QStringLiteral("Select"), {215, 264, 50, 25}, {307, 264, 50, 25});
}

QStringList SelectDialog::insertions() const
{
    QStringList texts;
    // Size 8 with multiple gives an open list box, size 1 a drop-down.
    if (m_multiple->isChecked())
        texts << JoinText(
            {QStringLiteral("<select size=\"8\" name=\""), m_name->text(), QStringLiteral("\" multiple>\r\n")});
    else
        texts << JoinText({QStringLiteral("<select size=\"1\" name=\""), m_name->text(), QStringLiteral("\">\r\n")});
    // One option per row of the text list; a value list that has drifted shorter gives
    // empty values.
    for (int row = 0; row < m_texts->count(); ++row) {
        // item() returns null for a row past the end. With texts A and B but a single value 1, the
        // second option is written with an empty value and the text B.
        const QListWidgetItem *value = m_values->item(row);
        texts << JoinText({QStringLiteral("<option value=\""), value ? value->text() : QString(), QStringLiteral("\">"),
                           m_texts->item(row)->text(), QStringLiteral("</option>\r\n")});
    }
    texts << QStringLiteral("</select>");
    return texts;
}

bool SelectDialog::staysOpen() const
{
    return m_multiple->isChecked();
}

// Editing: the name and whether it is a multiple list (the boolean attribute multiple); the
// options are the element's content and are not edited here.
QList<QByteArray> SelectDialog::attributeNames() const
{
    return InsertDialog::attributeNames() << QByteArrayLiteral("multiple");
}

void SelectDialog::fill(const markup::AttributeValues &values)
{
    InsertDialog::fill(values);
    // Presence alone counts for a boolean attribute, so the value is not looked at.
    m_multiple->setChecked(values.contains("multiple"));
    for (QWidget *content : {static_cast<QWidget *>(m_texts), static_cast<QWidget *>(m_values)})
        content->setEnabled(false);
    // The constructor keeps these buttons in local variables, so they are found by object name.
    // The names must match those given there; a button that is not found is skipped silently.
    for (const char *name : {"SelectAddButton", "SelectDeleteButton"})
        if (auto *button = findChild<QWidget *>(QLatin1String(name)))
            button->setEnabled(false);
}

markup::AttributeValues SelectDialog::attributeValues() const
{
    markup::AttributeValues values = InsertDialog::attributeValues();
    // Hands back the value the tag had, so multiple="multiple" stays as written, while a newly
    // ticked box gets an empty value. Unticked, no entry is added here.
    if (m_multiple->isChecked())
        values.insert("multiple", originalValues().value("multiple"));
    return values;
}

} // namespace dialogs
