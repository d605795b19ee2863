#pragma once
// "标签属性": the attributes of a tag that has no dialog of its own, one row each (name, value),
// in the tag's order. Rows can be added (at the end), removed and changed, not reordered.
#include "dialogs/DialogKit.h"

class QTableWidget;

namespace dialogs {

class AttributeTableDialog : public InsertDialog {
    Q_OBJECT
public:
    // tag: the element's name, shown in the caption.
    AttributeTableDialog(const DialogContext &context, const QByteArray &tag, const markup::TagAttributes &attributes,
                         QWidget *parent = nullptr);
    QStringList insertions() const override { return {}; }

    // The rows as attributes, in order: a row from the tag keeps its source, an added one has
    // none; a row without a name is left out. An empty value stays without one when it had
    // none (a boolean attribute), and an added row with an empty value has none.
    markup::TagAttributes attributes() const;

private:
    void addRow();

    QTableWidget *m_table = nullptr;
};

} // namespace dialogs
