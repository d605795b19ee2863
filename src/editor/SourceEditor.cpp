#include "editor/SourceEditor.h"

#include "editor/EditorAccessible.h"
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"

#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdlib>
#include <malloc.h>
#include <utility>

namespace {
// The clipboard format that carries a selection's exact editor bytes between editors of this
// program (stray bytes and zero bytes included); other programs get the text.
const QString EditorBytesFormat = QStringLiteral("application/x-quillora-editor-bytes");
} // namespace

const QColor SourceEditor::DefaultBackground(235, 236, 250);

SourceEditor::SourceEditor(QWidget *parent)
    : QsciScintilla(parent), m_accessibleChanges(std::make_unique<editor::AccessibleChanges>())
{
    setObjectName(QStringLiteral("SourceEditor"));
    setAccessibleName(QStringLiteral("编辑"));
    setUtf8(true);
    setEolMode(EolWindows);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    setTabWidth(4);

    m_lexer = new QsciLexerHTML(this);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font, -1);
    setLexer(m_lexer);

    // Line numbers in the left margin, at least six digits wide, wider when the lines need it.
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    fitLineNumberMargin(true);
    setMarginWidth(1, 0);
    setMarginsBackgroundColor(QColor(220, 222, 238));

    setBackgroundColor(DefaultBackground);

    // A stray or zero byte is a character of its own (see CodePage.h); it is drawn as a blob
    // naming the byte, "x80" or "NUL".
    // Redo answers Ctrl+Shift+Z as well as Ctrl+Y.
    SendScintilla(SCI_ASSIGNCMDKEY, static_cast<unsigned long>('Z' + ((SCMOD_CTRL | SCMOD_SHIFT) << 16)),
                  static_cast<long>(SCI_REDO));
    // Pasted and dropped text keeps its own line ends.
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0L);
    auto represent = [this](char32_t cp, const QByteArray &blob) {
        SendScintilla(SCI_SETREPRESENTATION, QString::fromUcs4(&cp, 1).toUtf8().constData(), blob.constData());
    };
    represent(codepage::StrayBase, "NUL");
    for (uint32_t b = 0x80; b <= 0xFF; ++b)
        represent(codepage::StrayBase | b, "x" + QByteArray::number(b, 16).toUpper());

    viewport()->installEventFilter(this);
    editor::installEditorAccessibility(this);

    // How changes are reported. Scintilla tells its container of a change through a
    // notification that also makes QScintilla's accessibility layer count the characters from
    // the start of the document to the change, on every insert and delete whether or not a
    // screen reader listens: tens of milliseconds per keystroke near the end of a 10 MB page.
    // So the editor asks only for the notices that come just before a change, notes the
    // change, and reports it (documentChanged() and the accessibility events, converted line
    // by line) once the operation that made it has returned: every event handler and every
    // editing operation ends with reportChanges(). A change made any other way is reported
    // from the event loop.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                noteChange(type, position, length);
            });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { emit caretMoved(); });
}

SourceEditor::~SourceEditor() = default;

void SourceEditor::noteChange(int modificationType, long position, long length)
{
    const bool insert = modificationType & SC_MOD_BEFOREINSERT;
    if (!insert && !(modificationType & SC_MOD_BEFOREDELETE))
        return;
    m_changePending = true;
    if (position < m_columnMark.position)
        m_columnMark.position = -1;
    if (insert)
        m_encoded.inserted(position, length);
    else
        m_encoded.deleted(position, length);
    m_accessibleChanges->before(this, insert, position, length);
    if (!m_reportQueued) {
        m_reportQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_reportQueued = false;
                reportChanges();
            },
            Qt::QueuedConnection);
    }
}

void SourceEditor::reportChanges()
{
    reportChanges(false);
}

void SourceEditor::reportChanges(bool always)
{
    if (m_quiet > 0)
        return;
    const bool changed = std::exchange(m_changePending, false);
    m_accessibleChanges->report(this);
    if (changed || always) {
        fitLineNumberMargin(false);
        emit documentChanged();
    }
}

void SourceEditor::fitLineNumberMargin(bool fontChanged)
{
    // Only a change in the number of digits (or of the font) costs a measurement.
    int digits = 6;
    for (long lines = SendScintilla(SCI_GETLINECOUNT); lines >= 1000000; lines /= 10)
        ++digits;
    if (digits == m_marginDigits && !fontChanged)
        return;
    m_marginDigits = digits;
    const QByteArray widest(digits, '9');
    const long text = SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_LINENUMBER), widest.constData());
    const long zero = SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_LINENUMBER), "0");
    // Room for the digits and half a digit each side, as Scintilla leaves none of its own.
    SendScintilla(SCI_SETMARGINWIDTHN, 0UL, text + zero);
}

