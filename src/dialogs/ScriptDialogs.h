#pragma once
// Page-level items: a script block in one of four languages (ScriptDialog), a weekday and
// date text (DateStampDialog) and a link to an external style sheet (StyleSheetDialog).
#include "dialogs/DialogKit.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace dialogs {

// "脚本设置": the opening line, the typed content with a line end, and "</script>", as three
// insertions; a language that is not one of the four known names inserts nothing.
class ScriptDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit ScriptDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

protected:
    void fill(const markup::AttributeValues &values) override;

private:
    QComboBox *m_language = nullptr;
    QPlainTextEdit *m_content = nullptr;
};

// "日期": a sample weekday text, one blank and a sample date text, inserted as they stand.
class DateStampDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit DateStampDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QComboBox *m_weekday = nullptr;
    QListWidget *m_dates = nullptr;
};

// "样式表": a link element that attaches the style sheet at the typed or chosen path.
class StyleSheetDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit StyleSheetDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_path = nullptr;
};

} // namespace dialogs
