#pragma once
// Select lists: SelectDialog inserts a select element whose options come from two parallel
// list boxes (option texts and values); OptionDialog, opened beside it by 添 加, appends a
// text and a value to them.
#include "dialogs/DialogKit.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace dialogs {

// "下拉菜单": 添 加 appends the option text to texts and the value to values, selects both
// new rows, empties the boxes and stays open; it never inserts into the document.
class OptionDialog : public InsertDialog {
    Q_OBJECT
public:
    OptionDialog(const DialogContext &context, QListWidget *texts, QListWidget *values, QWidget *parent = nullptr);
    QStringList insertions() const override { return {}; }
    bool staysOpen() const override { return true; }

public slots:
    // 添 加 (also Enter).
    void accept() override;

private:
    QListWidget *m_texts = nullptr;
    QListWidget *m_values = nullptr;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_value = nullptr;
};

// "下拉框": the opening line (one-row list, or eight-row multiple list when 是否多选项 is
// ticked), one option line per row of SelectTextList and "</select>"; it stays open when
// 是否多选项 is ticked. The open OptionDialog exists once and closes with this dialog.
class SelectDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit SelectDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;
    QList<QByteArray> attributeNames() const override;
    markup::AttributeValues attributeValues() const override;

    bool staysOpen() const override;

protected:
    void fill(const markup::AttributeValues &values) override;

private:
    QLineEdit *m_name = nullptr;
    QListWidget *m_texts = nullptr;
    QListWidget *m_values = nullptr;
    QCheckBox *m_multiple = nullptr;
};

} // namespace dialogs
