#pragma once
// What screen readers see of SourceEditor: an editable multi-line text whose offsets are
// UTF-16 positions, and insert, remove, caret and selection events as the text changes.
//
// Offsets are converted through Scintilla's per-line UTF-16 index, so each conversion costs
// the length of one line, not of the document before it; the index is kept only while an
// assistive technology asks for offsets. When none is active, a change reports nothing.
#include <QAccessibleWidget>

#include <functional>

class SourceEditor;

namespace editor {

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(SourceEditor *editor);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    SourceEditor *editor() const;
};

// The text changes of one operation, noted just before each happens and sent to assistive
// technologies once the operation has returned (SourceEditor::reportChanges). Nothing is
// noted while none is active.
class AccessibleChanges {
public:
    void before(const SourceEditor *editor, bool insert, long position, long length);
    void report(SourceEditor *editor);

private:
    struct Change {
        bool insert;
        int offset;
        long position;
        long length;
        QString text; // an insert's text is read once it is in the document
        bool complete;
    };
    void completeLast(const SourceEditor *editor);

    QList<Change> m_changes;
};

// Offsets (UTF-16 positions) <-> Scintilla byte positions, line by line.
int accessibleOffset(const SourceEditor *editor, long position);
long positionOfOffset(const SourceEditor *editor, int offset);

// Where the events of the editor and of its dialogs go: to QAccessible::updateAccessibility
// while an assistive technology is active. A sink set here (a tool or a test that watches the
// editor) receives them instead, active or not; an empty one restores the default.
void setAccessibilityEventSink(std::function<void(QAccessibleEvent *)> sink);
void announce(QAccessibleEvent *event);

// Gives the editor the interface above and has it report caret and selection moves.
// Called once per editor.
void installEditorAccessibility(SourceEditor *editor);

} // namespace editor
