#pragma once
// The menu bar and the pop-up menu of SourceEditor, built from the command table: every menu
// place of a row becomes an item, in table order under its menu, and runs its row. An item's
// objectName is its command label ("插入 > 表格 > TR", "鼠标菜单 > 剪切"), a submenu's its path
// ("插入 > 表格"), a top-level menu's its caption without blanks ("文件").
#include "app/Commands.h"

#include <array>

class QAction;
class QMenu;
class QMenuBar;

namespace menus {

// The menu bar item of each command (null where a command has none).
using MenuItems = std::array<QAction *, commands::Count>;

MenuItems buildMenuBar(QMenuBar *bar, MainWindow &window);
// "鼠标菜单", objectName EditorContextMenu; a child of window, not in the menu bar.
QMenu *buildPopupMenu(MainWindow &window);

} // namespace menus
