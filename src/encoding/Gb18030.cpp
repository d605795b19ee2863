#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <iconv.h>

// GB18030 byte layout:
//   one byte   0x00-0x7F                         ASCII
//   two bytes  0x81-0xFE, 0x40-0x7E | 0x80-0xFE    23940 codes, every one assigned
//   four bytes 0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39, numbered linearly from 0x81308130:
//              0 .. 39419         the BMP code points that have no one/two-byte code (0x8431A439
//                                 is U+FFFF)
//              189000 .. 1237575  U+10000 .. U+10FFFF in order (0x90308130 .. 0xE3329A35)
//              anything else      unassigned
// 0x80 and 0xFF are never characters.
//
// Tables: the BMP part is taken from glibc's iconv ("GB18030") once, at first use, then corrected
// to the GB18030-2022 mapping (kMapping2022 below); the supplementary planes are arithmetic.
// Decoding tables are the exact inverse of the encoding table, so every character that decodes
// encodes back to the same bytes; a code that would not (none, once the table is complete) is
// treated as stray bytes instead.
//
// Why the round trip GB18030 -> editor -> GB18030 is the identity for any bytes: a stray byte
// X in 0x81-0xFE is only ever followed by 0x00-0x3F, 0x7F, 0xFF or the end of the data, because
// X followed by 0x40-0x7E or 0x80-0xFE is an assigned two-byte character. None of those
// followers is a UTF-8 continuation byte, so a raw X is invalid UTF-8 on its own and is copied
// back unchanged. Raw 0x80 can only follow ASCII, a complete character, or a raw 0x80/0xFF (none
// of which is waiting for a continuation byte), and 0xFF is never part of UTF-8. Decoded
// characters are never surrogates and are written in their shortest UTF-8 form. If the tables
// cannot be built completely, every function falls back to copying bytes unchanged.

