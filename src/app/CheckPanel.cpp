/*
 * Keeps the last list of problems in m_problems and derives the rows and the state line from it.
 * showProblems() replaces the list, and fillList() rebuilds the view from it, also when the switch
 * for obsolete markup is toggled, so no new check is needed for that. Each row carries its
 * problem's text offset, which goes out through positionChosen when the row is activated.
 * clearProblems() drops the list together with the rows, so a later toggle can't bring back
 * outdated ones.
 */
#include "app/CheckPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int PositionRole = Qt::UserRole;
}

CheckPanel::CheckPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckPanelArea"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("CheckStateLabel"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CheckCloseButton"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &CheckPanel::closeRequested);
    m_showObsolete = new QCheckBox(QStringLiteral("显示已废弃"), this);
    m_showObsolete->setObjectName(QStringLiteral("CheckObsoleteSwitch"));
    // Set before toggled is connected, while m_list is still null, so this initial change doesn't
    // reach the handler.
    m_showObsolete->setChecked(true);
    connect(m_showObsolete, &QCheckBox::toggled, this, [this] {
        // With no problems held, a refill would replace the "page changed" message by "no problems
        // found".
        if (!m_problems.isEmpty())
            fillList();
    });

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("CheckPanel"));
    m_list->setAccessibleName(QStringLiteral("检查网页"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSortingEnabled(false);
    m_list->setHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("级别"), QStringLiteral("信息")});
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 48);
    m_list->setColumnWidth(1, 40);
    m_list->setColumnWidth(2, 56);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { emit positionChosen(item->data(0, PositionRole).toLongLong()); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 0, 0, 0);
    top->addWidget(m_state, 1);
    top->addWidget(m_showObsolete);
    top->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(m_list, 1);
}

void CheckPanel::showProblems(const QList<check::Problem> &problems)
{
    m_problems = problems;
    fillList();
}

void CheckPanel::fillList()
{
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    qsizetype hidden = 0;
    for (const check::Problem &p : std::as_const(m_problems)) {
        if (p.level == check::Level::Obsolete && !m_showObsolete->isChecked()) {
            ++hidden;
            continue;
        }
        auto *row = new QTreeWidgetItem(
            {QString::number(p.line), QString::number(p.column), check::levelName(p.level), p.message});
        row->setData(0, PositionRole, qlonglong(p.position));
        row->setToolTip(3, p.message);
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    QString state = m_problems.isEmpty() ? QStringLiteral("检查网页：没有发现问题")
                                         : QStringLiteral("检查网页：%1 个问题").arg(m_problems.size());
    // The total counts hidden problems too: of 12 problems with 5 obsolete ones switched off, 7
    // rows show and the line says 12, then 5 not shown.
    if (hidden)
        state += QStringLiteral("（%1 个已废弃未显示）").arg(hidden);
    m_state->setText(state);
}

void CheckPanel::clearProblems()
{
    // Before the first check the state line is empty and stays so. A check that found nothing
    // leaves text there, so its result is still marked as outdated.
    if (m_list->topLevelItemCount() == 0 && m_state->text().isEmpty())
        return;
    m_problems.clear();
    m_list->clear();
    m_state->setText(QStringLiteral("网页已改变，按 F7 重新检查"));
}

} // namespace app
