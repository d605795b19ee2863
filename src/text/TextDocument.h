#pragma once
// The open document's text apart from any widget: its bytes in their encoding (kept per block, so
// a change re-encodes only what it touched), its format, its change count, the caret. The text
// itself, in the editor's form (UTF-8, stray bytes as characters of their own, see CodePage.h),
// lives in a TextHolder: the editor widget in the program, memory in tests and tools. Readers (the
// preview, the recovery copy, the status panels) take this object, never the widget.
#include "encoding/EncodedBlocks.h"
#include "encoding/Format.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace text {

// What holds the text in the editor's form. Every change it makes is told to its TextDocument
// (textInserted / textDeleted before it happens, textChanged once the operation is over).
class TextHolder {
public:
    virtual ~TextHolder() = default;
    virtual long textLength() const = 0;
    // length bytes from position, contiguous, valid until the next call.
    virtual const char *textRange(long position, long length) const = 0;
    // The whole text replaced, with no undo history (a document read from a file).
    virtual void loadText(const QByteArray &editorForm) = 0;
    // [start, end) replaced by editor bytes, one undo step; the caret is moved along.
    virtual void replaceText(long start, long end, const QByteArray &editorForm) = 0;
    // InsertAtCaret for each piece in turn, all one undo step.
    virtual void insertAtCaret(const QList<QByteArray> &pieces) = 0;
    virtual long caretPosition() const = 0;
    // Lines as the margin numbers them (an empty last line counts); the caret's line and column,
    // 1-based, the column in characters.
    virtual int lineCount() const = 0;
    virtual int caretLine() const = 0;
    virtual int caretColumn() const = 0;
    // The caret at position, nothing selected, scrolled into sight.
    virtual void showPosition(long position) = 0;
    // edits() run as one undo step, one change reported, that also holds a mark (none for 0):
    // undoing the step tells the document undoMark(mark, true), redoing it undoMark(mark, false).
    virtual void oneStep(const std::function<void()> &edits, int mark) = 0;
    // The history is forgotten; the text counts as unmodified.
    virtual void startNewHistory() = 0;
    // Edits since the text was loaded or the history started (the undo history is not empty).
    virtual bool hasEdits() const = 0;
};

class ChangeSet;
class MemoryText;
class Snapshots;

class TextDocument : public QObject {
    Q_OBJECT
public:
    explicit TextDocument(QObject *parent = nullptr);
    ~TextDocument() override;

    // The holder of the text from now on (the editor when it is made; nullptr: memory again).
    // The text it holds is taken as it is.
    void setHolder(TextHolder *holder);
    TextHolder *holder() const { return m_holder; }

    // ---- Told by the holder ----
    void textInserted(long position, long length);
    void textDeleted(long position, long length);
    // An operation that changed the text is over: changed() is emitted.
    void textChanged();
    void caretWasMoved() { emit caretMoved(); }
    // A step holding a change of encoding was undone or redone.
    void undoMark(int mark, bool undone);

    // ---- The text and its bytes ----
    const codepage::Format &format() const { return m_format; }
    codepage::Encoding encoding() const { return m_format.encoding; }
    // Counts the changes of the text: equal counts, same text.
    quint64 changeCount() const { return m_changeCount; }
    // The document's bytes in its encoding, whole or in the blocks' shared pieces, and their length.
    QByteArray bytes() const;
    QList<QByteArray> pieces() const;
    qsizetype length() const;
    // For a reader that writes the bytes out again and again (see EncodedBlocks::watch).
    int watchChanges() { return m_encoded.watch(); }
    qsizetype takeFirstChange(int watcher) { return m_encoded.takeFirstChange(watcher); }
    // The text in the editor's form (ASCII bytes where they are in the document's bytes).
    QByteArray editorForm() const;
    long editorLength() const { return m_holder->textLength(); }
    long caretPosition() const { return m_holder->caretPosition(); }
    int lineCount() const { return m_holder->lineCount(); }
    int caretLine() const { return m_holder->caretLine(); }
    int caretColumn() const { return m_holder->caretColumn(); }
    void showPosition(long position) { m_holder->showPosition(position); }

    // Line and column (1-based, columns in characters) of an editor position, as the editor's
    // margin and status bar count them.
    struct Place {
        long line = 1;
        long column = 1;
    };
    Place placeOf(long position) const;
    // The stray bytes the text holds (bytes that are not characters of the encoding): how many,
    // and the editor position of the first (-1 for none).
    struct Strays {
        qsizetype count = 0;
        long first = -1;
    };
    Strays strayBytes() const;

    // The snapshots of the text and its walk, one per change (Snapshot.h).
    Snapshots *snapshots();

    // The editor's bytes of a text from outside, in the document's encoding.
    QByteArray editorBytes(const QString &text) const;

    // ---- Whole-document changes ----
    // bytes read as format says become the text, with a new history.
    void load(const QByteArray &bytes, const codepage::Format &format);
    // The same for bytes taken in a given encoding, whatever they would be seen as.
    void load(const QByteArray &bytes, codepage::Encoding encoding) { load(bytes, formatIn(bytes, encoding)); }
    // The format of bytes read in encoding: their byte-order mark, declarations and stray bytes.
    static codepage::Format formatIn(const QByteArray &bytes, codepage::Encoding encoding);
    // The same characters written in encoding from now on (no change to the text itself).
    void setEncoding(codepage::Encoding encoding);
    // The same, with the changes made in the same undo step (the page's declarations rewritten):
    // undoing it brings the old encoding back with the old text.
    void changeEncoding(codepage::Encoding encoding, const ChangeSet &changes);
    // The format's other facts (declarations, byte-order mark) looked at anew in the current text.
    void refreshFormat();
    // The page's declarations in the current text, looked for in the first 1024 bytes it would
    // have in encoding (findEditorDeclarations); offsets in the editor's form.
    QList<codepage::Declaration> declarationsIn(codepage::Encoding encoding) const;

signals:
    void changed();
    void caretMoved();

private:
    encoding::EncodedBlocks::TextRange textRange() const;

    std::unique_ptr<MemoryText> m_memory;
    TextHolder *m_holder;
    codepage::Format m_format;
    quint64 m_changeCount = 0;
    long m_firstChanged = -1; // the first position changed since the last changed(), -1 for none
    mutable encoding::EncodedBlocks m_encoded;
    Snapshots *m_snapshots = nullptr; // made when first asked for, a child
};

// A holder of the text in memory: the document before (or without) an editor.
class MemoryText : public TextHolder {
public:
    explicit MemoryText(TextDocument *document) : m_document(document) {}
    long textLength() const override { return long(m_text.size()); }
    const char *textRange(long position, long) const override { return m_text.constData() + position; }
    void loadText(const QByteArray &editorForm) override;
    void replaceText(long start, long end, const QByteArray &editorForm) override;
    void insertAtCaret(const QList<QByteArray> &pieces) override;
    void oneStep(const std::function<void()> &edits, int) override;
    long caretPosition() const override { return m_caret; }
    int lineCount() const override { return int(m_document->placeOf(textLength()).line); }
    int caretLine() const override { return int(m_document->placeOf(m_caret).line); }
    int caretColumn() const override { return int(m_document->placeOf(m_caret).column); }
    void showPosition(long position) override;
    void startNewHistory() override { m_edited = false; }
    bool hasEdits() const override { return m_edited; }

private:
    TextDocument *m_document;
    QByteArray m_text;
    long m_caret = 0;
    bool m_edited = false;
    int m_steps = 0;              // >0 while a step is under way; it reports its change once
    bool m_changePending = false; // changed in the step under way
    void changed();
};

} // namespace text
