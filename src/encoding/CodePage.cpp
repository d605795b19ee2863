// What takes the code page as an argument: the conversions of either direction, text from outside,
// stray bytes, and whether the editor's text survives being written and read back.
#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"
#include "encoding/Format.h"

#include <algorithm>

namespace codepage {

using namespace internal;

namespace {

bool bigEndian(Encoding encoding)
{
    return encoding == Encoding::Utf16Be;
}

// The code units of cp in UTF-16 as bytes, each held as a stray byte.
uint8_t *putUtf16AsStrayBytes(uint8_t *o, uint32_t cp, bool bigEndian)
{
    uint32_t units[2] = {cp, 0};
    int count = 1;
    if (cp >= 0x10000) {
        units[0] = 0xD800 + ((cp - 0x10000) >> 10);
        units[1] = 0xDC00 + (cp & 0x3FF);
        count = 2;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t u = units[i];
        o = putStray(o, bigEndian ? u >> 8 : u & 0xFF);
        o = putStray(o, bigEndian ? u & 0xFF : u >> 8);
    }
    return o;
}

} // namespace

QByteArray toEditor(Encoding encoding, const char *document, qsizetype n)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8ToEditor(document, n);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return utf16ToEditor(document, n, bigEndian(encoding));
    case Encoding::Gb18030:
        break;
    }
    return toEditor(document, n);
}

QByteArray toEditor(Encoding encoding, const QByteArray &document)
{
    return toEditor(encoding, document.constData(), document.size());
}

QByteArray fromEditor(Encoding encoding, const char *utf8, qsizetype n)
{
    switch (encoding) {
    case Encoding::Utf8:
        return editorToUtf8(utf8, n);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return editorToUtf16(utf8, n, bigEndian(encoding));
    case Encoding::Gb18030:
        break;
    }
    return toGb(utf8, n);
}

qsizetype encodedLength(Encoding encoding, const char *utf8, qsizetype n)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8Length(utf8, n);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return utf16Length(utf8, n);
    case Encoding::Gb18030:
        break;
    }
    return gbLength(utf8, n);
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    case Encoding::Gb18030:
        break;
    }
    return QStringLiteral("GB18030");
}

Encoding detectEncoding(const QByteArray &document)
{
    return detectFormat(document).encoding;
}

QByteArray fromText(const QString &text, Encoding encoding)
{
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    // A character gives at most 16 bytes (a supplementary one held as four stray bytes).
    QByteArray out(8 * text.size() + 16, Qt::Uninitialized);
    auto *base = reinterpret_cast<uint8_t *>(out.data());
    uint8_t *o = base;
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    while (p < end) {
        uint32_t cp = *p++;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp < 0xDC00 && p < end && (*p & 0xFC00) == 0xDC00)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
            else
                cp = 0xFFFD; // a lone surrogate
        }
        if (utf16) {
            // A zero is a code unit of two zero bytes; what the editor cannot hold goes in as the
            // bytes of its code units.
            if (cp == 0 || heldAsStrayBytesUtf16(cp))
                o = putUtf16AsStrayBytes(o, cp, bigEndian(encoding));
            else
                o = putUtf8(o, cp);
            continue;
        }
        uint32_t gb = 0;
        if (cp == 0) {
            o = putUtf8(o, kStrayBase); // the editor's zero byte
        } else if (heldAsStrayBytes(cp) && encoding == Encoding::Utf8) {
            // Goes in as the stray bytes of its code: saving it writes that code.
            uint8_t code[4];
            const uint8_t *const codeEnd = putUtf8(code, cp);
            for (const uint8_t *b = code; b < codeEnd; ++b)
                o = putStray(o, *b);
        } else if (heldAsStrayBytes(cp) && (gb = gbCode(cp)) != 0) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                const uint32_t b = gb >> shift & 0xFF;
                o = putUtf8(o, b < 0x80 ? b : kStrayBase | b);
            }
        } else {
            o = putUtf8(o, cp);
        }
    }
    out.truncate(o - base);
    return out;
}

StrayCount countStrayBytes(Encoding encoding, const char *bytes, qsizetype n)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8StrayBytes(bytes, n);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return utf16StrayBytes(bytes, n, bigEndian(encoding));
    case Encoding::Gb18030:
        break;
    }
    return gbStrayBytes(bytes, n);
}

int heldByte(const char *p, qsizetype available)
{
    if (available < 4 || uint8_t(p[0]) != 0xF4)
        return -1;
    return strayAt<true>(bytes(p));
}

bool holdsBytes(const char *text, qsizetype n)
{
    const QByteArrayView t(text, std::max<qsizetype>(n, 0));
    for (qsizetype at = t.indexOf('\xF4'); at >= 0; at = t.indexOf('\xF4', at + 1))
        if (heldByte(text + at, n - at) >= 0)
            return true;
    return false;
}

StrayCount editorStrayBytes(Encoding encoding, const char *text, qsizetype n)
{
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    StrayCount found;
    // Every other character is two or four bytes in UTF-16: the held bytes alone move the parity
    // of the byte offset.
    qsizetype held = 0;
    const QByteArrayView t(text, std::max<qsizetype>(n, 0));
    // 0xF4 only ever leads a character, so each one found starts one.
    for (qsizetype at = t.indexOf('\xF4'); at >= 0; at = t.indexOf('\xF4', at + 1)) {
        const int b = heldByte(text + at, n - at);
        if (b < 0)
            continue;
        if (utf16 && b == 0 && held % 2 == 0 && heldByte(text + at + 4, n - at - 4) == 0) {
            held += 2; // a zero code unit
            at += 4;
            continue;
        }
        ++held;
        if ((utf16 || b >= 0x80) && found.count++ == 0)
            found.first = at;
    }
    return found;
}

qsizetype firstUnfaithful(Encoding encoding, const char *editorText, qsizetype n)
{
    if (n <= 0)
        return -1;
    // Three passes at conversion speed: write, read back, compare.
    const QByteArray written = fromEditor(encoding, editorText, n);
    const QByteArray read = toEditor(encoding, written);
    const qsizetype common = std::min(n, read.size());
    const auto mismatch = std::mismatch(editorText, editorText + common, read.constData());
    qsizetype at = mismatch.first - editorText;
    if (at == n && read.size() == n)
        return -1;
    // The texts agree up to at: step back to the start of the character that differs.
    if (at == n)
        --at;
    while (at > 0 && isContinuation(uint8_t(editorText[at])))
        --at;
    return at;
}

} // namespace codepage
