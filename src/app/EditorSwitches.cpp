/*
 * Keeps a switch's state the same in the source editor, in its menu item's tick and in the
 * settings. binding() ties a switch to its key, its command and the editor's setter and getter,
 * and show() uses that to pass a value to the editor and the menu. The public functions add the
 * reading or writing of the settings around it.
 */
#include "app/EditorSwitches.h"

#include "app/Commands.h"
#include "app/MainWindow.h"
#include "editor/SourceEditor.h"

#include <QAction>
#include <QSettings>

namespace app {

namespace {

constexpr EditorSwitch All[] = {EditorSwitch::Completion, EditorSwitch::TagClosing, EditorSwitch::TagPairs,
                                EditorSwitch::Folding};

struct Binding {
    const char *key;
    commands::Id command;
    void (SourceEditor::*set)(bool);
    bool (SourceEditor::*get)() const;
};

Binding binding(EditorSwitch which)
{
    switch (which) {
    case EditorSwitch::Completion:
        return {"autoComplete", commands::Id::AutoComplete, &SourceEditor::setCompletionEnabled,
                &SourceEditor::completionEnabled};
    case EditorSwitch::TagClosing:
        return {"autoCloseTags", commands::Id::AutoCloseTags, &SourceEditor::setTagClosingEnabled,
                &SourceEditor::tagClosingEnabled};
    case EditorSwitch::TagPairs:
        return {"markTagPairs", commands::Id::MarkTagPairs, &SourceEditor::setTagPairsEnabled,
                &SourceEditor::tagPairsEnabled};
    case EditorSwitch::Folding:
        break;
    }
    // Folding returns after the switch, so the function ends with a value on each path.
    return {"codeFolding", commands::Id::CodeFolding, &SourceEditor::setFoldingEnabled, &SourceEditor::foldingEnabled};
}

QString path(EditorSwitch which)
{
    return QStringLiteral("editor/") + settingsKey(which);
}

void show(MainWindow &window, EditorSwitch which, bool on)
{
    const Binding b = binding(which);
    (window.sourceEditor()->*b.set)(on);
    if (QAction *item = window.menuItem(b.command)) {
        // setChecked() does not emit triggered(), so ticking the item here does not run its
        // command again.
        item->setCheckable(true);
        item->setChecked(on);
    }
}

} // namespace

QSettings programSettings()
{
    return QSettings(QStringLiteral("Quillora"), QStringLiteral("Quillora"));
}

QString settingsKey(EditorSwitch which)
{
    return QString::fromLatin1(binding(which).key);
}

void applyEditorSwitches(MainWindow &window)
{
    const QSettings remembered = programSettings();
    for (const EditorSwitch which : All)
        show(window, which, remembered.value(path(which), true).toBool());
}

void setEditorSwitch(MainWindow &window, EditorSwitch which, bool on)
{
    show(window, which, on);
    programSettings().setValue(path(which), on);
}

bool editorSwitch(const MainWindow &window, EditorSwitch which)
{
    return (window.sourceEditor()->*binding(which).get)();
}

void toggleEditorSwitch(MainWindow &window, EditorSwitch which)
{
    // The new value comes from the editor, not from the item's tick, which Qt has already flipped
    // when a checkable item is clicked; show() then sets the tick to match.
    setEditorSwitch(window, which, !editorSwitch(window, which));
}

} // namespace app
