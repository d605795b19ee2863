#pragma once
// Pieces the code pages share, inline for the conversion loops: the rules for stray bytes, the one
// UTF-8 validator and walker, and the fast ASCII scan. Private to src/encoding.
#include "encoding/CodePage.h"
#include "encoding/Format.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace codepage::internal {

constexpr uint32_t kStrayBase = StrayBase;

// --- Stray bytes -------------------------------------------------------------------------------
// In a GB18030 or UTF-8 document only a zero byte and the bytes 0x80-0xFF can be stray (below 0x80
// every byte is ASCII): StrayBase stands for the zero byte, StrayBase + b for a byte b >= 0x80. In a
// UTF-16 document any byte can be stray (half a code unit), so there all 256 characters StrayBase +
// b stand for the byte b.

// The code points that stand for a zero byte or a stray byte in a GB18030 or UTF-8 document.
constexpr bool isStrayCodePoint(uint32_t cp)
{
    return cp == kStrayBase || (cp >= kStrayBase + 0x80 && cp <= kStrayBase + 0xFF);
}

// The same in a UTF-16 document.
constexpr bool isUtf16StrayCodePoint(uint32_t cp)
{
    return cp >= kStrayBase && cp <= kStrayBase + 0xFF;
}

// U+FFFE and U+FFFF of every plane: Scintilla treats them as separate invalid bytes (a caret could
// stand inside one, an edit cut it apart).
constexpr bool isNonCharacter(uint32_t cp)
{
    return (cp & 0xFFFE) == 0xFFFE;
}

// Code points the editor cannot hold as characters: those that stand for stray bytes, and the
// non-characters. A document's code for one of them is held as the stray bytes of that code.
constexpr bool heldAsStrayBytes(uint32_t cp)
{
    return isStrayCodePoint(cp) || isNonCharacter(cp);
}
constexpr bool heldAsStrayBytesUtf16(uint32_t cp)
{
    return isUtf16StrayCodePoint(cp) || isNonCharacter(cp);
}

inline const uint8_t *bytes(const char *s)
{
    return reinterpret_cast<const uint8_t *>(s);
}

inline bool isContinuation(uint32_t b)
{
    return (b & 0xC0) == 0x80;
}

inline uint8_t *putUtf8(uint8_t *o, uint32_t cp)
{
    if (cp < 0x80) {
        *o++ = uint8_t(cp);
    } else if (cp < 0x800) {
        *o++ = uint8_t(0xC0 | cp >> 6);
        *o++ = uint8_t(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = uint8_t(0xE0 | cp >> 12);
        *o++ = uint8_t(0x80 | (cp >> 6 & 0x3F));
        *o++ = uint8_t(0x80 | (cp & 0x3F));
    } else {
        *o++ = uint8_t(0xF0 | cp >> 18);
        *o++ = uint8_t(0x80 | (cp >> 12 & 0x3F));
        *o++ = uint8_t(0x80 | (cp >> 6 & 0x3F));
        *o++ = uint8_t(0x80 | (cp & 0x3F));
    }
    return o;
}

// The character of the stray byte b: U+10FE00 + b, F4 8F B8..BB xx.
inline uint8_t *putStray(uint8_t *o, uint32_t b)
{
    const uint32_t cp = kStrayBase | b;
    *o++ = 0xF4;
    *o++ = 0x8F;
    *o++ = uint8_t(0x80 | (cp >> 6 & 0x3F));
    *o++ = uint8_t(0x80 | (cp & 0x3F));
    return o;
}

// At p (4 readable bytes, p[0] == 0xF4) in the editor's text: the byte a stray byte's character
// stands for, or -1 when it is another character. AnyByte takes all 256 (UTF-16), otherwise the
// zero byte and 0x80-0xFF only.
template <bool AnyByte = false> inline int strayAt(const uint8_t *p)
{
    if (p[1] != 0x8F || !isContinuation(p[3]))
        return -1;
    if constexpr (AnyByte) {
        if (p[2] < 0xB8 || p[2] > 0xBB)
            return -1;
    } else {
        if (p[2] == 0xB8 && p[3] == 0x80)
            return 0;
        if (p[2] != 0xBA && p[2] != 0xBB)
            return -1;
    }
    return int((p[2] & 0x03u) << 6 | (p[3] & 0x3Fu));
}

// --- UTF-8 -------------------------------------------------------------------------------------

// The length of the valid UTF-8 sequence at p (strict: no overlong form, no surrogate, nothing
// above U+10FFFF), its code point in cp; 0 when none starts there.
inline int sequence(const uint8_t *p, const uint8_t *end, uint32_t &cp)
{
    const uint32_t c = p[0];
    const auto left = end - p;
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

// The fast form of sequence() for a three-byte sequence at p, which has 4 readable bytes.
inline bool threeByteSequence(const uint8_t *p, uint32_t &cp)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (std::endian::native == std::endian::little) {
        if ((w & 0xC0C0F0u) != 0x8080E0u)
            return false;
        cp = (w & 0x0F) << 12 | (w & 0x3F00) >> 2 | (w >> 16 & 0x3F);
    } else {
        if ((w & 0xF0C0C000u) != 0xE0808000u)
            return false;
        cp = (w >> 12 & 0xF000) | (w >> 10 & 0xFC0) | (w >> 8 & 0x3F);
    }
    return cp >= 0x800 && (cp & 0xF800) != 0xD800; // not overlong, not a surrogate
}

// --- ASCII runs --------------------------------------------------------------------------------

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t load8(const uint8_t *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Number of leading ASCII bytes in an 8-byte word that has at least one high bit set.
inline int asciiPrefix(uint64_t highBits)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(highBits) >> 3;
    else
        return std::countl_zero(highBits) >> 3;
}

// Zero bytes of w, exactly: the high bit of each byte that is 0.
inline uint64_t zeroBytes(uint64_t w)
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((w & low7) + low7) | w | low7);
}

