#include "encoding/EncodedBlocks.h"

#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"

#include <algorithm>
#include <utility>

namespace encoding {

void EncodedBlocks::markDirty(std::size_t index)
{
    Block &b = m_blocks[index];
    if (!b.dirty) {
        m_clean -= b.bytes.size();
        b.dirty = true;
    }
}

void EncodedBlocks::noteChangeAt(std::size_t index)
{
    markDirty(index);
    // The bytes before this block are as they were (those of a dirty block before it were
    // noted when it became dirty).
    qsizetype offset = 0;
    for (std::size_t k = 0; k < index; ++k)
        offset += m_blocks[k].bytes.size();
    for (qsizetype &first : m_firstChange)
        first = std::min(first, offset);
}

void EncodedBlocks::setEncoding(codepage::Encoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    for (std::size_t k = 0; k < m_blocks.size(); ++k)
        markDirty(k);
    std::fill(m_firstChange.begin(), m_firstChange.end(), 0);
}

int EncodedBlocks::watch()
{
    m_firstChange.push_back(0);
    return int(m_firstChange.size() - 1);
}

qsizetype EncodedBlocks::takeFirstChange(int watcher)
{
    return std::exchange(m_firstChange[std::size_t(watcher)], NoChange);
}

void EncodedBlocks::inserted(long position, long length)
{
    if (length <= 0)
        return;
    if (m_blocks.empty())
        m_blocks.push_back(Block{0, 0, {}, true});
    // The block the position falls in; an insertion at a boundary goes to the front of the
    // block that starts there, so every block still starts at a character.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), position,
                               [](long pos, const Block &b) { return pos < b.start; });
    const std::size_t index = it == m_blocks.begin() ? 0 : std::size_t(it - m_blocks.begin() - 1);
    noteChangeAt(index);
    m_blocks[index].length += length;
    for (std::size_t k = index + 1; k < m_blocks.size(); ++k)
        m_blocks[k].start += length;
    m_length += length;
}

void EncodedBlocks::deleted(long position, long length)
{
    if (length <= 0 || m_blocks.empty())
        return;
    const long end = position + length;
    std::size_t first = m_blocks.size();
    for (std::size_t k = 0; k < m_blocks.size(); ++k) {
        Block &b = m_blocks[k];
        const long overlap = std::min(end, b.start + b.length) - std::max(position, b.start);
        if (overlap <= 0)
            continue;
        if (first == m_blocks.size()) {
            first = k;
            noteChangeAt(k);
        } else {
            markDirty(k);
        }
        b.length -= overlap;
    }
    if (first == m_blocks.size())
        return;
    // Starts follow the lengths again; emptied blocks go.
    long start = m_blocks[first].start;
    for (std::size_t k = first; k < m_blocks.size(); ++k) {
        m_blocks[k].start = start;
        start += m_blocks[k].length;
    }
    m_blocks.erase(
        std::remove_if(m_blocks.begin() + long(first), m_blocks.end(), [](const Block &b) { return b.length == 0; }),
        m_blocks.end());
    m_length -= length;
}

void EncodedBlocks::bring(const TextRange &text, long n)
{
    if (m_length != n || (m_blocks.empty() && n > 0)) {
        // Out of step with the text (a change that was not reported): start again.
        m_blocks.assign(1, Block{0, n, {}, true});
        m_length = n;
        m_clean = 0;
        std::fill(m_firstChange.begin(), m_firstChange.end(), 0);
    }
    std::vector<Block> out;
    out.reserve(m_blocks.size() + 4);
    for (std::size_t k = 0; k < m_blocks.size(); ++k) {
        Block b = std::move(m_blocks[k]);
        if (!b.dirty) {
            out.push_back(std::move(b));
            continue;
        }
        // A small dirty block takes in its clean neighbour after it, so pieces do not pile up.
        while (b.length < Target / 4 && k + 1 < m_blocks.size()) {
            Block &next = m_blocks[++k];
            if (!next.dirty)
                m_clean -= next.bytes.size();
            b.length += next.length;
        }
        // A big one is cut at characters into pieces of about Target.
        const long end = b.start + b.length;
        const char *range = text(b.start, b.length) - b.start;
        long from = b.start;
        while (from < end) {
            long to = end - from > 2 * Target ? from + Target : end;
            while (to < end && codepage::internal::isContinuation(uint8_t(range[to])))
                ++to;
            Block piece{from, to - from, codepage::fromEditor(m_encoding, range + from, to - from), false};
            piece.bytes.squeeze(); // the conversion allows for twice the bytes; a page holds many blocks
            m_clean += piece.bytes.size();
            out.push_back(std::move(piece));
            from = to;
        }
    }
    m_blocks = std::move(out);
}

qsizetype EncodedBlocks::encodedLength(const TextRange &text, long n)
{
    bring(text, n);
    return m_clean;
}

QByteArray EncodedBlocks::bytes(const TextRange &text, long n)
{
    return pieces(text, n).join();
}

QList<QByteArray> EncodedBlocks::pieces(const TextRange &text, long n)
{
    bring(text, n);
    QList<QByteArray> all;
    all.reserve(qsizetype(m_blocks.size()));
    for (const Block &b : m_blocks)
        all.append(b.bytes);
    return all;
}

} // namespace encoding
