#pragma once
// The three anchor dialogs: a hyperlink (LinkDialog), a mailto link (MailLinkDialog) and a
// named anchor (AnchorDialog). Each inserts one empty anchor element and closes.
#include "dialogs/DialogKit.h"

class QComboBox;
class QLineEdit;

namespace dialogs {

// "超连接": address (typed, set by a scheme button or browsed), title and target frame.
class LinkDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit LinkDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_url = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_target = nullptr;
};

// "邮件地址": the address behind "mailto:" and the subject behind "?subject=".
class MailLinkDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit MailLinkDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;
    QList<QByteArray> attributeNames() const override;
    markup::AttributeValues attributeValues() const override;

protected:
    void fill(const markup::AttributeValues &values) override;

private:
    QLineEdit *m_text = nullptr;
    QLineEdit *m_address = nullptr;
    QString m_otherQuery; // an edited address's query when it is not a subject alone
};

// "命名标记": an anchor with a name.
class AnchorDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit AnchorDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_name = nullptr;
};

} // namespace dialogs
