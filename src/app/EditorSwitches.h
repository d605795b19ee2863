#pragma once
// The editor's switches under 选项 (自动完成, 自动闭合标签, 标记配对标签, 代码折叠): each on
// unless switched off, ticked in its menu item, and remembered between starts in the program's
// settings, QSettings("Quillora", "Quillora"), under "editor/<key>".
#include <QSettings>
#include <QString>

class MainWindow;

namespace app {

enum class EditorSwitch { Completion, TagClosing, TagPairs, Folding };

// The program's settings, QSettings("Quillora", "Quillora"): these switches, the browser chosen.
QSettings programSettings();

// "autoComplete", "autoCloseTags", "markTagPairs", "codeFolding".
QString settingsKey(EditorSwitch which);

// The remembered switches, given to the window's editor, with their menu items made checkable and
// ticked to match. Done once, when the window is built.
void applyEditorSwitches(MainWindow &window);
// One switch set: in the editor, in its menu item and in the settings.
void setEditorSwitch(MainWindow &window, EditorSwitch which, bool on);
bool editorSwitch(const MainWindow &window, EditorSwitch which);
// What the switch's menu item does.
void toggleEditorSwitch(MainWindow &window, EditorSwitch which);

} // namespace app
