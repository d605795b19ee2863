#pragma once
// The five pages of ToolbarTabs, built from the command table: every button place of a row
// becomes a 32 x 32 button at top 27 of its page (counted from the tab control's top edge) that
// runs its row. Its objectName is its command label "toolbar <page> / <hint>" (the 特殊字符
// buttons, which have no hint, by their character).
#include <QList>

class MainWindow;
class QTabWidget;
class QToolButton;

namespace toolbar {

// Adds the pages, buttons left to right; returns the buttons, each at its design place.
QList<QToolButton *> buildToolbar(QTabWidget *tabs, MainWindow &window);

} // namespace toolbar
