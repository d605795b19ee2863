/*
 * Keeps the encoded bytes, format and change count of a document in step with a text that lives in
 * a holder. A holder announces textInserted or textDeleted before it alters its text, which feeds
 * the change count, the encoded blocks and the snapshots, and then calls textChanged, which emits
 * changed(). Reads go the other way, through m_holder->textRange(). MemoryText, at the end, is the
 * holder used until another is set; inside a step it holds textChanged back until the outermost
 * step ends.
 */
#include "text/TextDocument.h"

#include "text/ChangeSet.h"
#include "text/Snapshot.h"

#include <algorithm>
#include <utility>

namespace text {

TextDocument::TextDocument(QObject *parent)
    : QObject(parent), m_memory(std::make_unique<MemoryText>(this)), m_holder(m_memory.get())
{
}

TextDocument::~TextDocument() = default;

void TextDocument::setHolder(TextHolder *holder)
{
    // The blocks forget the old holder's text and read the new one's.
    textDeleted(0, m_holder->textLength());
    // The memory holder keeps its own text meanwhile, so nullptr brings back what it last held,
    // not the text of the holder being left.
    m_holder = holder ? holder : m_memory.get();
    textInserted(0, m_holder->textLength());
}

namespace {
// Declarations are looked for in this much of the text's start: the prescan's 1024 bytes of the
// document are at most 4096 of the editor's form (a stray byte's character is four), and a tag
// begun there is read to its end.
constexpr long DeclarationsWithin = 8192;
} // namespace

// A replacement told as a deletion and an insertion raises the count by two, so counts can only be
// compared for equality, not read as a number of edits.
void TextDocument::textInserted(long position, long length)
{
    ++m_changeCount;
    // The lowest position since the last textChanged() is kept: edits at 9000 and then at 40 leave
    // 40, which is enough to have the declarations read again.
    m_firstChanged = m_firstChanged < 0 ? position : std::min(m_firstChanged, position);
    m_encoded.inserted(position, length);
    if (m_snapshots)
        m_snapshots->changedFrom(position);
}

void TextDocument::textDeleted(long position, long length)
{
    ++m_changeCount;
    m_firstChanged = m_firstChanged < 0 ? position : std::min(m_firstChanged, position);
    m_encoded.deleted(position, length);
    if (m_snapshots)
        m_snapshots->changedFrom(position);
}

void TextDocument::textChanged()
{
    // What the page declares follows edits of its start.
    if (m_firstChanged >= 0 && m_firstChanged < DeclarationsWithin)
        refreshFormat();
    // Reset before the signal, so that an edit made by a slot of changed() records its own first
    // position instead of having it wiped afterwards.
    m_firstChanged = -1;
    emit changed();
}

encoding::EncodedBlocks::TextRange TextDocument::textRange() const
{
    // The holder is looked up at each call, so the function follows setHolder(); it captures this
    // and must not outlive the document.
    return [this](long position, long length) { return m_holder->textRange(position, length); };
}

QByteArray TextDocument::bytes() const
{
    return m_encoded.bytes(textRange(), m_holder->textLength());
}

QList<QByteArray> TextDocument::pieces() const
{
    return m_encoded.pieces(textRange(), m_holder->textLength());
}

qsizetype TextDocument::length() const
{
    return m_encoded.encodedLength(textRange(), m_holder->textLength());
}

QByteArray TextDocument::editorForm() const
{
    const long n = m_holder->textLength();
    // A deep copy, since the holder's pointer is good only until its next textRange().
    return QByteArray(m_holder->textRange(0, n), n);
}

// Scans from the start of the text, so the cost grows with the position. Positions outside the
// text are clamped to its ends.
TextDocument::Place TextDocument::placeOf(long position) const
{
    const long n = m_holder->textLength();
    position = std::clamp(position, 0L, n);
    // One past the position, to see whether a CR there is followed by LF.
    const long seen = std::min(position + 1, n);
    const char *text = m_holder->textRange(0, seen);
    Place place;
    long lineStart = 0;
    for (long i = 0; i < position; ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= seen || text[i + 1] != '\n'))) {
            ++place.line;
            lineStart = i + 1;
        }
    }
    // UTF-8 continuation bytes (10xxxxxx) are passed over, so a character of three bytes adds one
    // column.
    for (long i = lineStart; i < position; ++i)
        if ((uchar(text[i]) & 0xC0) != 0x80)
            ++place.column;
    return place;
}

TextDocument::Strays TextDocument::strayBytes() const
{
    const long n = m_holder->textLength();
    const codepage::StrayCount found = codepage::editorStrayBytes(m_format.encoding, m_holder->textRange(0, n), n);
    return {found.count, long(found.first)};
}

QByteArray TextDocument::editorBytes(const QString &text) const
{
    return codepage::fromText(text, m_format.encoding);
}

void TextDocument::load(const QByteArray &bytes, const codepage::Format &format)
{
    // The format goes in first: loadText() ends in textChanged(), whose refreshFormat() reads
    // m_format.encoding.
    m_format = format;
    m_encoded.setEncoding(format.encoding);
    m_holder->loadText(codepage::toEditor(format.encoding, bytes));
}

