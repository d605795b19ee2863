#pragma once
// Single form and table elements: a form with method and action (FormDialog), an input
// button (ButtonDialog), a label (LabelDialog) and a table caption (CaptionDialog).
// Each inserts its element and closes.
#include "dialogs/DialogKit.h"

class QComboBox;
class QLineEdit;

namespace dialogs {

// "表域": the form's start tag, an empty line and its end tag, as two insertions, so the caret
// ends behind "</Form>".
class FormDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit FormDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QComboBox *m_method = nullptr;
    QLineEdit *m_action = nullptr;
};

// "按钮": an input element of type button, submit, reset (or empty) with a name and a value.
class ButtonDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit ButtonDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QComboBox *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_value = nullptr;
};

// "标签": a label element around the typed text.
class LabelDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit LabelDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_text = nullptr;
};

// "标题": a table caption element around the typed text.
class CaptionDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit CaptionDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_text = nullptr;
};

} // namespace dialogs
