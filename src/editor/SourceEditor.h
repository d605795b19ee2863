#pragma once
// The document editor. It holds the text as UTF-8 inside Scintilla; bytes that
// are not valid in the document's code page (GB18030 or UTF-8) are kept raw, so the
// document's bytes round-trip exactly (see CodePage.h). Text enters the document through one road: editorBytes() turns
// it into the editor's bytes and replaceRange() writes them; typing, paste, drop, InsertAtCaret, find/replace and the
// accessibility interface all take it. Every change is announced once by documentChanged().
// SourceEditor.cpp holds the adapter and the text holder, the change reports and the
// appearance; SourceEditorTransfer.cpp the clipboard, drag and drop and typed special text;
// SourceEditorAssist.cpp and SourceEditorMarks.cpp the ways of the assist and the page marks in.
#include "text/TextDocument.h"

#include "vocabulary/Vocabulary.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QClipboard>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include <memory>

class QsciLexerHTML;
class QTimer;
namespace editor {
class AccessibleChanges;
class Assist;
class AssistHost;
class MarkSurface;
class PageMarks;
} // namespace editor

// The view of a text::TextDocument and the one road into it: the document keeps the bytes, the
// format and the change count; the editor holds the text for it and tells it of every change.
class SourceEditor : public QsciScintilla, public text::TextHolder {
    Q_OBJECT
public:
    static const QColor DefaultBackground; // RGB(235, 236, 250)

    // The editor of document, which holds its text from now on (an editor of its own when none).
    explicit SourceEditor(text::TextDocument *document, QWidget *parent = nullptr);
    explicit SourceEditor(QWidget *parent = nullptr) : SourceEditor(nullptr, parent) {}
    ~SourceEditor() override;

    text::TextDocument &document() const { return *m_document; }

    // Text on its way into the document, in pieces: Unicode text, which editorBytes() turns into
    // the editor's bytes, and held bytes, bytes that an editor of this program already holds (a
    // search's capture, this program's own clipboard, the text between two replaced matches),
    // which go in exactly as they are. A text converts to an insertion of itself.
    class Insertion {
    public:
        Insertion() = default;
        Insertion(const QString &text) { addText(text); } // NOLINT(google-explicit-constructor)
        Insertion &addText(const QString &text);
        Insertion &addHeld(const QByteArray &editorBytes);

    private:
        friend class SourceEditor;
        struct Piece {
            QString text;
            QByteArray held;
            bool isHeld = false;
        };
        QList<Piece> m_pieces;
    };
    // Where the caret goes after a replacement.
    enum class Caret {
        AfterText,  // directly after the new text, nothing selected (InsertAtCaret)
        SelectText, // the new text selected (a drop)
        Unchanged   // where it was, moved along by the edit (an assistive technology's edit)
    };

    // The one road into the document: the editor's bytes [start, end) (positions at characters)
    // are replaced by the insertion. One change, one documentChanged() (unless a Compound is
    // under way). Returns the position after the new text.
    long replaceRange(long start, long end, const Insertion &with, Caret caret);
    // The editor's bytes of a text: the code page's (codepage::fromText). The only conversion
    // from Unicode text to what the editor holds; the search turns its pattern with it too.
    QByteArray editorBytes(const QString &text) const;
    // Edits made while one lives are one change: one undo step, one documentChanged() at its end.
    class Compound {
    public:
        explicit Compound(SourceEditor *editor);
        ~Compound();
        Compound(const Compound &) = delete;
        Compound &operator=(const Compound &) = delete;

    private:
        SourceEditor *m_editor;
    };
    // The document's encoding, bytes and their length (its own, see text::TextDocument).
    codepage::Encoding encoding() const { return m_document->encoding(); }
    QByteArray documentBytes() const { return m_document->bytes(); }
    qsizetype documentLength() const { return m_document->length(); }
    quint64 changeCount() const { return m_document->changeCount(); }
    // Replaces the whole text with bytes read in encoding (one change) and starts a new history.
    void setDocumentBytes(const QByteArray &bytes, codepage::Encoding encoding = codepage::Encoding::Gb18030);
    // Forgets the undo history: what the document was before cannot be brought back, and its
    // memory is freed. The text counts as unmodified.
    void startNewHistory() override;

