// The UTF-16 code pages of a document (little- and big-endian). See CodePage.h for the editor's
// form of the text.
//
// Every character is held as itself, the byte-order mark as the character U+FEFF at the start. What
// is not a character is held as its bytes, each the stray byte's character StrayBase + b (any
// byte, 0x00-0xFF, can be stray here): an unpaired surrogate (its two bytes), a last byte without
// its partner, and the code units of what the editor cannot hold (the stray range, the
// non-characters). A zero code unit is two zero bytes. Writing the editor's text back writes each
// character's code units and each stray byte's byte, so bytes -> editor -> bytes is the identity.
#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"

#include <cstdint>
#include <cstring>

namespace codepage {

using namespace internal;

namespace {

inline uint32_t unitAt(const uint8_t *p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

inline bool isHighSurrogate(uint32_t u)
{
    return (u & 0xFC00) == 0xD800;
}

inline bool isLowSurrogate(uint32_t u)
{
    return (u & 0xFC00) == 0xDC00;
}

// Walks UTF-16 bytes: characters to out.character(cp), zero code units to out.zero(), and the
// bytes at p held as stray bytes (k of them) to out.stray(p, k).
template <class Out> void walkUtf16(const uint8_t *p, const uint8_t *const end, bool bigEndian, Out &out)
{
    while (end - p >= 2) {
        const uint32_t u = unitAt(p, bigEndian);
        if (u == 0) {
            out.zero();
            p += 2;
            continue;
        }
        uint32_t cp = u;
        int length = 2;
        if (isHighSurrogate(u) && end - p >= 4 && isLowSurrogate(unitAt(p + 2, bigEndian))) {
            cp = 0x10000 + ((u - 0xD800) << 10) + (unitAt(p + 2, bigEndian) - 0xDC00);
            length = 4;
        } else if ((u & 0xF800) == 0xD800) {
            out.stray(p, 2); // an unpaired surrogate
            p += 2;
            continue;
        }
        if (heldAsStrayBytesUtf16(cp))
            out.stray(p, length);
        else
            out.character(cp);
        p += length;
    }
    if (p < end)
        out.stray(p, 1); // a last byte without its partner
}

struct EditorWriter {
    uint8_t *o;
    void character(uint32_t cp) { o = putUtf8(o, cp); }
    void zero()
    {
        o = putStray(o, 0);
        o = putStray(o, 0);
    }
    void stray(const uint8_t *p, int k)
    {
        for (int i = 0; i < k; ++i)
            o = putStray(o, p[i]);
    }
};

struct StrayCounter {
    const uint8_t *begin;
    StrayCount found;
    void character(uint32_t) {}
    void zero() {}
    void stray(const uint8_t *p, int k)
    {
        if (found.count == 0)
            found.first = p - begin;
        found.count += k;
    }
};

// Sinks for walkUtf8 over the editor's text. A stray byte's character writes its byte, whatever
// the byte (a bytes 0x01-0x7F stray character comes as a supplementary code point); every other
// character its code units.
struct Utf16Writer {
    uint8_t *o;
    bool bigEndian;
    void unit(uint32_t u)
    {
        if (bigEndian) {
            o[0] = uint8_t(u >> 8);
            o[1] = uint8_t(u);
        } else {
            o[0] = uint8_t(u);
            o[1] = uint8_t(u >> 8);
        }
        o += 2;
    }
    void ascii8(const uint8_t *p) { ascii(p, 8); }
    void ascii(const uint8_t *p, int k)
    {
        for (int i = 0; i < k; ++i)
            unit(p[i]);
    }
    void ascii1(uint32_t b) { unit(b); }
    void raw(uint32_t b) { *o++ = uint8_t(b); }
    void bmp(uint32_t cp) { unit(cp); }
    void supplementary(uint32_t cp)
    {
        if (isUtf16StrayCodePoint(cp)) {
            raw(cp & 0xFF);
            return;
        }
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    }
};

struct Utf16Counter {
    qsizetype n = 0;
    void ascii8(const uint8_t *) { n += 16; }
    void ascii(const uint8_t *, int k) { n += 2 * k; }
    void ascii1(uint32_t) { n += 2; }
    void raw(uint32_t) { ++n; }
    void bmp(uint32_t) { n += 2; }
    void supplementary(uint32_t cp) { n += isUtf16StrayCodePoint(cp) ? 1 : 4; }
};

} // namespace

QByteArray utf16ToEditor(const char *utf16, qsizetype n, bool bigEndian)
{
    if (n <= 0)
        return QByteArray();
    // Two bytes give at most eight (a zero unit, two stray bytes); a last byte gives four.
    QByteArray out(4 * n + 4, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    EditorWriter w{base};
    walkUtf16(bytes(utf16), bytes(utf16) + n, bigEndian, w);
    out.truncate(w.o - base);
    out.squeeze();
    return out;
}

QByteArray editorToUtf16(const char *utf8, qsizetype n, bool bigEndian)
{
    if (n <= 0)
        return QByteArray();
    // A byte gives at most two (an ASCII character's code unit).
    QByteArray out(2 * n, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    Utf16Writer w{base, bigEndian};
    walkUtf8(bytes(utf8), bytes(utf8) + n, w);
    out.truncate(w.o - base);
    return out;
}

qsizetype utf16Length(const char *utf8, qsizetype n)
{
    if (n <= 0)
        return 0;
    Utf16Counter c;
    walkUtf8(bytes(utf8), bytes(utf8) + n, c);
    return c.n;
}

namespace internal {

StrayCount utf16StrayBytes(const char *utf16, qsizetype n, bool bigEndian)
{
    StrayCounter c{bytes(utf16), {}};
    if (n > 0)
        walkUtf16(bytes(utf16), bytes(utf16) + n, bigEndian, c);
    return c.found;
}

} // namespace internal

} // namespace codepage
