#include "editor/SourceEditor.h"

#include "editor/Assist.h"
#include "editor/EditorAccessible.h"
#include "editor/PageMarks.h"
#include "encoding/CodePage.h"
#include "platform/Signals.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <utility>

const QColor SourceEditor::DefaultBackground(235, 236, 250);

SourceEditor::SourceEditor(text::TextDocument *document, QWidget *parent)
    : QsciScintilla(parent), m_accessibleChanges(std::make_unique<editor::AccessibleChanges>()),
      m_ownDocument(document ? nullptr : std::make_unique<text::TextDocument>()),
      m_document(document ? document : m_ownDocument.get())
{
    setObjectName(QStringLiteral("SourceEditor"));
    setAccessibleName(QStringLiteral("编辑"));
    setEolVisibility(false);
    setWrapMode(WrapNone);

    m_lexer = new QsciLexerHTML(this);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font, -1);
    setUpDocument();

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
    if (event->type() == QEvent::Paint)
        styleBeforePaint();
    const bool handled = QsciScintilla::viewportEvent(event);
    reportChanges();
    return handled;
}

void SourceEditor::setUpDocument()
{
    // What Scintilla keeps with the document, not the view.
    setUtf8(true);
    setEolMode(EolWindows);
    setTabWidth(4);
    setLexer(m_lexer);
    // The fold levels are the page's own (markup::foldDepths), set at rest; the lexer sets none.
    SendScintilla(SCI_SETPROPERTY, "fold", "0");
}

void SourceEditor::styleBeforePaint()
{
    // What the paint would style (to the start of the line after the one after the last in
    // sight), styled first where a failed assertion of the lexer, which the HTML lexer has on
    // some pages with server blocks (a "<%" in an open one, a quote in a VBScript comment before
    // another block, "<!" after one in a script), cannot end the program: the page is then shown
    // without colours, said once, and the next text loaded gets a document of its own again.
    // Scintilla styles up to a line when asked for the last line a fold holds (SCI_COLOURISE
    // would also have the whole view painted once more); a level above any stops it there.
    if (m_lexerStopped)
        return;
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long last =
        std::min(lines - 1, SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE) +
                                                                      SendScintilla(SCI_LINESONSCREEN) + 1));
    const long end = last + 1 < lines ? SendScintilla(SCI_POSITIONFROMLINE, last + 1) : long(rawLength());
    if (SendScintilla(SCI_GETENDSTYLED) >= end)
        return;
    const bool styled = platform::survivingAbort([&] {
        if (last >= 1)
            SendScintilla(SCI_GETLASTCHILD, static_cast<unsigned long>(last - 1), long(SC_FOLDLEVELNUMBERMASK));
        else
            SendScintilla(SCI_COLOURISE, 0UL, long(end)); // one line: no line before it to ask about
    });
    if (styled)
        return;
    m_lexerStopped = true;
    SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_NULL));
    SendScintilla(SCI_CLEARDOCUMENTSTYLE);
    emit coloursStopped();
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
    if (std::exchange(m_lexerStopped, false)) {
        // The stopped lexer's document styles nothing any more: a new one, set up as the first.
        setDocument(QsciDocument());
        setUpDocument();
    }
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
    if (mark != 0)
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

// The style sheet's folds and completion.
void SourceEditor::setCssDocument(bool css)
{
    m_cssDocument = css;
    m_marks->setStyleSheet(css);
    m_assist->setCssDocument(css);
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
