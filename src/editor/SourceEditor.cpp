#include "editor/SourceEditor.h"

#include "editor/Assist.h"
#include "editor/EditorAccessible.h"
#include "editor/PageMarks.h"
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"
#include "markup/Folds.h"

#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <utility>

namespace {
// The clipboard format that carries a selection's exact editor bytes between editors of this
// program (stray bytes and zero bytes included); other programs get the text.
const QString EditorBytesFormat = QStringLiteral("application/x-quillora-editor-bytes");
} // namespace

const QColor SourceEditor::DefaultBackground(235, 236, 250);

SourceEditor::SourceEditor(text::TextDocument *document, QWidget *parent)
    : QsciScintilla(parent), m_accessibleChanges(std::make_unique<editor::AccessibleChanges>()),
      m_ownDocument(document ? nullptr : std::make_unique<text::TextDocument>()),
      m_document(document ? document : m_ownDocument.get())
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
    // Any byte can be stray in UTF-16 (half a code unit); in the other encodings only 0x80-0xFF.
    for (uint32_t b = 0x01; b <= 0xFF; ++b)
        represent(codepage::StrayBase | b, "x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0'));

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
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_MOD_CONTAINER);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int token, int) {
                if (type & SC_MOD_CONTAINER)
                    m_document->undoMark(token, type & SC_PERFORMED_UNDO);
                else
                    noteChange(type, position, length);
            });
    // Completion and closing tags: the chosen name goes in by the one road, not as Scintilla's bytes.
    m_assistPort = makeAssistPort();
    m_assist = new editor::Assist(*this, *m_assistPort, this);
    connect(this, qOverload<const char *, int, int, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            [this](const char *item, int wordStart, int, int) { m_assist->accept(item, wordStart); });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] {
        emit caretMoved();
        m_document->caretWasMoved();
    });

    // The text the document holds so far becomes the editor's.
    const QByteArray held = m_document->editorForm();
    m_document->setHolder(this);
    if (!held.isEmpty())
        loadText(held);
    setUpTagPairsAndFolding();
}

SourceEditor::~SourceEditor()
{
    delete std::exchange(m_marks, nullptr); // before the adapter it holds goes
    // The document keeps its text when the editor goes first.
    if (m_ownDocument || !m_document)
        return;
    const QByteArray held = m_document->editorForm();
    m_document->setHolder(nullptr);
    m_document->holder()->loadText(held);
}

void SourceEditor::noteChange(int modificationType, long position, long length)
{
    const bool insert = modificationType & SC_MOD_BEFOREINSERT;
    if (!insert && !(modificationType & SC_MOD_BEFOREDELETE))
        return;
    if (m_marks)
        m_marks->aboutToEdit(insert, modificationType & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO), position, length);
    m_changePending = true;
    m_assist->textChanging(position);
    if (position < m_columnMark.position)
        m_columnMark.position = -1;
    if (insert)
        m_document->textInserted(position, length);
    else
        m_document->textDeleted(position, length);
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
        // The document's own listeners (status panels, preview) first.
        m_document->textChanged();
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

// QsciScintilla's own ways of putting text in, each turned to the one road.
void SourceEditor::append(const QString &text)
{
    replaceRange(long(rawLength()), long(rawLength()), text, Caret::Unchanged);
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
    const long pos = caretPosition();
    replaceRange(pos, pos, text, Caret::Unchanged);
}

void SourceEditor::insertAt(const QString &text, int line, int index)
{
    const long pos = positionFromLineIndex(line, index);
    replaceRange(pos, pos, text, Caret::Unchanged);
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
    QsciScintilla::fromMimeData(source, rectangular);
    if (rectangular || SendScintilla(SCI_GETSELECTIONS) > 1) {
        if (mode == QClipboard::Clipboard)
            QsciScintilla::paste();
        reportChanges();
        return;
    }
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), insertionFrom(source),
                 Caret::AfterText);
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
    const QMimeData *mime = event->mimeData();
    bool rectangular = false;
    if (mime)
        QsciScintilla::fromMimeData(mime, rectangular);
    if (rectangular || isReadOnly() || !mime || !canInsertFromMimeData(mime)) {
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
    const Insertion dropped = insertionFrom(mime);
    Compound change(this);
    if (moving) {
        SendScintilla(SCI_DELETERANGE, selStart, selEnd - selStart);
        if (pos > selEnd)
            pos -= selEnd - selStart;
    }
    replaceRange(pos, pos, dropped, Caret::SelectText);
}