bool SourceEditor::event(QEvent *event)
{
    const bool handled = QsciScintilla::event(event);
    reportChanges();
    return handled;
}

bool SourceEditor::viewportEvent(QEvent *event)
{
    const bool handled = QsciScintilla::viewportEvent(event);
    reportChanges();
    return handled;
}

void SourceEditor::append(const QString &text)
{
    QsciScintilla::append(text);
    reportChanges();
}

void SourceEditor::clear()
{
    QsciScintilla::clear();
    reportChanges();
}

void SourceEditor::cut()
{
    QsciScintilla::cut();
    reportChanges();
}

void SourceEditor::insert(const QString &text)
{
    QsciScintilla::insert(text);
    reportChanges();
}

void SourceEditor::insertAt(const QString &text, int line, int index)
{
    QsciScintilla::insertAt(text, line, index);
    reportChanges();
}

void SourceEditor::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void SourceEditor::pasteFrom(QClipboard::Mode mode)
{
    // Scintilla's own paste turns every line end into CR LF; a paste here inserts exactly what
    // was copied. A rectangular piece, or several selections, are left to Scintilla.
    const QMimeData *source = QApplication::clipboard()->mimeData(mode);
    bool rectangular = false;
    if (!source || !canInsertFromMimeData(source))
        return;
    const QByteArray bytes = fromMimeData(source, rectangular);
    if (rectangular || SendScintilla(SCI_GETSELECTIONS) > 1) {
        if (mode == QClipboard::Clipboard)
            QsciScintilla::paste();
        reportChanges();
        return;
    }
    SendScintilla(SCI_BEGINUNDOACTION);
    replaceSelectionRaw(bytes);
    SendScintilla(SCI_ENDUNDOACTION);
}

QStringList SourceEditor::localFiles(const QMimeData *mime)
{
    QStringList files;
    if (mime && mime->hasUrls())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << encoding::fileNameFromUrl(url); // the name's bytes kept
    return files;
}

void SourceEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void SourceEditor::dropEvent(QDropEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Scintilla's own drop turns every line end into CR LF; here the dropped text goes in as it
    // is. A rectangular piece is left to Scintilla.
    bool rectangular = false;
    const QByteArray bytes = event->mimeData() ? fromMimeData(event->mimeData(), rectangular) : QByteArray();
    if (rectangular || isReadOnly() || !event->mimeData() || !canInsertFromMimeData(event->mimeData())) {
        QsciScintilla::dropEvent(event);
        reportChanges();
        return;
    }
    const bool fromHere = event->source() == this || event->source() == viewport();
    const bool moving = fromHere && event->proposedAction() == Qt::MoveAction;
    event->setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    const QPoint at = event->position().toPoint();
    long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (fromHere && pos >= selStart && pos <= selEnd)
        return; // dropped onto itself
    ++m_quiet;
    SendScintilla(SCI_BEGINUNDOACTION);
    if (moving) {
        SendScintilla(SCI_DELETERANGE, selStart, selEnd - selStart);
        if (pos > selEnd)
            pos -= selEnd - selStart;
    }
    SendScintilla(SCI_SETTARGETRANGE, pos, pos);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETSEL, pos, pos + bytes.size());
    SendScintilla(SCI_ENDUNDOACTION);
    --m_quiet;
    reportChanges();
}

void SourceEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void SourceEditor::redo()
{
    QsciScintilla::redo();
    reportChanges();
}

void SourceEditor::removeSelectedText()
{
    QsciScintilla::removeSelectedText();
    reportChanges();
}

void SourceEditor::replaceSelectedText(const QString &text)
{
    QsciScintilla::replaceSelectedText(text);
    reportChanges();
}

void SourceEditor::setText(const QString &text)
{
    QsciScintilla::setText(text);
    reportChanges();
}

void SourceEditor::undo()
{
    QsciScintilla::undo();
    reportChanges();
}

qsizetype SourceEditor::rawLength() const
{
    return static_cast<qsizetype>(SendScintilla(SCI_GETLENGTH));
}

void SourceEditor::replaceSelectionRaw(const QByteArray &utf8)
{
    // Replace through the target so that zero bytes and raw bytes go in as they are.
    ++m_quiet;
    SendScintilla(SCI_TARGETFROMSELECTION);
    const long start = SendScintilla(SCI_GETTARGETSTART);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    const long end = start + utf8.size();
    SendScintilla(SCI_SETSEL, end, end);
    SendScintilla(SCI_SCROLLCARET);
    --m_quiet;
    reportChanges(true);
}

void SourceEditor::insertAtCaret(const QString &text)
{
    replaceSelectionRaw(codepage::fromText(text));
}

void SourceEditor::insertAtCaretBytes(const QByteArray &gb18030)
{
    replaceSelectionRaw(codepage::toEditor(gb18030));
}