    // What the document asks of the holder of its text.
    long textLength() const override { return long(rawLength()); }
    const char *textRange(long position, long length) const override;
    void loadText(const QByteArray &editorForm) override;
    void replaceText(long start, long end, const QByteArray &editorForm) override;
    void insertAtCaret(const QList<QByteArray> &pieces) override;
    void oneStep(const std::function<void()> &edits, int mark) override;
    bool hasEdits() const override { return isModified(); }

    // The local files a drag carries (a file manager's drag); empty for text.
    static QStringList localFiles(const QMimeData *mime);

    int selectionLength() const; // selected characters, 0 when nothing is selected
    // DeleteSelection: remove the selection; the clipboard is not touched at all.
    void deleteSelection();
    // Select-range with start 0 and end -1: the whole text.
    void selectRange(int start, int end);

    int lineCount() const override;   // lines as the margin numbers them (an empty last line counts)
    int caretLine() const override;   // 1-based
    int caretColumn() const override; // 1-based, in characters

    // Positions in the editor's own form of the text (UTF-8, stray bytes as characters of their
    // own): tags, quotes and other ASCII characters are where they are in the document's bytes.
    QByteArray editorForm() const { return m_document->editorForm(); }
    long caretPosition() const override;
    // Puts the caret at position with nothing selected and scrolls it into sight.
    void showPosition(long position) override;

    // The editor's background (all styles) and text font.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    QsciLexerHTML *htmlLexer() const { return m_lexer; }

    // Sizes the line-number margin for the current number of lines; fontChanged after a change
    // of the margin's font.
    void fitLineNumberMargin(bool fontChanged);

    // Announces the changes made since the last call: documentChanged() once, and the
    // accessibility events. Every operation that changes the text ends with it (see the .cpp).
    void reportChanges();

    // The editing operations of QsciScintilla, each followed by reportChanges().
    void append(const QString &text) override;
    void clear() override;
    void cut() override;
    void insert(const QString &text) override;
    void insertAt(const QString &text, int line, int index) override;
    void paste() override;
    void redo() override;
    void removeSelectedText() override;
    void replaceSelectedText(const QString &text) override;
    void setText(const QString &text) override;
    void undo() override;

    // Tag pairs and folding
    // 标记配对标签: once the caret rests in a tag, that tag's name and its partner's are marked,
    // and typing in the name renames the partner with it, in the same undo step. They read the
    // document's snapshot (text/Snapshot.h); a large page is walked off the GUI thread.
    void setTagPairsEnabled(bool on);
    bool tagPairsEnabled() const;
    // What the caret's resting does, at once: the marks for the tag at the caret.
    void markTagPair();
    int tagPairIndicator() const { return m_tagPairIndicator; }
    // 转到配对标签: the caret to the name of the partner of the tag it is in; false when the tag
    // has none or the caret is in no tag.
    bool goToPartnerTag();
    // 代码折叠: the fold margin for elements, comments, <% %> blocks, CDATA and the blocks in
    // braces of style sheets and scripts. The levels are set once the caret rests.
    void setFoldingEnabled(bool on);
    bool foldingEnabled() const;
    void foldEverything();   // 全部折叠: every fold closed, the ones inside included
    void unfoldEverything(); // 全部展开

