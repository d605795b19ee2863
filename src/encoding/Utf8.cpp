// The UTF-8 code page of a document, and the editor's UTF-8 as Unicode text. See CodePage.h for
// the editor's form of the text.
#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace codepage {

using namespace internal;

namespace {

// Walks the editor's UTF-8 for the document's UTF-8: everything is copied but the characters
// of zero and stray bytes, which give their byte. out(p, n) copies, out.byte(b) writes one.
template <class Out> void walkEditor(const uint8_t *p, const uint8_t *const end, Out &out)
{
    while (p < end) {
        const void *hit = std::memchr(p, 0xF4, size_t(end - p));
        const uint8_t *q = hit ? static_cast<const uint8_t *>(hit) : end;
        out.copy(p, q - p);
        p = q;
        if (p == end)
            break;
        const int b = end - p >= 4 ? strayAt(p) : -1;
        if (b >= 0) {
            out.byte(uint8_t(b));
            p += 4;
        } else {
            out.copy(p, 1);
            ++p;
        }
    }
}

struct ByteWriter {
    uint8_t *o;
    void copy(const uint8_t *p, qsizetype n)
    {
        std::memcpy(o, p, size_t(n));
        o += n;
    }
    void byte(uint8_t b) { *o++ = b; }
};

struct ByteCounter {
    qsizetype n = 0;
    void copy(const uint8_t *, qsizetype k) { n += k; }
    void byte(uint8_t) { ++n; }
};

} // namespace

QByteArray utf8ToEditor(const char *utf8, qsizetype n)
{
    if (n <= 0)
        return QByteArray();
    const uint8_t *p = bytes(utf8);
    const uint8_t *const end = p + n;
    // A byte becomes at most four (a stray byte's character).
    QByteArray out(4 * n, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    uint8_t *o = base;
    while (p < end) {
        const qsizetype ascii = asciiRun(p, end);
        for (qsizetype i = 0; i < ascii; ++i) { // a zero byte is the editor's zero character
            if (p[i] == 0)
                o = putStray(o, 0);
            else
                *o++ = p[i];
        }
        p += ascii;
        if (p == end)
            break;
        uint32_t cp = 0;
        const int k = sequence(p, end, cp);
        if (k == 0) {
            o = putStray(o, *p++);
        } else if (heldAsStrayBytes(cp)) {
            // What the editor cannot hold as a character is held as its bytes.
            for (int i = 0; i < k; ++i)
                o = putStray(o, *p++);
        } else {
            std::memcpy(o, p, size_t(k));
            o += k;
            p += k;
        }
    }
    out.truncate(o - base);
    out.squeeze();
    return out;
}

QByteArray editorToUtf8(const char *utf8, qsizetype n)
{
    if (n <= 0)
        return QByteArray();
    QByteArray out(n, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    ByteWriter w{base};
    walkEditor(bytes(utf8), bytes(utf8) + n, w);
    out.truncate(w.o - base);
    return out;
}

qsizetype utf8Length(const char *utf8, qsizetype n)
{
    if (n <= 0)
        return 0;
    ByteCounter c;
    walkEditor(bytes(utf8), bytes(utf8) + n, c);
    return c.n;
}

QString utf8Text(const char *utf8, qsizetype n)
{
    // QString::fromUtf8 would drop a byte-order mark at the start: the editor holds it as a
    // character of the text.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8, n));
}

QString toText(const char *utf8, qsizetype n)
{
    // One pass: the text only shrinks (a stray byte's surrogate pair becomes one unit), so it is
    // rewritten in place behind the reading position.
    QString text = utf8Text(utf8, n);
    if (!text.contains(QChar(0xDBFF))) // high surrogate of U+10FC00 .. U+10FFFF
        return text;
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *const end = begin + text.size();
    char16_t *out = begin;
    for (const char16_t *p = begin; p < end; ++p) {
        if (*p == 0xDBFF && p + 1 < end) {
            const char16_t low = p[1];
            if (low == 0xDE00) { // StrayBase: a zero byte
                *out++ = 0;
                ++p;
                continue;
            }
            if (low >= 0xDE80 && low <= 0xDEFF) { // a stray byte
                *out++ = u'\uFFFD';
                ++p;
                continue;
            }
        }
        *out++ = *p;
    }
    text.truncate(out - begin);
    return text;
}

namespace internal {

StrayCount utf8StrayBytes(const char *utf8, qsizetype n)
{
    StrayCount found;
    const uint8_t *const begin = bytes(utf8);
    const uint8_t *const end = begin + qMax<qsizetype>(n, 0);
    for (const uint8_t *p = begin; p < end;) {
        p += asciiRun(p, end);
        if (p == end)
            break;
        uint32_t cp = 0;
        const int k = sequence(p, end, cp);
        if (k == 0 || heldAsStrayBytes(cp)) {
            if (found.count == 0)
                found.first = p - begin;
            found.count += qMax(k, 1);
        }
        p += qMax(k, 1);
    }
    return found;
}

} // namespace internal

} // namespace codepage
