#pragma once
// Form text fields: TextFieldDialog inserts a single-line input (page 单行文本框) or a text
// area whose initial lines are built up in AreaLineList (page 多行文本框); TextInsertDialog,
// opened beside it by 添 加, appends those lines.
#include "dialogs/DialogKit.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dialogs {

// "文本": 确 定 appends the typed text as a new, selected last row of the list it was given
// (AreaLineList of its opener) and stays open; it never inserts into the document.
class TextInsertDialog : public InsertDialog {
    Q_OBJECT
public:
    TextInsertDialog(const DialogContext &context, QListWidget *lines, QWidget *parent = nullptr);
    QStringList insertions() const override { return {}; }
    bool staysOpen() const override { return true; }

public slots:
    void accept() override;

private:
    QListWidget *m_lines = nullptr;
    QLineEdit *m_text = nullptr;
};

// "文本框": page 单行文本框 inserts the input element only when 是 or 否 is ticked and closes;
// page 多行文本框 inserts the text area with the current rows and stays open. The open
// TextInsertDialog exists once and closes with this dialog.
class TextFieldDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit TextFieldDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;
    QList<QByteArray> attributeNames() const override;
    markup::AttributeValues attributeValues() const override;

    bool staysOpen() const override;

protected:
    void fill(const markup::AttributeValues &values) override;

private:
    void buildSingleLinePage(QWidget *page);
    void buildMultiLinePage(QWidget *page);

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_pageOk[2] = {nullptr, nullptr};

    QLineEdit *m_fieldName = nullptr;
    QLineEdit *m_fieldValue = nullptr;
    QRadioButton *m_passwordYes = nullptr;
    QRadioButton *m_passwordNo = nullptr;

    QLineEdit *m_areaName = nullptr;
    QListWidget *m_areaLines = nullptr;
    QLineEdit *m_areaWidth = nullptr;
    QLineEdit *m_areaHeight = nullptr;
};

} // namespace dialogs
