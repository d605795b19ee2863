#pragma once
// The problems of 检查网页 under the editor: a list (行, 列, 级别, 信息) sorted by line, a line of
// state above it and a close button. Activating a row asks for the caret at its place. It
// knows nothing of the document: the window fills it and clears it when the page changes.
#include "check/PageCheck.h"

#include <QWidget>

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

signals:
    void positionChosen(long position);
    void closeRequested();

private:
    QLabel *m_state = nullptr;
    QTreeWidget *m_list = nullptr;
};

} // namespace app