void SourceEditor::insertPieces(const QStringList &pieces)
{
    SendScintilla(SCI_BEGINUNDOACTION);
    for (const QString &piece : pieces)
        insertAtCaret(piece);
    SendScintilla(SCI_ENDUNDOACTION);
}

encoding::EncodedBlocks::TextRange SourceEditor::textRange() const
{
    return [this](long position, long length) {
        return reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, position, length));
    };
}

QByteArray SourceEditor::documentBytes() const
{
    return m_encoded.bytes(textRange(), long(rawLength()));
}

QList<QByteArray> SourceEditor::documentPieces() const
{
    return m_encoded.pieces(textRange(), long(rawLength()));
}

qsizetype SourceEditor::documentLength() const
{
    return m_encoded.gbLength(textRange(), long(rawLength()));
}

void SourceEditor::setDocumentBytes(const QByteArray &gb18030)
{
    ++m_quiet;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    {
        const QByteArray utf8 = codepage::toEditor(gb18030);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    startNewHistory();
    SendScintilla(SCI_GOTOPOS, 0L);
    --m_quiet;
    reportChanges(true);
    // What the conversion and the old text held goes back to the system now, not at some later
    // allocation: after a page of 100 MB that is hundreds of megabytes.
    ::malloc_trim(0);
}

void SourceEditor::startNewHistory()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
}

QMimeData *SourceEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    QMimeData *mime = QsciScintilla::toMimeData(text, rectangular);
    mime->setText(codepage::toText(text.constData(), text.size()));
    mime->setData(EditorBytesFormat, text);
    return mime;
}

QByteArray SourceEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    const QByteArray text = QsciScintilla::fromMimeData(source, rectangular); // also sets rectangular
    if (source->hasFormat(EditorBytesFormat)) {
        // Taken only when it is what this editor holds: valid UTF-8.
        const QByteArray exact = source->data(EditorBytesFormat);
        if (QString::fromUtf8(exact).toUtf8() == exact)
            return exact;
    }
    return codepage::fromText(QString::fromUtf8(text));
}

int SourceEditor::selectionLength() const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, start, end));
}

void SourceEditor::deleteSelection()
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString saved = clipboard->text();
    cut();
    clipboard->setText(saved);
}

void SourceEditor::selectRange(int start, int end)
{
    // Character positions; end -1 means the end of the text.
    const long from = SendScintilla(SCI_POSITIONRELATIVE, 0L, static_cast<long>(start));
    const long to =
        end < 0 ? static_cast<long>(rawLength()) : SendScintilla(SCI_POSITIONRELATIVE, 0L, static_cast<long>(end));
    SendScintilla(SCI_SETSEL, from, to);
}

int SourceEditor::lineCount() const
{
    // Scintilla counts the (possibly empty) line after a final line end, exactly as the
    // line-number margin shows it: "a\r\n" has 2 lines, the empty document 1.
    return static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
}

int SourceEditor::caretLine() const
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, pos)) + 1;
}

int SourceEditor::caretColumn() const
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const ColumnMark mark = m_columnMark;
    long characters;
    if (mark.position >= 0 && SendScintilla(SCI_LINEFROMPOSITION, mark.position) == line &&
        std::abs(pos - mark.position) < pos - lineStart) {
        characters = pos >= mark.position ? mark.characters + SendScintilla(SCI_COUNTCHARACTERS, mark.position, pos)
                                          : mark.characters - SendScintilla(SCI_COUNTCHARACTERS, pos, mark.position);
    } else {
        characters = SendScintilla(SCI_COUNTCHARACTERS, lineStart, pos);
    }
    m_columnMark = {pos, characters};
    return static_cast<int>(characters) + 1;
}

void SourceEditor::setBackgroundColor(const QColor &color)
{
    m_background = color;
    m_lexer->setDefaultPaper(color);
    m_lexer->setPaper(color, -1);
    setPaper(color);
    // Style 32 (default) is reapplied by the lexer; keep the caret line readable on any colour.
    setCaretForegroundColor(color.lightness() < 100 ? Qt::white : Qt::black);
}

void SourceEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // No built-in menu: the owner shows EditorContextMenu when the right button is
    // released (eventFilter); the menu key shows it at the caret.
    if (event->reason() == QContextMenuEvent::Keyboard)
        emit rightButtonReleased(event->globalPos());
    event->accept();
}

bool SourceEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() && !isReadOnly()) {
            // The X selection, pasted where the middle button is pressed.
            const QPoint at = mouse->position().toPoint();
            const long pos =
                SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
            SendScintilla(SCI_SETSEL, pos, pos);
            pasteFrom(QClipboard::Selection);
            return true;
        }
    }
    if (watched == viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            emit rightButtonReleased(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QsciScintilla::eventFilter(watched, event);
}