namespace codepage {

using namespace internal;

namespace {

constexpr int kLeadCount = 0xFE - 0x81 + 1;     // 126
constexpr int kTwoByteCodes = kLeadCount * 190; // 23940
constexpr uint32_t kFourByteBmp = 39420;        // linear 0 .. 39419
constexpr uint32_t kSupplementaryBase = 189000; // linear number of 0x90308130 (U+10000)
// GB18030-2022 where it differs from GB18030-2000 or from some glibc versions. Pairs are
// bidirectional: {GB18030 bytes, BMP code point}.
//  - 2005: ḿ U+1E3F moved to 0xA8BC; its old four-byte code takes the PUA code point.
//  - 2022: ten vertical punctuation forms (U+FE10-FE19) and eight CJK components
//    (U+9FB4-9FBB) moved from their four-byte codes to the two-byte codes that held PUA code
//    points; the four-byte codes take those PUA code points in exchange.
//  - 0xFE51, 0xFE52, 0xFE53, 0xFE6C, 0xFE76, 0xFE91 stay on their PUA code points; the matching
//    supplementary ideographs keep their own four-byte codes.
// glibc before 2.38 maps those six two-byte codes to the supplementary ideographs (so the
// ideographs' own four-byte codes would not decode back to themselves, and the PUA code points
// would not encode), and the Debian 12 build has the 2022 two-byte changes without the
// exchanged four-byte codes; the table below settles all of these.
// Python's "gb18030" codec follows GB18030-2000 and so differs on the first two groups (19
// pairs, 38 code points); the tests state those exceptions and otherwise require agreement.
struct Pair {
    uint32_t gb;
    char16_t cp;
};
constexpr Pair kMapping2022[] = {
    {0xA8BC, 0x1E3F},     {0x8135F437, 0xE7C7},

    {0xA6D9, 0xFE10},     {0xA6DA, 0xFE12},     {0xA6DB, 0xFE11},     {0xA6DC, 0xFE13},     {0xA6DD, 0xFE14},
    {0xA6DE, 0xFE15},     {0xA6DF, 0xFE16},     {0xA6EC, 0xFE17},     {0xA6ED, 0xFE18},     {0xA6F3, 0xFE19},
    {0x84318236, 0xE78D}, {0x84318237, 0xE78F}, {0x84318238, 0xE78E}, {0x84318239, 0xE790}, {0x84318330, 0xE791},
    {0x84318331, 0xE792}, {0x84318332, 0xE793}, {0x84318333, 0xE794}, {0x84318334, 0xE795}, {0x84318335, 0xE796},

    {0xFE59, 0x9FB4},     {0xFE61, 0x9FB5},     {0xFE66, 0x9FB6},     {0xFE67, 0x9FB7},     {0xFE6D, 0x9FB8},
    {0xFE7E, 0x9FB9},     {0xFE90, 0x9FBA},     {0xFEA0, 0x9FBB},     {0x82359037, 0xE81E}, {0x82359038, 0xE826},
    {0x82359039, 0xE82B}, {0x82359130, 0xE82C}, {0x82359131, 0xE832}, {0x82359132, 0xE843}, {0x82359133, 0xE854},
    {0x82359134, 0xE864},

    {0xFE51, 0xE816},     {0xFE52, 0xE817},     {0xFE53, 0xE818},     {0xFE6C, 0xE831},     {0xFE76, 0xE83B},
    {0xFE91, 0xE855},
};

// About 660 KB, built once. Plain data: buildTables() starts from all zeros.
struct Tables {
    bool ok;
    // BMP code point -> GB18030 bytes packed big-endian (0x8140 is "81 40"), 0 = none.
    uint32_t enc[0x10000];
    // BMP code point -> its two-byte code as stored in memory (lead first); 0 when the code
    // point has a four-byte code.
    uint16_t enc2[0x10000];
    // BMP code point -> length of its GB18030 form.
    uint8_t length[0x10000];
    // Two-byte code -> code point, indexed by (lead & 0x7F) << 8 | trail; 0 = not a character
    // (this includes rows 0x80 and 0xFF and every trail byte outside 0x40-0x7E, 0x80-0xFE).
    uint16_t dec2[0x8000];
    // Same index -> the character's UTF-8 bytes in memory order, their count in byte 3.
    uint32_t dec2Utf8[0x8000];
    // Four-byte BMP code (linear number) -> code point; 0 = none.
    uint16_t dec4[kFourByteBmp];
};

constexpr uint32_t fourByteLinear(uint32_t b1, uint32_t b2, uint32_t b3, uint32_t b4)
{
    return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

constexpr uint32_t fourBytePacked(uint32_t linear)
{
    const uint32_t b4 = 0x30 + linear % 10;
    linear /= 10;
    const uint32_t b3 = 0x81 + linear % 126;
    linear /= 126;
    const uint32_t b2 = 0x30 + linear % 10;
    const uint32_t b1 = 0x81 + linear / 10;
    return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

bool isTwoByteCode(uint32_t gb)
{
    const uint32_t lead = gb >> 8, trail = gb & 0xFF;
    return gb <= 0xFFFF && lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

bool isFourByteBmpCode(uint32_t gb)
{
    const uint32_t b1 = gb >> 24, b2 = gb >> 16 & 0xFF, b3 = gb >> 8 & 0xFF, b4 = gb & 0xFF;
    return b1 >= 0x81 && b1 <= 0xFE && b2 >= 0x30 && b2 <= 0x39 && b3 >= 0x81 && b3 <= 0xFE && b4 >= 0x30 &&
           b4 <= 0x39 && fourByteLinear(b1, b2, b3, b4) < kFourByteBmp;
}

// Encodes every non-ASCII, non-surrogate BMP code point with iconv into t.enc (in bulk: one
// call per run of convertible code points).
bool encodeBmpWithIconv(Tables &t)
{
    // Code points are handed over as host-order 32-bit units.
    const char *utf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
    iconv_t cd = iconv_open("GB18030", utf32);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        qWarning("codepage: iconv cannot convert to GB18030 (%s); documents are kept as raw bytes",
                 std::strerror(errno));
        return false;
    }
    std::vector<uint32_t> cps;
    cps.reserve(0x10000);
    for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp < 0xD800 || cp > 0xDFFF)
            cps.push_back(cp);
    }
    std::vector<unsigned char> out(cps.size() * 4 + 16);
    char *in = reinterpret_cast<char *>(cps.data());
    size_t inLeft = cps.size() * 4;
    size_t index = 0;
    bool failed = false;
    while (inLeft > 0 && !failed) {
        char *o = reinterpret_cast<char *>(out.data());
        size_t oLeft = out.size();
        const char *inBefore = in;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        const int err = errno;
        const size_t done = size_t(in - inBefore) / 4;
        // Split the output: a GB18030 sequence's length follows from its first two bytes.
        const unsigned char *q = out.data();
        const unsigned char *qEnd = reinterpret_cast<unsigned char *>(o);
        for (size_t k = 0; k < done && q < qEnd; ++k) {
            uint32_t packed = q[0];
            int len = 1;
            if (q[0] >= 0x80 && qEnd - q >= 2)
                len = (q[1] >= 0x30 && q[1] <= 0x39) ? 4 : 2;
            if (len == 4 && qEnd - q < 4)
                break;
            for (int i = 1; i < len; ++i)
                packed = packed << 8 | q[i];
            const uint32_t cp = cps[index + k];
            if ((len == 2 && isTwoByteCode(packed)) || (len == 4 && isFourByteBmpCode(packed)))
                t.enc[cp] = packed;
            q += len;
        }
        index += done;
        if (r == static_cast<size_t>(-1)) {
            if (err == EILSEQ && inLeft >= 4) { // not convertible: leave it without a code
                in += 4;
                inLeft -= 4;
                ++index;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            } else if (err != E2BIG) {
                failed = true;
            }
        }
    }
    iconv_close(cd);
    return !failed;
}

void buildTables(Tables &t)
{
    std::memset(&t, 0, sizeof t);
    if (!encodeBmpWithIconv(t))
        return;
    for (const Pair &p : kMapping2022)
        t.enc[p.cp] = p.gb;

    // Invert. A code claimed by two code points decodes to the first one only.
    int twoByte = 0;
    uint32_t fourByte = 0;
    for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        const uint32_t gb = t.enc[cp];
        if (gb == 0)
            continue;
        if (gb <= 0xFFFF) {
            t.length[cp] = 2;
            const uint8_t code[2] = {uint8_t(gb >> 8), uint8_t(gb)};
            std::memcpy(&t.enc2[cp], code, 2);
            const uint32_t index = (gb >> 8 & 0x7F) << 8 | (gb & 0xFF);
            if (t.dec2[index] == 0) {
                t.dec2[index] = static_cast<uint16_t>(cp);
                uint8_t u[4] = {};
                u[3] = uint8_t(putUtf8(u, cp) - u);
                std::memcpy(&t.dec2Utf8[index], u, 4);
                ++twoByte;
            }
        } else {
            t.length[cp] = 4;
            uint16_t &slot = t.dec4[fourByteLinear(gb >> 24, gb >> 16 & 0xFF, gb >> 8 & 0xFF, gb & 0xFF)];
            if (slot == 0) {
                slot = static_cast<uint16_t>(cp);
                ++fourByte;
            }
        }
    }
    // The stray-byte argument above needs every two-byte code; a complete table also means
    // every BMP code point encodes.
    t.ok = twoByte == kTwoByteCodes && fourByte == kFourByteBmp;
    if (!t.ok)
        qWarning("codepage: incomplete GB18030 table from iconv (%d two-byte, %u four-byte codes); "
                 "documents are kept as raw bytes",
                 twoByte, fourByte);
}

const Tables &tables()
{
    static const Tables *const t = [] {
        auto *built = new Tables;
        buildTables(*built);
        return built;
    }();
    return *t;
}

// Walks GB18030 bytes; two-byte characters go to out.twoByte(index) (which declines a code
// that is not a character), four-byte ones to out.character(), stray bytes to out.stray(). The
// ASCII callbacks are as for walkUtf8.
template <class Out> inline void walkGb(const Tables &t, const uint8_t *p, const uint8_t *const end, Out &out)
{
    while (p < end) {
        if (takeAscii<true>(p, end, out))
            continue;
        const uint32_t c = *p;
        if (c < 0x80) {
            c == 0 ? out.zero() : out.ascii1(c);
            ++p;
            continue;
        }
        // A run of two-byte characters: Chinese text.
        const uint8_t *const runStart = p;
        while (end - p >= 2 && p[0] >= 0x80 && out.twoByte((p[0] & 0x7Fu) << 8 | p[1]))
            p += 2;
        if (p != runStart)
            continue;
        if (end - p >= 4 && c != 0x80 && c != 0xFF && p[1] >= 0x30 && p[1] <= 0x39 && p[2] >= 0x81 && p[2] <= 0xFE &&
            p[3] >= 0x30 && p[3] <= 0x39) {
            const uint32_t linear = fourByteLinear(c, p[1], p[2], p[3]);
            uint32_t cp = 0;
            if (linear < kFourByteBmp)
                cp = t.dec4[linear];
            else if (linear - kSupplementaryBase < 0x100000) // unsigned: also rejects below
                cp = 0x10000 + (linear - kSupplementaryBase);
            // Codes of what the editor cannot hold as a character are read as stray bytes, so
            // they too come back out unchanged.
            if (heldAsStrayBytes(cp))
                cp = 0;
            if (cp != 0) {
                out.character(cp);
                p += 4;
                continue;
            }
        }
        out.stray(c);
        ++p;
    }
}

inline uint8_t *putPacked(uint8_t *o, uint32_t gb)
{
    if (gb <= 0xFFFF) {
        o[0] = uint8_t(gb >> 8);
        o[1] = uint8_t(gb);
        return o + 2;
    }
    o[0] = uint8_t(gb >> 24);
    o[1] = uint8_t(gb >> 16);
    o[2] = uint8_t(gb >> 8);
    o[3] = uint8_t(gb);
    return o + 4;
}

inline uint32_t supplementaryPacked(uint32_t cp)
{
    return fourBytePacked(kSupplementaryBase + (cp - 0x10000));
}

// Output sinks. Byte writers may store up to 8 bytes past what they keep; callers allocate
// with that slack.
struct GbWriter {
    const Tables &t;
    uint8_t *o;
    void ascii8(const uint8_t *p) { std::memcpy(o, p, 8), o += 8; }
    void ascii(const uint8_t *p, int k) { std::memcpy(o, p, 8), o += k; }
    void ascii1(uint32_t b) { *o++ = uint8_t(b); }
    void raw(uint32_t b) { *o++ = uint8_t(b); }
    void bmp(uint32_t cp)
    {
        if (const uint16_t two = t.enc2[cp]) {
            std::memcpy(o, &two, 2);
            o += 2;
        } else {
            o = putPacked(o, t.enc[cp]);
        }
    }
    void supplementary(uint32_t cp) { o = putPacked(o, supplementaryPacked(cp)); }
};

struct GbCounter {
    const Tables &t;
    qsizetype n = 0;
    void ascii8(const uint8_t *) { n += 8; }
    void ascii(const uint8_t *, int k) { n += k; }
    void ascii1(uint32_t) { ++n; }
    void raw(uint32_t) { ++n; }
    void bmp(uint32_t cp) { n += t.length[cp]; }
    void supplementary(uint32_t) { n += 4; }
};

struct Utf8Writer {
    const Tables &t;
    uint8_t *o;
    void ascii8(const uint8_t *p) { std::memcpy(o, p, 8), o += 8; }
    void ascii(const uint8_t *p, int k) { std::memcpy(o, p, 8), o += k; }
    void ascii1(uint32_t b) { *o++ = uint8_t(b); }
    bool twoByte(uint32_t index)
    {
        const uint32_t u = t.dec2Utf8[index];
        if (u == 0)
            return false;
        std::memcpy(o, &u, 4);
        if constexpr (std::endian::native == std::endian::little)
            o += u >> 24;
        else
            o += u & 0xFF;
        return true;
    }
    void character(uint32_t cp) { o = putUtf8(o, cp); }
    void stray(uint32_t b) { o = putUtf8(o, kStrayBase | b); }
    void zero() { o = putUtf8(o, kStrayBase); }
};

// The length of what Utf8Writer writes.
struct Utf8Counter {
    const Tables &t;
    qsizetype n = 0;
    void ascii8(const uint8_t *) { n += 8; }
    void ascii(const uint8_t *, int k) { n += k; }
    void ascii1(uint32_t) { ++n; }
    bool twoByte(uint32_t index)
    {
        const uint32_t u = t.dec2Utf8[index];
        if (u == 0)
            return false;
        n += std::endian::native == std::endian::little ? u >> 24 : u & 0xFF;
        return true;
    }
    void character(uint32_t cp) { n += cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }
    void stray(uint32_t) { n += 4; }
    void zero() { n += 4; }
};

struct Utf16Writer {
    const Tables &t;
    char16_t *o;
    void ascii8(const uint8_t *p) { ascii(p, 8); }
    void ascii(const uint8_t *p, int k)
    {
        for (int i = 0; i < k; ++i)
            *o++ = p[i];
    }
    void ascii1(uint32_t b) { *o++ = char16_t(b); }
    bool twoByte(uint32_t index)
    {
        const uint16_t cp = t.dec2[index];
        if (cp == 0)
            return false;
        *o++ = cp;
        return true;
    }
    void character(uint32_t cp)
    {
        if (cp < 0x10000) {
            *o++ = char16_t(cp);
        } else {
            *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        }
    }
    void stray(uint32_t) { *o++ = u'\uFFFD'; }
    void zero() { *o++ = 0; }
};

// Counts the stray bytes walkGb finds and where the first one is.
struct StrayCounter {
    const Tables &t;
    qsizetype at = 0;
    StrayCount found;
    void ascii8(const uint8_t *) { at += 8; }
    void ascii(const uint8_t *, int k) { at += k; }
    void ascii1(uint32_t) { ++at; }
    bool twoByte(uint32_t index)
    {
        if (t.dec2[index] == 0)
            return false;
        at += 2;
        return true;
    }
    void character(uint32_t) { at += 4; }
    void stray(uint32_t)
    {
        if (found.count++ == 0)
            found.first = at;
        ++at;
    }
    void zero() { ++at; }
};

// Follows walkGb to the character that holds a given byte.
struct StartFinder {
    const Tables &t;
    qsizetype at;
    qsizetype target;
    qsizetype start = -1;
    void step(qsizetype k)
    {
        if (target >= at && target < at + k)
            start = at;
        at += k;
    }
    void asciiRun(qsizetype k)
    {
        if (target >= at && target < at + k)
            start = target;
        at += k;
    }
    void ascii8(const uint8_t *) { asciiRun(8); }
    void ascii(const uint8_t *, int k) { asciiRun(k); }
    void ascii1(uint32_t) { step(1); }
    bool twoByte(uint32_t index)
    {
        if (t.dec2[index] == 0)
            return false;
        step(2);
        return true;
    }
    void character(uint32_t) { step(4); }
    void stray(uint32_t) { step(1); }
    void zero() { step(1); }
};

} // namespace