void SourceEditor::keyPressEvent(QKeyEvent *event)
{
    const TagNameTyping nameTyping(this);
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (m_assist->keyBefore(*event)) {
        event->accept();
        return;
    }
    const bool typing = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing && typeSpecial(event->text())) {
        event->accept();
        return;
    }
    const bool listed = isListActive();
    QsciScintilla::keyPressEvent(event);
    m_assist->keyAfter(*event, listed);
}

void SourceEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // Text being composed is put in and taken out again on the way: it renames nothing.
    const TagNameTyping typing(this, event->preeditString().isEmpty());
    // A committed text that Scintilla would not hold as the code page does goes in by the one
    // road; what is being composed (none, here) and the attributes are still Scintilla's.
    const QString commit = event->commitString();
    if (!commit.isEmpty() && event->preeditString().isEmpty() && !typedAsItself(commit)) {
        QInputMethodEvent rest(QString(), event->attributes());
        QsciScintilla::inputMethodEvent(&rest);
        typeSpecial(commit);
        event->accept();
        return;
    }
    QsciScintilla::inputMethodEvent(event);
    m_assist->followCaret();
}

bool SourceEditor::typedAsItself(const QString &text) const
{
    // Scintilla types a character beyond the BMP (a surrogate pair) not at all.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }) &&
           editorBytes(text) == text.toUtf8();
}

bool SourceEditor::typeSpecial(const QString &text)
{
    if (text.isEmpty() || isReadOnly() || SendScintilla(SCI_GETSELECTIONS) > 1 || typedAsItself(text))
        return false;
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), text, Caret::AfterText);
    return true;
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
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), text, Caret::AfterText);
}

void SourceEditor::setText(const QString &text)
{
    replaceRange(0, long(rawLength()), text, Caret::Unchanged);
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

SourceEditor::Insertion &SourceEditor::Insertion::addText(const QString &text)
{
    m_pieces.append(Piece{text, QByteArray(), false});
    return *this;
}

SourceEditor::Insertion &SourceEditor::Insertion::addHeld(const QByteArray &editorBytes)
{
    m_pieces.append(Piece{QString(), editorBytes, true});
    return *this;
}

QByteArray SourceEditor::editorBytes(const QString &text) const
{
    return m_document->editorBytes(text);
}

QByteArray SourceEditor::bytesOf(const Insertion &insertion) const
{
    if (insertion.m_pieces.size() == 1) {
        const Insertion::Piece &only = insertion.m_pieces.first();
        return only.isHeld ? only.held : editorBytes(only.text);
    }
    QByteArray bytes;
    for (const Insertion::Piece &piece : insertion.m_pieces)
        bytes += piece.isHeld ? piece.held : editorBytes(piece.text);
    return bytes;
}

long SourceEditor::replaceRange(long start, long end, const Insertion &with, Caret caret)
{
    // Through the target, so that the bytes go in exactly as they are (no line-end conversion).
    const QByteArray bytes = bytesOf(with);
    ++m_quiet;
    SendScintilla(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    const long after = start + long(bytes.size());
    if (caret == Caret::AfterText) {
        SendScintilla(SCI_SETSEL, after, after);
        SendScintilla(SCI_SCROLLCARET);
    } else if (caret == Caret::SelectText) {
        SendScintilla(SCI_SETSEL, start, after);
    }
    --m_quiet;
    reportChanges(true);
    return after;
}

SourceEditor::Compound::Compound(SourceEditor *editor) : m_editor(editor)
{
    ++m_editor->m_quiet;
    m_editor->SendScintilla(SCI_BEGINUNDOACTION);
}

SourceEditor::Compound::~Compound()
{
    m_editor->SendScintilla(SCI_ENDUNDOACTION);
    --m_editor->m_quiet;
    m_editor->reportChanges();
}

void SourceEditor::insertAtCaret(const QString &text)
{
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), text, Caret::AfterText);
}

void SourceEditor::insertAtCaretBytes(const QByteArray &gb18030)
{
    // The editor's bytes of GB18030 bytes are what it holds of a file with them.
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND),
                 Insertion().addHeld(codepage::toEditor(gb18030)), Caret::AfterText);
}

