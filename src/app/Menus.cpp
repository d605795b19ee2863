#include "app/Menus.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace menus {

namespace {

const QString Separator = QStringLiteral("-");
const QString StepText = QStringLiteral(" > ");

// Puts the item of place under root: down its submenus (made when first needed, named by their
// path), with a separator wherever the path has a "-" step.
QAction *addItem(QMenu *root, const QString &labelRoot, const commands::Place &place)
{
    QMenu *menu = root;
    QString path = labelRoot;
    QStringList steps = QString::fromUtf8(place.path).split(StepText);
    if (place.kind == commands::Place::Kind::Menu)
        steps.removeFirst(); // the top-level menu, root itself
    const QString item = steps.takeLast();
    for (const QString &step : steps) {
        if (step == Separator) {
            menu->addSeparator();
            continue;
        }
        path += StepText + step;
        QMenu *sub = nullptr;
        for (QAction *a : menu->actions())
            if (a->menu() && a->menu()->title() == step)
                sub = a->menu();
        if (!sub) {
            sub = menu->addMenu(step);
            sub->setObjectName(path);
        }
        menu = sub;
    }
    QAction *action = menu->addAction(item);
    action->setObjectName(commands::label(place));
    return action;
}

void bind(QAction *action, const commands::Row &row, MainWindow &window)
{
    QObject::connect(action, &QAction::triggered, &window, [&row, &window] { row.run(window); });
}

void setShortcut(QAction *action, const commands::Shortcut &shortcut)
{
    if (shortcut.standard != QKeySequence::UnknownKey)
        action->setShortcut(QKeySequence(shortcut.standard));
    else if (shortcut.keys)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut.keys)));
    // The editor acts on these keys itself; in the window they would be ambiguous.
    if (shortcut.shownOnly)
        action->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

MenuItems buildMenuBar(QMenuBar *bar, MainWindow &window)
{
    QHash<QString, QMenu *> topLevel;
    for (const char *caption : commands::MenuBarCaptions) {
        const QString text = QString::fromUtf8(caption);
        QMenu *menu = bar->addMenu(text);
        menu->setObjectName(text.trimmed());
        topLevel.insert(text.trimmed(), menu);
    }
    MenuItems items{};
    for (const commands::Row &row : commands::table())
        for (const commands::Place &place : row.places) {
            if (place.kind != commands::Place::Kind::Menu)
                continue;
            const QString top = QString::fromUtf8(place.path).section(StepText, 0, 0);
            QAction *action = addItem(topLevel.value(top), top, place);
            setShortcut(action, row.shortcut);
            bind(action, row, window);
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
                bind(addItem(menu, caption, place), row, window);
    return menu;
}

} // namespace menus
