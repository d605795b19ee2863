#pragma once
// The document's bytes in its code page kept per block of the editor's text, so that a change
// costs what it touches: a keystroke re-encodes the one block it falls in, not the whole page.
// Blocks always start at a character, so each block converts on its own exactly as inside the
// whole text, and the concatenation of the blocks' bytes is exactly codepage::fromEditor() of
// the text.
#include "encoding/CodePage.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <limits>
#include <vector>

namespace encoding {

class EncodedBlocks {
public:
    // Blocks are cut at about this many bytes of the editor's text.
    static constexpr long Target = 64 * 1024;

    // The text changed: length bytes inserted at, or deleted from, position (editor offsets).
    // Called before or after the change; only positions are moved here.
    void inserted(long position, long length);
    void deleted(long position, long length);

    // The editor's text as the blocks read it: length bytes from position, contiguous, valid
    // until the next call. Reading a range never makes the editor move more than that range
    // (a pointer to the whole text would move its gap across the whole document).
    using TextRange = std::function<const char *(long position, long length)>;

    // The code page the bytes are in (GB18030 at first); a change re-encodes every block.
    codepage::Encoding encoding() const { return m_encoding; }
    void setEncoding(codepage::Encoding encoding);

    // The length and bytes of the editor's text (n bytes long) in the code page.
    qsizetype encodedLength(const TextRange &text, long n);
    QByteArray bytes(const TextRange &text, long n);
    // The same bytes as the blocks hold them, in order: shared, not copied.
    QList<QByteArray> pieces(const TextRange &text, long n);
    // A reader of the bytes that wants to know what changed between its readings: watch() gives
    // it a number; takeFirstChange(number) tells the offset in the bytes from which the bytes may
    // differ from those at its last call (0 at the first), or NoChange.
    static constexpr qsizetype NoChange = std::numeric_limits<qsizetype>::max();
    int watch();
    qsizetype takeFirstChange(int watcher);

private:
    struct Block {
        long start = 0;
        long length = 0;
        QByteArray bytes;
        bool dirty = true;
    };
    void bring(const TextRange &text, long n); // every block clean, lengths checked against n
    void markDirty(std::size_t index);
    void noteChangeAt(std::size_t index); // marks it, and where the bytes begin to change

    std::vector<Block> m_blocks;
    long m_length = 0;     // editor bytes covered
    qsizetype m_clean = 0; // encoded bytes of the clean blocks
    codepage::Encoding m_encoding = codepage::Encoding::Gb18030;
    std::vector<qsizetype> m_firstChange; // per watcher
};

} // namespace encoding