void SourceEditor::insertPieces(const QStringList &pieces)
{
    SendScintilla(SCI_BEGINUNDOACTION);
    for (const QString &piece : pieces)
        insertAtCaret(piece);
    SendScintilla(SCI_ENDUNDOACTION);
}

const char *SourceEditor::textRange(long position, long length) const
{
    return reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, position, length));
}

void SourceEditor::setDocumentBytes(const QByteArray &bytes, codepage::Encoding encoding)
{
    m_document->load(bytes, encoding);
}

void SourceEditor::loadText(const QByteArray &editorForm)
{
    ++m_quiet;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(editorForm.size()), editorForm.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    startNewHistory();
    SendScintilla(SCI_GOTOPOS, 0L);
    --m_quiet;
    reportChanges(true);
    // What the conversion and the old text held goes back to the system now, not at some later
    // allocation: after a page of 100 MB that is hundreds of megabytes.
    ::malloc_trim(0);
}

void SourceEditor::replaceText(long start, long end, const QByteArray &editorForm)
{
    replaceRange(start, end, Insertion().addHeld(editorForm), Caret::Unchanged);
}

void SourceEditor::oneStep(const std::function<void()> &edits, int mark)
{
    Compound change(this);
    SendScintilla(SCI_ADDUNDOACTION, static_cast<unsigned long>(mark), 0L);
    edits();
}

void SourceEditor::insertAtCaret(const QList<QByteArray> &pieces)
{
    // One undo step, and still one change (and its report) per piece.
    SendScintilla(SCI_BEGINUNDOACTION);
    for (const QByteArray &piece : pieces)
        replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND),
                     Insertion().addHeld(piece), Caret::AfterText);
    SendScintilla(SCI_ENDUNDOACTION);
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
    // What Scintilla inserts by itself (a rectangular piece): the same bytes as the one road.
    QsciScintilla::fromMimeData(source, rectangular); // sets rectangular
    return bytesOf(insertionFrom(source));
}

SourceEditor::Insertion SourceEditor::insertionFrom(const QMimeData *source) const
{
    if (source->hasFormat(EditorBytesFormat)) {
        // Taken only when it is what this editor holds: valid UTF-8.
        const QByteArray exact = source->data(EditorBytesFormat);
        if (codepage::utf8Text(exact.constData(), exact.size()).toUtf8() == exact)
            return Insertion().addHeld(exact);
    }
    if (source->hasText())
        return Insertion(source->text());
    bool rectangular = false;
    return Insertion(QString::fromUtf8(QsciScintilla::fromMimeData(source, rectangular)));
}

int SourceEditor::selectionLength() const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, start, end));
}

void SourceEditor::deleteSelection()
{
    if (!SendScintilla(SCI_GETSELECTIONEMPTY))
        removeSelectedText();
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

long SourceEditor::caretPosition() const
{
    return SendScintilla(SCI_GETCURRENTPOS);
}

void SourceEditor::showPosition(long position)
{
    SendScintilla(SCI_GOTOPOS, std::clamp(position, 0L, long(rawLength()))); // scrolls it into sight
}

int SourceEditor::caretLine() const
{
    const long pos = caretPosition();
    return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, pos)) + 1;
}

int SourceEditor::caretColumn() const
{
    const long pos = caretPosition();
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

// Tag pairs and folding

// The page marks' one way to the widget.
class SourceEditor::MarkAdapter : public editor::MarkSurface {
public:
    explicit MarkAdapter(SourceEditor *editor) : e(editor) {}

    text::TextDocument *markedDocument() const override { return e->m_document; }
    void showPairMarks(const QList<markup::Span> &names) override
    {
        const auto indicator = static_cast<unsigned long>(e->m_tagPairIndicator);
        e->SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        e->SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, static_cast<long>(e->rawLength()));
        for (const markup::Span &name : names)
            e->SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(name.start),
                             static_cast<long>(name.size()));
    }
    void replaceName(markup::Span span, const QByteArray &name) override
    {
        e->replaceRange(long(span.start), long(span.end), Insertion().addHeld(name), Caret::Unchanged);
    }
    void beginStep() override { e->SendScintilla(SCI_BEGINUNDOACTION); }
    void endStep() override { e->SendScintilla(SCI_ENDUNDOACTION); }
    void setFoldDepths(const QList<int> &depths) override
    {
        // Scintilla has levels up to SC_FOLDLEVELNUMBERMASK; deeper blocks share the last one.
        constexpr int Deepest = SC_FOLDLEVELNUMBERMASK - SC_FOLDLEVELBASE;
        const long lines = std::min<long>(e->SendScintilla(SCI_GETLINECOUNT), long(depths.size()));
        for (long line = 0; line < lines; ++line) {
            const int entry = depths[line];
            const long level = (SC_FOLDLEVELBASE + std::min(entry & (markup::FoldHeader - 1), Deepest)) |
                               (entry & markup::FoldHeader ? SC_FOLDLEVELHEADERFLAG : 0);
            if (e->SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) != level)
                e->SendScintilla(SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), level);
        }
    }
    void goTo(qsizetype position) override
    {
        e->SendScintilla(SCI_ENSUREVISIBLEENFORCEPOLICY, e->SendScintilla(SCI_LINEFROMPOSITION, long(position)));
        e->showPosition(long(position));
    }