codepage::Format TextDocument::formatIn(const QByteArray &bytes, codepage::Encoding encoding)
{
    codepage::Format format = codepage::detectFormat(bytes);
    if (format.encoding == encoding)
        return format;
    // The detected facts belong to another encoding, so those set here are replaced and the stray
    // bytes counted again.
    format.encoding = encoding;
    format.bom = false;
    format.chosenOverUtf8 = false;
    const codepage::StrayCount stray = codepage::countStrayBytes(encoding, bytes.constData(), bytes.size());
    format.strayBytes = stray.count;
    format.firstStray = stray.first;
    return format;
}

void TextDocument::setEncoding(codepage::Encoding encoding)
{
    if (encoding == m_format.encoding)
        return;
    m_format.encoding = encoding;
    m_format.chosenOverUtf8 = false;
    m_encoded.setEncoding(encoding);
    // The text stays the same but its bytes do not, so the count moves and a snapshot of the old
    // count is no longer the current one. The snapshots are not told of a changed position, as no
    // text moved.
    ++m_changeCount;
    refreshFormat();
    emit changed();
}

namespace {
// An encoding change as an undo mark: both encodings and a tag that no other mark carries.
constexpr int EncodingMark = 0x7E000000;
int encodingMark(codepage::Encoding from, codepage::Encoding to)
{
    // The old encoding sits in bits 8 to 15 and the new one in bits 0 to 7: from 1 to 2 gives
    // 0x7E000102, which undoMark() turns into 1 on undo and 2 on redo. Each value must fit in a
    // byte.
    return EncodingMark | int(from) << 8 | int(to);
}
} // namespace

void TextDocument::changeEncoding(codepage::Encoding encoding, const ChangeSet &changes)
{
    // Taken before the step, because setEncoding() overwrites the old encoding.
    const int mark = encodingMark(m_format.encoding, encoding);
    m_holder->oneStep(
        [&] {
            setEncoding(encoding);
            changes.replaceIn(*m_holder);
        },
        mark);
}

void TextDocument::undoMark(int mark, bool undone)
{
    if ((mark & 0x7F000000) != EncodingMark)
        return;
    setEncoding(codepage::Encoding(undone ? (mark >> 8) & 0xFF : mark & 0xFF));
}

QList<codepage::Declaration> TextDocument::declarationsIn(codepage::Encoding encoding) const
{
    const long n = std::min(m_holder->textLength(), DeclarationsWithin);
    return codepage::findEditorDeclarations(encoding, m_holder->textRange(0, n), n);
}

void TextDocument::refreshFormat()
{
    m_format.declarations = declarationsIn(m_format.encoding);
    // A byte-order mark is the character U+FEFF at the start, in the encodings that have one.
    const long n = std::min(m_holder->textLength(), 3L);
    // A text shorter than three bytes differs in length from the mark and so compares unequal.
    m_format.bom = m_format.encoding != codepage::Encoding::Gb18030 &&
                   QByteArrayView(m_holder->textRange(0, n), n) == QByteArrayView("\xEF\xBB\xBF");
}

// ---- MemoryText ----------------------------------------------------------------------------------

void MemoryText::loadText(const QByteArray &editorForm)
{
    m_document->textDeleted(0, long(m_text.size()));
    m_document->textInserted(0, long(editorForm.size()));
    m_text = editorForm;
    m_caret = 0;
    m_edited = false;
    m_document->textChanged();
}

void MemoryText::replaceText(long start, long end, const QByteArray &editorForm)
{
    // Both notices go out before m_text is touched, the deletion first, so the insertion's
    // position is valid in the text as it then stands.
    if (end > start)
        m_document->textDeleted(start, end - start);
    if (!editorForm.isEmpty())
        m_document->textInserted(start, long(editorForm.size()));
    m_text.replace(start, end - start, editorForm);
    // With [2, 5) replaced by one byte, a caret at 7 moves to 5, one at 5 lands behind the new
    // text at 3, and one at 3, inside the replaced part, falls back to 2.
    if (m_caret >= end)
        m_caret += long(editorForm.size()) - (end - start);
    else if (m_caret > start)
        m_caret = start;
    changed();
}

void MemoryText::insertAtCaret(const QList<QByteArray> &pieces)
{
    for (const QByteArray &piece : pieces) {
        // Told piece by piece, as each position depends on the piece before: "ab" and "c" at caret
        // 4 are announced at 4 and 6, and the caret ends at 7.
        m_document->textInserted(m_caret, long(piece.size()));
        m_text.insert(m_caret, piece);
        m_caret += long(piece.size());
    }
    changed();
}

void MemoryText::oneStep(const std::function<void()> &edits, int)
{
    ++m_steps;
    edits();
    // Steps may nest; only the outermost one reports, and only if something changed. The pending
    // flag is cleared before textChanged() runs, so an edit made in response is reported afresh.
    if (--m_steps == 0 && std::exchange(m_changePending, false))
        m_document->textChanged();
}

void MemoryText::changed()
{
    m_edited = true;
    if (m_steps > 0)
        m_changePending = true;
    else
        m_document->textChanged();
}

void MemoryText::showPosition(long position)
{
    m_caret = std::clamp(position, 0L, long(m_text.size()));
    m_document->caretWasMoved();
}

} // namespace text
