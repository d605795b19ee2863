#pragma once
// The document editor. It holds the text as UTF-8 inside Scintilla; bytes that
// are not valid GB18030 are kept raw, so the document's GB18030 bytes round-trip
// exactly (see CodePage.h). Everything that enters the document goes through
// insertAtCaret(); every change is announced once by documentChanged().
#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QColor>
#include <QStringList>

class QsciLexerHTML;

class SourceEditor : public QsciScintilla {
    Q_OBJECT
public:
    static const QColor DefaultBackground; // RGB(235, 236, 250)

    explicit SourceEditor(QWidget *parent = nullptr);

    // InsertAtCaret: replace the selection (or insert at the caret) with text; the caret
    // ends directly after it with nothing selected. One documentChanged() per call.
    void insertAtCaret(const QString &text);
    void insertAtCaretBytes(const QByteArray &gb18030);
    // Several texts one after another, each its own InsertAtCaret, undone as one step.
    void insertPieces(const QStringList &pieces);

    // The whole document as GB18030 bytes, and its length in those bytes.
    QByteArray documentBytes() const;
    qsizetype documentLength() const;
    // Replace the whole text (one change).
    void setDocumentBytes(const QByteArray &gb18030);

    int selectionLength() const;    // selected characters, 0 when nothing is selected
    // DeleteSelection: remove the selection, leaving the clipboard's text as it was.
    void deleteSelection();
    // Select-range with start 0 and end -1: the whole text.
    void selectRange(int start, int end);

    int lineCount() const;          // lines as the margin numbers them (an empty last line counts)
    int caretLine() const;          // 1-based
    int caretColumn() const;        // 1-based, in characters

    // The editor's background (all styles) and text font.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    QsciLexerHTML *htmlLexer() const { return m_lexer; }

signals:
    void documentChanged();
    void caretMoved();
    void rightButtonReleased(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const char *rawText() const;
    qsizetype rawLength() const;
    void replaceSelectionRaw(const QByteArray &utf8);

    QsciLexerHTML *m_lexer = nullptr;
    QColor m_background;
    int m_quiet = 0; // >0 while a compound change is under way; it reports itself once
};