QByteArray toEditor(const char *gb, qsizetype n)
{
    const Tables &t = tables();
    if (!t.ok || n <= 0)
        return QByteArray(gb, qMax<qsizetype>(n, 0));
    // Sized exactly first: a stray byte takes four bytes in the editor, so no bound from the
    // input's length alone is both safe and small.
    Utf8Counter c{t};
    walkGb(t, bytes(gb), bytes(gb) + n, c);
    QByteArray out(c.n + 8, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    Utf8Writer w{t, base};
    walkGb(t, bytes(gb), bytes(gb) + n, w);
    out.truncate(w.o - base);
    return out;
}

QByteArray toGb(const char *utf8, qsizetype n)
{
    const Tables &t = tables();
    if (!t.ok || n <= 0)
        return QByteArray(utf8, qMax<qsizetype>(n, 0));
    // Every input byte gives at most two output bytes (U+0080 is 2 UTF-8 bytes, 4 GB18030 bytes).
    QByteArray out(2 * n + 8, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    GbWriter w{t, base};
    walkUtf8(bytes(utf8), bytes(utf8) + n, w);
    out.truncate(w.o - base);
    return out;
}

qsizetype gbLength(const char *utf8, qsizetype n)
{
    const Tables &t = tables();
    if (!t.ok || n <= 0)
        return qMax<qsizetype>(n, 0);
    GbCounter c{t};
    walkUtf8(bytes(utf8), bytes(utf8) + n, c);
    return c.n;
}

QByteArray toGb(const QString &text)
{
    const Tables &t = tables();
    if (!t.ok)
        return text.toUtf8();
    QByteArray out(4 * text.size(), Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    uint8_t *o = base;
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    while (p < end) {
        const uint32_t u = *p++;
        if (u < 0x80) {
            *o++ = uint8_t(u);
        } else if ((u & 0xF800) != 0xD800) {
            o = putPacked(o, t.enc[u]);
        } else if (u < 0xDC00 && p < end && (*p & 0xFC00) == 0xDC00) {
            const uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00);
            o = putPacked(o, supplementaryPacked(cp));
        } else {
            o = putPacked(o, t.enc[0xFFFD]);
        }
    }
    out.truncate(o - base);
    return out;
}

QString decodeForDisplay(const QByteArray &gb)
{
    const Tables &t = tables();
    const qsizetype n = gb.size();
    // Each input byte gives at most one UTF-16 unit (a four-byte character gives two).
    QString out(n, Qt::Uninitialized);
    auto *base = reinterpret_cast<char16_t *>(out.data());
    Utf16Writer w{t, base};
    if (t.ok) {
        walkGb(t, bytes(gb.constData()), bytes(gb.constData()) + n, w);
    } else {
        for (const char c : gb)
            uchar(c) < 0x80 ? w.ascii1(uchar(c)) : w.stray(uchar(c));
    }
    out.truncate(w.o - base);
    return out;
}

qsizetype gbCharacterStart(const char *gb, qsizetype n, qsizetype from, qsizetype at)
{
    if (at <= from || at >= n)
        return at;
    const Tables &t = tables();
    // The character that holds byte at is decided by at most the 3 bytes after it.
    StartFinder f{t, from, at};
    walkGb(t, bytes(gb) + from, bytes(gb) + std::min(n, at + 4), f);
    return f.start < 0 ? at : f.start;
}

namespace internal {

uint32_t gbCode(uint32_t cp)
{
    const Tables &t = tables();
    if (cp < 0x80 || !t.ok)
        return cp < 0x80 ? cp : 0;
    return cp < 0x10000 ? t.enc[cp] : supplementaryPacked(cp);
}

StrayCount gbStrayBytes(const char *gb, qsizetype n)
{
    const Tables &t = tables();
    StrayCounter c{t, 0, {}};
    if (t.ok && n > 0)
        walkGb(t, bytes(gb), bytes(gb) + n, c);
    return c.found;
}

} // namespace internal

} // namespace codepage
