// The UTF-8 code page of a document, the editor's UTF-8 as Unicode text, and what works on
// either code page: detection and the functions that take the encoding. See CodePage.h for the
// editor's form of the text.
#include "encoding/CodePage.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace codepage {

namespace {

constexpr uint32_t kStrayBase = StrayBase;

constexpr bool heldAsStrayBytes(uint32_t cp)
{
    return cp == kStrayBase || (cp >= kStrayBase + 0x80 && cp <= kStrayBase + 0xFF) || (cp & 0xFFFE) == 0xFFFE;
}

inline const uint8_t *bytes(const char *s)
{
    return reinterpret_cast<const uint8_t *>(s);
}

inline bool isContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (strict: no overlong form, no surrogate, nothing
// above U+10FFFF), its code point in cp; 0 when none starts there.
inline int sequence(const uint8_t *p, const uint8_t *end, uint32_t &cp)
{
    const uint32_t c = p[0];
    const qsizetype left = end - p;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        cp = (c & 0x1F) << 6 | (p[1] & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        cp = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        return cp >= 0x800 && (cp & 0xF800) != 0xD800 ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        cp = (c & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
        return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// Number of ASCII bytes at p (before the first byte with its high bit set), at most end - p.
inline qsizetype asciiRun(const uint8_t *p, const uint8_t *end)
{
    const uint8_t *q = p;
    while (end - q >= 8) {
        uint64_t w;
        std::memcpy(&w, q, 8);
        if (w & 0x8080808080808080ull)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80)
        ++q;
    return q - p;
}

inline uint8_t *putStray(uint8_t *o, uint32_t b)
{
    const uint32_t cp = kStrayBase | b; // U+10FE00 .. U+10FEFF: F4 8F B8..BB xx
    *o++ = 0xF4;
    *o++ = 0x8F;
    *o++ = uint8_t(0x80 | (cp >> 6 & 0x3F));
    *o++ = uint8_t(0x80 | (cp & 0x3F));
    return o;
}

// At p (4 readable bytes, p[0] == 0xF4): the byte a zero or stray byte's character stands
// for, or -1 when it is another character.
inline int strayAt(const uint8_t *p)
{
    if (p[1] != 0x8F)
        return -1;
    if (p[2] == 0xB8 && p[3] == 0x80)
        return 0;
    if ((p[2] == 0xBA || p[2] == 0xBB) && isContinuation(p[3]))
        return int(((p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu)) & 0xFF);
    return -1;
}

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

QString encodingName(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
}

Encoding detectEncoding(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    const uint8_t *p = bytes(data.constData());
    const uint8_t *const end = p + data.size();
    bool nonAscii = false;
    while (p < end) {
        p += asciiRun(p, end);
        if (p == end)
            break;
        uint32_t cp = 0;
        const int k = sequence(p, end, cp);
        if (k == 0)
            return Encoding::Gb18030;
        nonAscii = true;
        p += k;
    }
    return nonAscii ? Encoding::Utf8 : Encoding::Gb18030;
}

QByteArray toEditor(Encoding encoding, const QByteArray &document)
{
    return encoding == Encoding::Utf8 ? utf8ToEditor(document.constData(), document.size()) : toEditor(document);
}

QByteArray fromEditor(Encoding encoding, const char *utf8, qsizetype n)
{
    return encoding == Encoding::Utf8 ? editorToUtf8(utf8, n) : toGb(utf8, n);
}

qsizetype encodedLength(Encoding encoding, const char *utf8, qsizetype n)
{
    return encoding == Encoding::Utf8 ? utf8Length(utf8, n) : gbLength(utf8, n);
}

} // namespace codepage
