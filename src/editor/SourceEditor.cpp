#include "editor/SourceEditor.h"

#include "editor/CodePage.h"

#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QMouseEvent>

const QColor SourceEditor::DefaultBackground(235, 236, 250);

SourceEditor::SourceEditor(QWidget *parent)
    : QsciScintilla(parent)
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

    // Line numbers in the left margin, wide enough for six digits.
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("000000"));
    setMarginWidth(1, 0);
    setMarginsBackgroundColor(QColor(220, 222, 238));

    setBackgroundColor(DefaultBackground);

    viewport()->installEventFilter(this);

    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (m_quiet == 0)
            emit documentChanged();
    });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { emit caretMoved(); });
}

const char *SourceEditor::rawText() const
{
    return reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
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
    if (m_quiet == 0)
        emit documentChanged();
}

void SourceEditor::insertAtCaret(const QString &text)
{
    replaceSelectionRaw(text.toUtf8());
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

QByteArray SourceEditor::documentBytes() const
{
    return codepage::toGb(rawText(), rawLength());
}

qsizetype SourceEditor::documentLength() const
{
    return codepage::gbLength(rawText(), rawLength());
}

void SourceEditor::setDocumentBytes(const QByteArray &gb18030)
{
    const QByteArray utf8 = codepage::toEditor(gb18030);
    ++m_quiet;
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_GOTOPOS, 0L);
    --m_quiet;
    if (m_quiet == 0)
        emit documentChanged();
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
    const long to = end < 0 ? static_cast<long>(rawLength())
                            : SendScintilla(SCI_POSITIONRELATIVE, 0L, static_cast<long>(end));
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
    return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, lineStart, pos)) + 1;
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
    if (watched == viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            emit rightButtonReleased(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QsciScintilla::eventFilter(watched, event);
}
