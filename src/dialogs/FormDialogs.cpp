/*
 * Lays out four small dialogs, each composing one piece of markup from its fields. The
 * constructors create a field, then its label, since the label takes its name from the field, and
 * bind the field to the key it stands for when a tag is edited. insertions() serves only new
 * markup and writes its attributes even when their fields are blank. For an edited tag the
 * inherited attributeValues() reads the same fields through the bindings, and there a blank field
 * the tag never had is left out.
 */
#include "dialogs/FormDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace dialogs {

FormDialog::FormDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("FormDialog"), QStringLiteral("表域"), {380, 157}, parent)
{
    QGroupBox *group = addGroup({10, 0, 355, 88});
    m_method = addCombo(group, QStringLiteral("FormMethodCombo"), {94, 20, 240, 20},
                        {QStringLiteral("POST"), QStringLiteral("GET")});
    // addCombo() leaves no item selected, so without this a new form would start with an empty
    // method.
    m_method->setCurrentIndex(0);
    addLabel(group, QStringLiteral("发送到方法："), {16, 16, 78, 28}, m_method);

    m_action = addLineEdit(group, QStringLiteral("FormActionBox"), {94, 52, 192, 20});
    addLabel(group, QStringLiteral("发  送  到："), {16, 53, 78, 18}, m_action);
    addBrowseButton(group, QStringLiteral("FormBrowseButton"), {302, 48, 35, 20}, m_action);

    // The combo is editable, so a tag's method="post" is shown as typed text although the list
    // holds only "POST".
    bindAttribute("method", m_method);
    bindAttribute("action", m_action);

    addOkCancel(QStringLiteral("Form"), {224, 96, 50, 25}, {304, 96, 50, 25});
}

QStringList FormDialog::insertions() const
{
    // The start and end tags are separate texts, inserted in this order. With the initial fields
    // the first is <Form method="POST" action=""> followed by two line breaks, so an empty line
    // lies between the tags.
    return {JoinText({QStringLiteral("<Form method=\""), m_method->currentText(), QStringLiteral("\" action=\""),
                      m_action->text(), QStringLiteral("\">\r\n\r\n")}),
            QStringLiteral("</Form>")};
}

// ---------------------------------------------------------------------------------------------

ButtonDialog::ButtonDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("ButtonDialog"), QStringLiteral("按钮"), {380, 188}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 120});
    // The last item is empty and stands for no type. An edited input without a type selects it,
    // and the type is then left out of the values; in a new button it gives type="". Other types
    // can be typed, as the combo is editable.
    m_type = addCombo(group, QStringLiteral("ButtonTypeCombo"), {79, 18, 248, 20},
                      {QStringLiteral("button"), QStringLiteral("submit"), QStringLiteral("reset"), QString()});
    m_type->setCurrentIndex(0);
    addLabel(group, QStringLiteral("类型："), {30, 18, 49, 20}, m_type);
    m_name = addLineEdit(group, QStringLiteral("ButtonNameBox"), {79, 52, 248, 20});
    addLabel(group, QStringLiteral("名称："), {30, 52, 49, 20}, m_name);
    m_value = addLineEdit(group, QStringLiteral("ButtonValueBox"), {78, 86, 248, 20});
    addLabel(group, QStringLiteral("初始值："), {18, 86, 60, 20}, m_value);

    bindAttribute("type", m_type);
    bindAttribute("name", m_name);
    bindAttribute("value", m_value);

    addOkCancel(QStringLiteral("Button"), {220, 128, 50, 25}, {300, 128, 50, 25});
}

QStringList ButtonDialog::insertions() const
{
    return {JoinText({QStringLiteral("<input type=\""), m_type->currentText(), QStringLiteral("\" name=\""),
                      m_name->text(), QStringLiteral("\" value=\""), m_value->text(), QStringLiteral("\">")})};
}

// ---------------------------------------------------------------------------------------------

LabelDialog::LabelDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("LabelDialog"), QStringLiteral("标签"), {344, 134}, parent)
{
    QGroupBox *group = addGroup({10, 0, 320, 70});
    m_text = addLineEdit(group, QStringLiteral("LabelTextBox"), {63, 28, 239, 20});
    // This key is not an attribute name, but it passes through attributeNames() and
    // attributeValues() like one, so the caller has to supply the element's text under it and take
    // it back from there.
    bindAttribute("#text", m_text); // edited, the label's text
    addLabel(group, QStringLiteral("标签："), {20, 24, 43, 28}, m_text);

    addOkCancel(QStringLiteral("Label"), {200, 77, 50, 25}, {273, 77, 50, 25});
}

QStringList LabelDialog::insertions() const
{
    return {JoinText({QStringLiteral("<label>"), m_text->text(), QStringLiteral("</label>")})};
}

// ---------------------------------------------------------------------------------------------

CaptionDialog::CaptionDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("CaptionDialog"), QStringLiteral("标题"), {380, 121}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 54});
    m_text = addLineEdit(group, QStringLiteral("CaptionTextBox"), {67, 19, 267, 20});
    bindAttribute("#text", m_text); // edited, the caption's text
    addLabel(group, QStringLiteral("标题："), {21, 18, 46, 22}, m_text);

    addOkCancel(QStringLiteral("Caption"), {230, 62, 50, 25}, {305, 62, 50, 25});
}

QStringList CaptionDialog::insertions() const
{
    // Unlike the form, the whole element is one text, so the caption's content has to come from
    // the field.
    return {JoinText({QStringLiteral("<caption>"), m_text->text(), QStringLiteral("</caption>")})};
}

} // namespace dialogs
