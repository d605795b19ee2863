/*
 * Presents the editor to assistive technology as editable text and reports its caret, selection
 * and text changes. Callers count in UTF-16 units while Scintilla counts bytes, so requests pass
 * through positionOfOffset and answers through accessibleOffset, both resting on a per-line index.
 * Text changes take two steps: before must run ahead of a modification to capture its offset and
 * any removed text, and report later sends the queued events in order. installEditorAccessibility
 * registers the factory and connects the caret and selection signals; events leave through
 * announce.
 */
#include "editor/EditorAccessible.h"

#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QAccessible>
#include <QScrollBar>

#include <utility>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// Fixes the argument types: SendScintilla has many overloads, and a plain 0 as last argument could
// mean a number or a null pointer.
long send(const SourceEditor *e, unsigned int message, unsigned long w = 0, long l = 0)
{
    return e->SendScintilla(message, w, l);
}

// The per-line UTF-16 index: made on first use (a single pass over the document) and then kept
// up to date by Scintilla at every change, at the cost of the changed lines only.
void ensureIndex(const SourceEditor *e)
{
    // Scintilla counts allocations of the index, so asking first keeps repeated calls from piling
    // them up.
    if (!(send(e, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16))
        send(e, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

// UTF-16 offset at which the line starts. The index must exist: the two converters call
// ensureIndex themselves, and textAround gets it through characterCount.
long lineStartOffset(const SourceEditor *e, long line)
{
    return send(e, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), Sci::SC_LINECHARACTERINDEX_UTF16);
}

QString bytesAsText(const SourceEditor *e, long from, long to)
{
    // An empty or reversed range gives an empty string, so callers need not order their offsets.
    if (to <= from)
        return {};
    const auto *p =
        reinterpret_cast<const char *>(send(e, Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return p ? codepage::utf8Text(p, to - from) : QString();
}

// A few lines of the document as a plain text, for the word, sentence and character boundaries
// that QAccessibleTextInterface finds by itself.
class WindowText : public QAccessibleTextInterface {
public:
    // The base class searches through text and characterCount, so those two carry the content. The
    // other overrides are there because the interface demands them and report no selection, caret
    // or geometry.
    explicit WindowText(QString text) : m_text(std::move(text)) {}
    void selection(int, int *s, int *e) const override { *s = *e = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int s, int e) const override { return m_text.mid(s, e - s); }
    int characterCount() const override { return int(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *s, int *e) const override
    {
        *s = *e = 0;
        return {};
    }

private:
    QString m_text;
};

enum class Around { Before, At, After };

// A static inside the function exists from the first call on, whatever the order in which other
// statics are built. An empty sink means that events go to Qt.
std::function<void(QAccessibleEvent *)> &eventSink()
{
    static std::function<void(QAccessibleEvent *)> sink;
    return sink;
}

// Tested before event work, so that without a listener typing costs no offset conversion, text
// copy or index.
bool listening()
{
    return eventSink() || QAccessible::isActive();
}

QAccessibleInterface *editorFactory(const QString &className, QObject *object)
{
    // Qt asks with the names of the object's class and its base classes in turn. Null lets it try
    // elsewhere; a returned interface belongs to Qt's cache.
    if (className == QLatin1String("SourceEditor"))
        if (auto *editor = qobject_cast<SourceEditor *>(object))
            return new EditorAccessible(editor);
    return nullptr;
}

} // namespace

int accessibleOffset(const SourceEditor *e, long position)
{
    ensureIndex(e);
    const long line = send(e, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = send(e, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return int(lineStartOffset(e, line) +
               send(e, Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position));
}

long positionOfOffset(const SourceEditor *e, int offset)
{
    ensureIndex(e);
    const long length = send(e, Sci::SCI_GETLENGTH);
    if (offset <= 0)
        return 0;
    const long line =
        send(e, Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset), Sci::SC_LINECHARACTERINDEX_UTF16);
    const long start = send(e, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long within = offset - lineStartOffset(e, line);
    if (within <= 0)
        return start;
    // Scintilla answers 0 when the target lies outside the document. A real result is above 0,
    // because within is positive, so 0 can stand for past the end.
    const long pos = send(e, Sci::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(start), within);
    return pos > 0 ? pos : length; // past the end: the end
}

EditorAccessible::EditorAccessible(SourceEditor *editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

SourceEditor *EditorAccessible::editor() const
{
    // The constructor accepts nothing but a SourceEditor, so the cast needs no check.
    return static_cast<SourceEditor *>(widget());
}

void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result is a void pointer, so the cast to the exact interface must happen here; with
    // several base classes, plain this could point at the wrong one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Read from the editor at each query, so a switch to read-only shows without further
    // bookkeeping.
    s.editable = !editor()->isReadOnly();
    s.readOnly = editor()->isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString EditorAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(t);
}

void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Both offsets are already 0 here, which is the answer for an unknown index or an empty
    // selection.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = accessibleOffset(editor(), send(editor(), Sci::SCI_GETSELECTIONSTART));
    *endOffset = accessibleOffset(editor(), send(editor(), Sci::SCI_GETSELECTIONEND));
}

int EditorAccessible::selectionCount() const
{
    // A bare caret has equal start and end and counts as no selection.
    return send(editor(), Sci::SCI_GETSELECTIONSTART) != send(editor(), Sci::SCI_GETSELECTIONEND) ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    // There is a single selection, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret; the text stays as it is.
    if (selectionIndex == 0)
        send(editor(), Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(editor(), Sci::SCI_GETCURRENTPOS)));
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The start becomes the anchor and the caret goes to the end. Negative positions have special
    // meanings for SCI_SETSEL, but positionOfOffset turns negative offsets into 0.
    send(editor(), Sci::SCI_SETSEL, static_cast<unsigned long>(positionOfOffset(editor(), startOffset)),
         positionOfOffset(editor(), endOffset));
}

int EditorAccessible::cursorPosition() const
{
    return accessibleOffset(editor(), send(editor(), Sci::SCI_GETCURRENTPOS));
}

void EditorAccessible::setCursorPosition(int position)
{
    // Also drops the selection and scrolls the caret into view.
    send(editor(), Sci::SCI_GOTOPOS, static_cast<unsigned long>(positionOfOffset(editor(), position)));
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    return bytesAsText(editor(), positionOfOffset(editor(), startOffset), positionOfOffset(editor(), endOffset));
}

int EditorAccessible::characterCount() const
{
    // Line ends count as characters: "a\r\n" has three.
    return accessibleOffset(editor(), send(editor(), Sci::SCI_GETLENGTH));
}

namespace {

// Line boundaries come from Scintilla's lines (a line includes its line end); the other
// boundaries are found in the lines around the offset.
QString textAround(const EditorAccessible *iface, const SourceEditor *e, Around where, int offset,
                   QAccessible::TextBoundaryType type, int *startOffset, int *endOffset)
{
    *startOffset = *endOffset = -1;
    const int count = iface->characterCount();
    // Without boundaries the whole document is the one unit, so nothing lies before or after it.
    if (type == QAccessible::NoBoundary) {
        if (where != Around::At)
            return {};
        *startOffset = 0;
        *endOffset = count;
        return iface->text(0, count);
    }
    const long lines = send(e, Sci::SCI_GETLINECOUNT);
    const long line = send(e, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(positionOfOffset(e, offset)));
    // The line after the last one has no start of its own; the end of the document stands in for
    // it, so the last line gets its end offset too.
    auto lineStart = [&](long l) { return l >= lines ? count : int(lineStartOffset(e, l)); };
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        const long target = where == Around::Before ? line - 1 : where == Around::After ? line + 1 : line;
        // Before the first line or after the last there is nothing, and both offsets stay -1.
        if (target < 0 || target >= lines)
            return {};
        *startOffset = lineStart(target);
        *endOffset = lineStart(target + 1);
        return iface->text(*startOffset, *endOffset);
    }
    // One line on either side is enough to look across a line end, and spares copying the whole
    // document. A unit that reaches further is cut at the edge of this window.
    const long first = qMax(0L, line - 1), last = qMin(lines - 1, line + 1);
    const int base = lineStart(first);
    WindowText window(iface->text(base, lineStart(last + 1)));
    int s = -1, en = -1;
    QString found;
    if (where == Around::Before)
        found = window.textBeforeOffset(offset - base, type, &s, &en);
    else if (where == Around::After)
        found = window.textAfterOffset(offset - base, type, &s, &en);
    else
        found = window.textAtOffset(offset - base, type, &s, &en);
    // The search counts from the window's start. With base 80, offset 120 is looked up as 40, and
    // a word found at 38 to 43 is returned as 118 to 123. When nothing is found, s is -1 and the
    // offsets stay -1.
    if (s >= 0) {
        *startOffset = s + base;
        *endOffset = en + base;
    }
    return found;
}

} // namespace

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    return textAround(this, editor(), Around::Before, offset, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    return textAround(this, editor(), Around::After, offset, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    return textAround(this, editor(), Around::At, offset, boundaryType, startOffset, endOffset);
}

QRect EditorAccessible::characterRect(int offset) const
{
    const SourceEditor *e = editor();
    const long pos = positionOfOffset(e, offset);
    const long next = send(e, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(pos));
    const int x = int(send(e, Sci::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(send(e, Sci::SCI_POINTYFROMPOSITION, 0, pos));
    int width = int(send(e, Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
    // At the end of the document there is no next character, and at a line end the next one starts
    // further left on the line below. Both cases take the width of a space instead.
    if (next == pos || width <= 0)
        width = int(e->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
    const long line = send(e, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const int height = int(send(e, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    // Scintilla answers in viewport coordinates, while accessibility clients expect screen
    // coordinates.
    return QRect(e->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const SourceEditor *e = editor();
    const QPoint local = e->viewport()->mapFromGlobal(point);
    const long pos = send(e, Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()), local.y());
    // A point that is not close to a character yields a negative position, passed on as -1.
    return pos < 0 ? -1 : accessibleOffset(e, pos);
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end goes first because SCI_SCROLLRANGE takes its less important position first: if both
    // do not fit, the start stays visible.
    send(editor(), Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(positionOfOffset(editor(), endIndex)),
         positionOfOffset(editor(), startIndex));
}

QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // Plain text: no attributes anywhere.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting and inserting are both replacements, so the read-only test in replaceText covers
    // them as well.
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    SourceEditor *e = editor();
    if (e->isReadOnly())
        return;
    // Both offsets are converted before the call, while they still refer to the unchanged text.
    e->replaceRange(positionOfOffset(e, startOffset), positionOfOffset(e, endOffset), text,
                    SourceEditor::Caret::Unchanged);
}

// A sink receives the events in place of Qt; an empty function hands them back to Qt.
void setAccessibilityEventSink(std::function<void(QAccessibleEvent *)> sink)
{
    eventSink() = std::move(sink);
}

// The callers here build their events on the stack, so a sink must not keep the pointer after it
// returns.
void announce(QAccessibleEvent *event)
{
    if (eventSink())
        eventSink()(event);
    else
        QAccessible::updateAccessibility(event);
}

// Must be called before the text changes, with a byte position and length. Replacing the second
// character of "中中" by "ab" records a removal at offset 1 with its text, then an insertion at
// offset 1 whose text is read later.
void AccessibleChanges::before(const SourceEditor *editor, bool insert, long position, long length)
{
    if (!listening())
        return;
    // The previous insert, if any, is complete by now.
    completeLast(editor);
    Change change{insert, accessibleOffset(editor, position), position, length, QString(), !insert};
    // Removed text has to be copied now, as it is gone after the change. Inserted text is not
    // there yet, so that entry starts incomplete.
    if (!insert)
        change.text = bytesAsText(editor, position, position + length);
    m_changes.append(change);
}

void AccessibleChanges::completeLast(const SourceEditor *editor)
{
    if (m_changes.isEmpty() || m_changes.last().complete)
        return;
    Change &last = m_changes.last();
    // Reads the inserted bytes back from where they went in. This has to happen before another
    // change can move them, which is why before calls it first.
    last.text = bytesAsText(editor, last.position, last.position + last.length);
    last.complete = true;
}

void AccessibleChanges::report(SourceEditor *editor)
{
    if (m_changes.isEmpty())
        return;
    completeLast(editor);
    // The list is emptied before events go out, so a change made by a listener starts a new list
    // instead of altering the one being walked.
    const QList<Change> changes = std::exchange(m_changes, {});
    // Order matters: an offset refers to the text as the preceding changes left it.
    for (const Change &change : changes) {
        if (change.insert) {
            QAccessibleTextInsertEvent event(editor, change.offset, change.text);
            announce(&event);
        } else {
            QAccessibleTextRemoveEvent event(editor, change.offset, change.text);
            announce(&event);
        }
    }
}

void installEditorAccessibility(SourceEditor *editor)
{
    // Registered once per process, however many editors come through here; the connections below
    // are made per editor.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(editorFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // An interface made while the editor was still being built as its base class is not this
    // one; dropping it lets the next query make ours.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(editor);
        iface && !dynamic_cast<EditorAccessible *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));

    QObject::connect(editor, &QsciScintilla::cursorPositionChanged, editor, [editor] {
        if (!listening())
            return;
        QAccessibleTextCursorEvent event(editor, accessibleOffset(editor, send(editor, Sci::SCI_GETCURRENTPOS)));
        announce(&event);
    });
    QObject::connect(editor, &QsciScintilla::selectionChanged, editor, [editor] {
        if (!listening())
            return;
        QAccessibleTextSelectionEvent event(editor, accessibleOffset(editor, send(editor, Sci::SCI_GETSELECTIONSTART)),
                                            accessibleOffset(editor, send(editor, Sci::SCI_GETSELECTIONEND)));
        // The event takes the end as cursor position by default. In a selection made leftwards
        // from 9 to 4 the range is 4 to 9 but the caret is at 4, so it is set explicitly.
        event.setCursorPosition(accessibleOffset(editor, send(editor, Sci::SCI_GETCURRENTPOS)));
        announce(&event);
    });
}

} // namespace editor
