/*
 * Converts file names between raw bytes and QString without losing bytes that are not valid UTF-8.
 * Decoding puts such a byte into a reserved range of characters, and encoding tests for that range
 * first and writes the single byte back, so the two loops must agree on its limits. The directory
 * and URL functions feed their bytes through the same decoder, so their results can go back to the
 * system through fileNameToBytes. The display form alone gives up that round trip, and its result
 * is for reading, not for opening a file.
 */
#include "encoding/FileNames.h"

#include "encoding/CodePage.h"
#include "encoding/CodePageInternal.h"

#include <QDir>
#include <QStringList>
#include <QUrl>

#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace encoding {

namespace {

// Both ends are inclusive. These characters lie above U+FFFF, so each takes a surrogate pair in a
// QString.
constexpr char32_t FirstStray = codepage::StrayBase + 0x80;
constexpr char32_t LastStray = codepage::StrayBase + 0xFF;

void append(QString &out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

bool holdsStrayBytes(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            if (cp >= FirstStray && cp <= LastStray)
                return true;
        }
    return false;
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        uint32_t cp = 0;
        const int length = codepage::internal::sequence(s + i, s + n, cp);
        // The range test keeps decoding reversible: F4 8F BA 80 is valid UTF-8 for U+10FE80, but
        // decoded as one character it would come back as the single byte 80. Held as four stray
        // bytes, it comes back whole.
        if (length > 0 && !(cp >= FirstStray && cp <= LastStray)) {
            append(out, cp);
            i += length;
        } else {
            // A byte of no valid character, or of one that stands for a stray byte itself (only
            // bytes from 0x80 on can be stray: everything below is ASCII).
            append(out, codepage::StrayBase + s[i]);
            ++i;
        }
    }
    return out;
}

QByteArray fileNameToBytes(const QString &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t cp = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (name[i].isSurrogate()) {
            // A lone surrogate has no UTF-8 form, so it is written as EF BF BD and does not
            // survive a round trip.
            cp = 0xFFFD;
        }
        // Must come before the length branches, or U+10FECA would leave as four bytes instead of
        // CA.
        if (cp >= FirstStray && cp <= LastStray) {
            out += char(cp - codepage::StrayBase);
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

QString displayFileName(const QString &name)
{
    const QString native = QDir::toNativeSeparators(name);
    if (!holdsStrayBytes(native))
        return native;
    QStringList parts = native.split(QLatin1Char('/'));
    // The whole part goes back to bytes first, because legacy bytes can decode partly as UTF-8: in
    // ca d7 d2 b3 the first two are stray, but d2 b3 becomes U+04B3.
    for (QString &part : parts)
        if (holdsStrayBytes(part))
            part = codepage::decodeForDisplay(fileNameToBytes(part));
    return parts.join(QLatin1Char('/'));
}

QString currentDirectory()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return fileNameFromBytes(QByteArray(buffer));
    // Deeper than PATH_MAX, or gone: the system's own answer, or Qt's.
    if (char *long_ = ::get_current_dir_name()) {
        const QString dir = fileNameFromBytes(QByteArray(long_));
        // The buffer is allocated by the C library and owned here; dir already holds its own copy.
        std::free(long_);
        return dir;
    }
    return QDir::currentPath();
}

QString absoluteFileName(const QString &name)
{
    // An empty name gives the current directory. The cleaning works on the text alone, so ".."
    // after a symbolic link drops the link's name rather than following it.
    const QString full = name.startsWith(QLatin1Char('/')) ? name : currentDirectory() + QLatin1Char('/') + name;
    return QDir::cleanPath(full);
}

QString fileNameFromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    // The path as it travels (percent-encoded bytes), not as Qt decodes it: Qt reads the bytes as
    // UTF-8 and would replace the others.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    return host.isEmpty() ? fileNameFromBytes(bytes) : QStringLiteral("//") + host + fileNameFromBytes(bytes);
}

} // namespace encoding