    // Completion and closing tags (editor::Assist). A list of the names that fit where the caret
    // is comes as soon as a name is begun there, and after a typed '<', "</", a space in a start
    // tag, '="', '&', and in CSS after ':', ';' and '{' (not in <% %>, comments or scripts);
    // Ctrl+Space asks for it anywhere. Return or Tab takes the chosen name, Esc closes the list.
    // A typed '>' of a start tag puts its end tag after the caret, and a typed "</" ends the
    // element open there. Both on by default.
    void setCompletionEnabled(bool on);
    bool completionEnabled() const;
    void setTagClosingEnabled(bool on);
    bool tagClosingEnabled() const;
    // The text is a style sheet: CSS properties and keywords are completed everywhere.
    void setCssDocument(bool css);
    // Shows the list for the caret's place, inside <% %>, comments and scripts too; false when
    // nothing fits there (Ctrl+Space).
    bool showCompletion();

signals:
    void documentChanged();
    void caretMoved();
    void rightButtonReleased(const QPoint &globalPos);
    // The lexer failed on this text: it is shown without colours until other text is loaded.
    void coloursStopped();

protected:
    // Copy, cut, drag and paste (SourceEditorTransfer.cpp): between editors of this program the
    // exact bytes travel; text from other programs comes in as its Unicode text.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Files dragged here are left to the window, which opens them.
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    qsizetype rawLength() const;
    QByteArray bytesOf(const Insertion &insertion) const;
    Insertion insertionFrom(const QMimeData *source) const;
    // Whether Scintilla's own typing puts text in exactly as the code page would: not so for a
    // zero, the stray range or a lone surrogate (held otherwise than as their UTF-8), nor beyond
    // the BMP (which Scintilla does not type at all).
    bool typedAsItself(const QString &text) const;
    // Typed text that is not typed as itself replaces the selection by the one road; false
    // (nothing done) for any other.
    bool typeSpecial(const QString &text);
    void pasteFrom(QClipboard::Mode mode);
    void noteChange(int modificationType, long position, long length);
    void reportChanges(bool always);

    // Completion and closing tags: the assist, and its way into this editor.
    class AssistPort; // SourceEditorAssist.cpp
    std::unique_ptr<editor::AssistHost> makeAssistPort();
    std::unique_ptr<editor::AssistHost> m_assistPort;
    editor::Assist *m_assist = nullptr;
    bool m_cssDocument = false;

    QsciLexerHTML *m_lexer = nullptr;
    QColor m_background;
    int m_quiet = 0;              // >0 while a compound change is under way; it reports itself once
    bool m_changePending = false; // the text has changed since the last report
    bool m_lexerStopped = false;  // the lexer failed on the text (styleBeforePaint)
    void setUpDocument();         // for the first document and a fresh one
    void styleBeforePaint();
    bool m_reportQueued = false;
    int m_marginDigits = 0;
    // The last caret column worked out: the characters from its line's start to position. The
    // next one counts from here when it is on the same line (on a line of megabytes, counting
    // from the line's start costs milliseconds); a change before position forgets it.
    struct ColumnMark {
        long position = -1;
        long characters = 0;
    };
    mutable ColumnMark m_columnMark;
    std::unique_ptr<editor::AccessibleChanges> m_accessibleChanges;
    std::unique_ptr<text::TextDocument> m_ownDocument; // when made without one
    QPointer<text::TextDocument> m_document;

    // Tag pairs and folding
    // While one lives (a key or input method event), an edit inside the followed tag name opens
    // an undo step; at its end the partner's name follows and the step closes.
    class TagNameTyping {
    public:
        explicit TagNameTyping(SourceEditor *editor, bool typing = true);
        ~TagNameTyping();
        TagNameTyping(const TagNameTyping &) = delete;
        TagNameTyping &operator=(const TagNameTyping &) = delete;

    private:
        SourceEditor *m_editor;
        bool m_outer;
    };
    // The page marks (editor/PageMarks.h) reach the widget through the adapter alone.
    class MarkAdapter; // SourceEditorMarks.cpp
    void setUpTagPairsAndFolding();
    std::unique_ptr<editor::MarkSurface> m_markAdapter;
    editor::PageMarks *m_marks = nullptr;
    int m_tagPairIndicator = -1;
};
