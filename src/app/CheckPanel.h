#pragma once
// The problems of 检查网页 under the editor: a list (行, 列, 级别, 信息) sorted by line, a line of
// state above it, a switch that shows or hides the obsolete markup (legacy pages hold hundreds)
// and a close button. Activating a row asks for the caret at its place. It knows nothing of the
// document: the window fills it and clears it when the page changes.
#include "check/PageCheck.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace app {

class CheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit CheckPanel(QWidget *parent = nullptr);

    void showProblems(const QList<check::Problem> &problems);
    // The page changed: the rows no longer fit it.
    void clearProblems();
    QTreeWidget *list() const { return m_list; }
    QCheckBox *obsoleteSwitch() const { return m_showObsolete; }

signals:
    void positionChosen(long position);
    void closeRequested();

private:
    void fillList();

    QList<check::Problem> m_problems;
    QLabel *m_state = nullptr;
    QCheckBox *m_showObsolete = nullptr;
    QTreeWidget *m_list = nullptr;
};

} // namespace app