// Number of ASCII bytes at p (before the first byte with its high bit set), at most end - p.
inline std::ptrdiff_t asciiRun(const uint8_t *p, const uint8_t *end)
{
    const uint8_t *q = p;
    while (end - q >= 8 && (load8(q) & kHighBits) == 0)
        q += 8;
    while (q < end && *q < 0x80)
        ++q;
    return q - p;
}

// Hands the ASCII at p to out.ascii8() in blocks of 8, or the ASCII start of a mixed block to
// out.ascii(); true when a whole block was taken. With StopAtZero a zero byte ends the ASCII.
template <bool StopAtZero = false, class Out>
inline bool takeAscii(const uint8_t *&p, const uint8_t *const end, Out &out)
{
    if (end - p < 8)
        return false;
    const uint64_t w = load8(p);
    uint64_t stop = w & kHighBits;
    if constexpr (StopAtZero)
        stop |= zeroBytes(w);
    if (stop == 0) {
        out.ascii8(p);
        p += 8;
        return true;
    }
    const int k = asciiPrefix(stop);
    out.ascii(p, k);
    p += k;
    return false;
}

// Walks the editor's UTF-8 (or any bytes); valid sequences go to out.bmp()/out.supplementary(), the
// character of a stray or zero byte (isStrayCodePoint) as its byte to out.raw(), and so does every
// byte that is not part of a valid sequence. out.ascii8(p) takes 8 ASCII bytes; out.ascii(p, k)
// takes k < 8 of them and may read all 8; out.ascii1(b) takes one.
template <class Out> inline void walkUtf8(const uint8_t *p, const uint8_t *const end, Out &out)
{
    while (p < end) {
        if (takeAscii(p, end, out))
            continue;
        const uint32_t c = *p;
        if (c < 0x80) {
            out.ascii1(c);
            ++p;
            continue;
        }
        // A run of three-byte sequences: Chinese text.
        const uint8_t *const runStart = p;
        uint32_t cp;
        while (end - p >= 4 && threeByteSequence(p, cp)) {
            out.bmp(cp);
            p += 3;
        }
        if (p != runStart)
            continue;
        const int k = sequence(p, end, cp);
        if (k == 0)
            out.raw(c);
        else if (k < 4)
            out.bmp(cp);
        else if (isStrayCodePoint(cp))
            out.raw(cp & 0xFF); // a stray or zero byte held as its own character
        else
            out.supplementary(cp);
        p += k == 0 ? 1 : k;
    }
}

// --- GB18030 (Gb18030.cpp) ---------------------------------------------------------------------

// The GB18030 code of a code point packed big-endian ("81 30 81 30" is 0x81308130; ASCII is
// itself); 0 when the tables could not be built.
uint32_t gbCode(uint32_t cp);
// Stray bytes of GB18030 bytes.
StrayCount gbStrayBytes(const char *gb, qsizetype n);
// Stray bytes of UTF-8 and UTF-16 bytes (Utf8.cpp, Utf16.cpp).
StrayCount utf8StrayBytes(const char *utf8, qsizetype n);
StrayCount utf16StrayBytes(const char *utf16, qsizetype n, bool bigEndian);

} // namespace codepage::internal
