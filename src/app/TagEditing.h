#pragma once
// 编辑 > 编辑标签...: the element at a place in the source edited in its insert dialog (or, for
// an element without one, in the attribute table), its start tag changed by the smallest edit.
class MainWindow;

namespace app {

// Opens the dialog of the element whose start tag or content holds the editor position, its
// fields filled from the tag's attributes. On 确 定 only what changed is rewritten, as one undo
// step, and the caret stays where it was; nothing changed, nothing is written. Returns false
// when no element is there (or its start tag is unfinished).
bool EditTagAt(MainWindow &window, long position);

// The same at the caret.
bool EditTagAtCaret(MainWindow &window);

} // namespace app
