// EncodedBlocks under an edit script: after every insertion and deletion the blocks' length and
// bytes are fromEditor() of the whole text, and the first change a watcher is told of is never
// after the real first difference.
//
// The input: one byte for the code page, then steps of five bytes (kind, position, length, count)
// each followed, for an insertion, by its piece: `length` bytes of document, read into the editor's
// form and inserted `count` times over, so that a small input still makes texts of many blocks.
#include "FuzzSupport.h"
#include "encoding/EncodedBlocks.h"

#include <algorithm>
#include <cstdint>

namespace {

// Past twice Target a block is cut: texts up to three Targets long have several blocks.
constexpr qsizetype MaxText = 3 * encoding::EncodedBlocks::Target;

// The start of the character at or after pos in the editor's UTF-8.
long charStart(const QByteArray &text, long pos)
{
    pos = std::min(pos, long(text.size()));
    while (pos < text.size() && (uchar(text.at(pos)) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const codepage::Encoding encoding = fuzz::Encodings[data[0] % 4];
    QByteArray text;
    encoding::EncodedBlocks blocks;
    blocks.setEncoding(encoding);
    const int watcher = blocks.watch();
    const encoding::EncodedBlocks::TextRange range = [&](long position, long length) {
        FUZZ_CHECK(position >= 0 && length >= 0 && position + length <= text.size());
        return text.constData() + position;
    };
    QByteArray before;
    size_t at = 1;
    for (int step = 0; at + 5 <= size && step < 24; ++step) {
        const uint8_t kind = data[at];
        const long scale = long(text.size()) + 1;
        const long position = charStart(text, long((data[at + 1] << 8 | data[at + 2]) * scale / 65536));
        const size_t length = data[at + 3];
        const int count = 1 + (data[at + 4] & 0x7F) * ((data[at + 4] & 0x80) ? 16 : 1);
        at += 5;
        if (kind & 1) {
            const size_t n = std::min(length, size - at);
            const QByteArray piece =
                codepage::toEditor(encoding, QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(n)));
            at += n;
            if (text.size() > MaxText)
                continue;
            // A few blocks of Target are enough; more only makes each step slower.
            const QByteArray inserted = piece.repeated(std::min<qsizetype>(count, MaxText / (piece.size() + 1)));
            blocks.inserted(position, long(inserted.size()));
            text.insert(position, inserted);
        } else {
            const long span = long(length) * count * ((kind & 2) ? 256 : 1);
            const long to = charStart(text, position + span);
            blocks.deleted(position, to - position);
            text.remove(position, to - position);
        }
        const QByteArray full = codepage::fromEditor(encoding, text.constData(), text.size());
        FUZZ_CHECK(blocks.encodedLength(range, long(text.size())) == full.size());
        const qsizetype claimed = blocks.takeFirstChange(watcher);
        FUZZ_CHECK(blocks.bytes(range, long(text.size())) == full);
        qsizetype real = 0;
        while (real < before.size() && real < full.size() && before[real] == full[real])
            ++real;
        if (before != full)
            FUZZ_CHECK(claimed <= real);
        before = full;
    }
    return 0;
}
