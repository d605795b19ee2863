/*
 * Shows a tag's attributes as rows of an editable two-column table and reads the rows back as an
 * attribute list. Each name item carries two hidden values, the source index and whether the
 * attribute had no value, so they survive edits to the text and the removal of other rows. The
 * constructor and addRow() write both, and attributes() relies on them. As insertions() is empty,
 * the main button only closes the dialog, and the result is what attributes() returns.
 */
#include "dialogs/AttributeTableDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace dialogs {

namespace {

// Item data of a row's name: its index among the tag's attributes (-1 for an added row), and
// whether it had no value.
constexpr int SourceRole = Qt::UserRole;
constexpr int BooleanRole = Qt::UserRole + 1;

} // namespace

AttributeTableDialog::AttributeTableDialog(const DialogContext &context, const QByteArray &tag,
                                           const markup::TagAttributes &attributes, QWidget *parent)
    : InsertDialog(context, QStringLiteral("AttributeTableDialog"),
                   QStringLiteral("标签属性 - ") + QString::fromUtf8(tag), {420, 300}, parent)
{
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("AttributeTable"));
    m_table->setAccessibleName(QStringLiteral("属性"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("值")});
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(false);
    m_table->setGeometry(10, 10, 310, 240);
    m_table->setColumnWidth(0, 110);
    for (const markup::TagAttribute &a : attributes) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto *name = new QTableWidgetItem(QString::fromUtf8(a.name));
        name->setData(SourceRole, a.source);
        // A null value marks an attribute written bare, such as disabled; alt="" has an empty
        // value that is not null. Both cells look blank, so the difference is kept here.
        name->setData(BooleanRole, a.value.isNull());
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, new QTableWidgetItem(a.value));
    }

    QPushButton *add =
        addButton(this, QStringLiteral("AttributeAddButton"), QStringLiteral("添 加"), {332, 10, 76, 25});
    QPushButton *remove =
        addButton(this, QStringLiteral("AttributeDeleteButton"), QStringLiteral("删 除"), {332, 44, 76, 25});
    connect(add, &QPushButton::clicked, this, &AttributeTableDialog::addRow);
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        // A cell can be current while its row is not selected, so both are checked before a row is
        // removed.
        if (row >= 0 && m_table->item(row, 0) && m_table->item(row, 0)->isSelected())
            m_table->removeRow(row);
    });
    addOkCancel(QStringLiteral("Attribute"), {252, 262, 70, 25}, {338, 262, 70, 25});
}

void AttributeTableDialog::addRow()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto *name = new QTableWidgetItem;
    name->setData(SourceRole, -1);
    name->setData(BooleanRole, false);
    m_table->setItem(row, 0, name);
    m_table->setItem(row, 1, new QTableWidgetItem);
    m_table->setCurrentCell(row, 0);
    m_table->editItem(name);
}

markup::TagAttributes AttributeTableDialog::attributes() const
{
    markup::TagAttributes out;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *name = m_table->item(row, 0);
        const QTableWidgetItem *value = m_table->item(row, 1);
        const QString text = name ? name->text().trimmed() : QString();
        if (text.isEmpty())
            continue;
        markup::TagAttribute a;
        a.name = text.toUtf8();
        a.source = name->data(SourceRole).toInt();
        const QString v = value ? value->text() : QString();
        const bool boolean = a.source < 0 || name->data(BooleanRole).toBool();
        // A blank cell gives null for a bare or added attribute, but a non-null empty string for
        // one that had a value, so a cleared alt="x" becomes alt="" and not a bare alt. Typed text
        // is kept as it is, untrimmed, in both cases.
        a.value = v.isEmpty() && boolean ? QString() : (v.isNull() ? QString(QLatin1String("")) : v);
        out << a;
    }
    return out;
}

} // namespace dialogs
