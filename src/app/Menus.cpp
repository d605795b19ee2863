/*
 * Walks the command table once for the menu bar and once for the pop-up, turning each matching
 * place into an action that runs its row. Both go through addItem, which finds or creates the
 * submenus on the path, and bind, which connects the trigger. Only the menu bar pass sets
 * shortcuts and records its actions for lookup by command id.
 */
#include "app/Menus.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace menus {

namespace {

// Puts the item of a place, given by its steps, under root, the menu of its first step: down its
// submenus (made when first needed, named by their labels), with a separator wherever the path
// has one.
QAction *addItem(QMenu *root, QList<commands::MenuStep> steps)
{
    // The list must not be empty. For "插入 > 表格 > TR", this takes TR off as the item, and mid(1)
    // below skips 插入, which is root, leaving 表格 to descend into.
    const commands::MenuStep item = steps.takeLast();
    QMenu *menu = root;
    for (const commands::MenuStep &step : steps.mid(1)) {
        if (step.separator()) {
            menu->addSeparator();
            continue;
        }
        QMenu *sub = nullptr;
        // Matching by title among the direct children lets rows with the same path share one
        // submenu.
        for (QAction *a : menu->actions())
            if (a->menu() && a->menu()->title() == step.caption)
                sub = a->menu();
        if (!sub) {
            sub = menu->addMenu(step.caption);
            sub->setObjectName(step.label);
        }
        menu = sub;
    }
    QAction *action = menu->addAction(item.caption);
    action->setObjectName(item.label);
    return action;
}

void bind(QAction *action, const commands::Row &row, MainWindow &window)
{
    // The row is captured by reference, so the table must outlive the actions.
    QObject::connect(action, &QAction::triggered, &window, [&row, &window] { row.run(window); });
}

void setShortcut(QAction *action, const commands::Shortcut &shortcut)
{
    // A standard key wins over the listed ones; a row with neither gets no shortcut.
    if (shortcut.standard != QKeySequence::UnknownKey)
        action->setShortcut(QKeySequence(shortcut.standard));
    else if (shortcut.keys)
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(shortcut.keys)));
    // The editor acts on these keys itself; in the window they would be ambiguous.
    if (shortcut.shownOnly)
        action->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

MenuItems buildMenuBar(QMenuBar *bar, MainWindow &window)
{
    QHash<QString, QMenu *> topLevel;
    for (const char *caption : commands::MenuBarCaptions) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(commands::menuBarLabel(caption));
        topLevel.insert(menu->objectName(), menu);
    }
    MenuItems items{};
    for (const commands::Row &row : commands::table())
        for (const commands::Place &place : row.places) {
            if (place.kind != commands::Place::Kind::Menu)
                continue;
            const QList<commands::MenuStep> steps = commands::menuSteps(place);
            // The first step's label must equal the objectName of a top-level menu, since addItem
            // uses root unchecked.
            QAction *action = addItem(topLevel.value(steps.constFirst().label), steps);
            setShortcut(action, row.shortcut);
            bind(action, row, window);
            // If a row has several menu places, the last one is kept.
            items[std::size_t(row.id)] = action;
        }
    return items;
}

QMenu *buildPopupMenu(MainWindow &window)
{
    const QString caption = QString::fromUtf8(commands::PopupCaption);
    auto *menu = new QMenu(caption, &window);
    menu->setObjectName(QStringLiteral("EditorContextMenu"));
    for (const commands::Row &row : commands::table())
        for (const commands::Place &place : row.places)
            if (place.kind == commands::Place::Kind::Popup)
                bind(addItem(menu, commands::menuSteps(place)), row, window);
    return menu;
}

} // namespace menus