private:
    SourceEditor *e;
};

void SourceEditor::setUpTagPairsAndFolding()
{
    m_tagPairIndicator = indicatorDefine(StraightBoxIndicator);
    setIndicatorForegroundColor(QColor(70, 110, 190), m_tagPairIndicator);
    SendScintilla(SCI_INDICSETALPHA, static_cast<unsigned long>(m_tagPairIndicator), 40L);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(m_tagPairIndicator), 120L);
    SendScintilla(SCI_INDICSETUNDER, static_cast<unsigned long>(m_tagPairIndicator), 1L);

    m_markAdapter = std::make_unique<MarkAdapter>(this);
    m_marks = new editor::PageMarks(m_markAdapter.get(), this);
    connect(this, &SourceEditor::caretMoved, m_marks, &editor::PageMarks::caretMovedOrTextChanged);
    connect(this, &SourceEditor::documentChanged, m_marks, &editor::PageMarks::caretMovedOrTextChanged);

    // The fold levels are the page's own (markup::foldDepths), set at rest; the lexer sets none.
    SendScintilla(SCI_SETPROPERTY, "fold", "0");
    setFoldingEnabled(true);
}

void SourceEditor::setTagPairsEnabled(bool on)
{
    m_marks->setTagPairsEnabled(on);
}

bool SourceEditor::tagPairsEnabled() const
{
    return m_marks->tagPairsEnabled();
}

void SourceEditor::markTagPair()
{
    m_marks->markTagPair();
}

bool SourceEditor::goToPartnerTag()
{
    return m_marks->goToPartnerTag();
}

SourceEditor::TagNameTyping::TagNameTyping(SourceEditor *editor, bool typing)
    : m_editor(editor), m_outer(typing && editor->m_marks->typingStarted())
{
}

SourceEditor::TagNameTyping::~TagNameTyping()
{
    if (m_outer)
        m_editor->m_marks->typingEnded();
}

void SourceEditor::setFoldingEnabled(bool on)
{
    if (!on) {
        unfoldEverything(); // no line stays hidden without a margin to show it again
        setFolding(NoFoldStyle);
    } else {
        setFolding(BoxedTreeFoldStyle);
        setFoldMarginColors(QColor(220, 222, 238), QColor(220, 222, 238));
    }
    m_marks->setFoldingEnabled(on);
}

bool SourceEditor::foldingEnabled() const
{
    return m_marks->foldingEnabled();
}

void SourceEditor::setCssDocument(bool css)
{
    m_cssDocument = css;
    m_marks->setStyleSheet(css);
    m_assist->setCssDocument(css);
}

void SourceEditor::foldEverything()
{
    if (!m_marks->foldingEnabled())
        return;
    m_marks->applyFolds(true);
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        const long level = SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        if ((level & SC_FOLDLEVELHEADERFLAG) && (level & SC_FOLDLEVELNUMBERMASK) == SC_FOLDLEVELBASE)
            SendScintilla(SCI_FOLDCHILDREN, static_cast<unsigned long>(line),
                          static_cast<long>(SC_FOLDACTION_CONTRACT));
    }
}

void SourceEditor::unfoldEverything()
{
    SendScintilla(SCI_FOLDALL, static_cast<unsigned long>(SC_FOLDACTION_EXPAND));
}
