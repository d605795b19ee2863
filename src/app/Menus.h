#pragma once
// The menu bar and the pop-up menu as tables. An item is written as its path below
// the top-level menu ("新建 > 新建html文件"); "-" is a separator ("表格 > -" inside a
// submenu). Every action's objectName is its command label: the top-level caption
// without its padding blanks, " > ", the item path ("插入 > 表格 > TR").
#include <QList>
#include <QStringList>

class QMenu;
class QMenuBar;
class QWidget;

namespace menus {

struct MenuSpec {
    QString caption; // exact, with its blanks
    QStringList items;
};

const QList<MenuSpec> &menuBarTable();
const MenuSpec &editorContextMenuTable(); // "鼠标菜单", not shown in the menu bar

// Command label of an item of the menu with the given caption.
QString label(const QString &menuCaption, const QString &itemPath);

void buildMenuBar(QMenuBar *bar);
QMenu *buildPopupMenu(const MenuSpec &table, QWidget *parent);

} // namespace menus
