#pragma once
// The document code pages: GB18030 (GB2312 and GBK are subsets of it), UTF-8 and UTF-16.
//
// The editor holds the document as UTF-8; the document itself is GB18030, UTF-8 or UTF-16 bytes.
// What follows is said for GB18030; a UTF-8 document is held the same way (Utf8.cpp): its valid
// characters as they are, every byte that is not part of a valid UTF-8 sequence (an overlong
// form, a surrogate, a truncated sequence, a stray continuation byte) as a stray byte, and the
// characters the editor cannot hold as the stray bytes of their UTF-8 code. A UTF-16 document
// (Utf16.cpp) holds its characters, and as stray bytes an unpaired surrogate, a last odd byte and
// the code of what the editor cannot hold; there any byte can be stray, so all 256 characters
// StrayBase + b stand for bytes.
//
// For GB18030: These functions
// convert between the two, byte-exactly in the GB18030 -> editor -> GB18030 direction for every
// byte string. A byte that does not start a valid GB18030 character (a "stray" byte such as 0x80,
// 0xFF, a lead byte followed by ASCII or at the end, the lead of an unassigned four-byte sequence)
// is held in the editor as a character of its own, StrayBase + the byte (U+10FE80 .. U+10FEFF, in
// the last private-use plane, clear of its two non-characters, which Scintilla would split into
// bytes), and converting back writes the byte again. A zero byte
// is held the same way, as StrayBase itself, so that the editor's text never contains a zero
// (Scintilla passes pasted and dropped text as C strings). Being a whole character, a stray byte
// can never fuse with its neighbours, whatever the edits around it: the editor's text stays valid
// UTF-8 and each of its characters stands for fixed bytes. The four-byte GB18030 codes of those
// 129 code points, and of the non-characters U+FFFE and U+FFFF of every plane (which Scintilla
// would split into bytes), are read as stray bytes, which keeps the mapping one to one.
//
// The mapping is GB18030-2022 (see Gb18030.cpp for where it differs from older tables). The
// tables are built once, on first use, and are read-only afterwards: all functions are thread-safe.
#include <QByteArray>
#include <QString>

namespace codepage {

constexpr char32_t StrayBase = 0x10FE00;

// A document's code page.
enum class Encoding { Gb18030, Utf8, Utf16Le, Utf16Be };

// GB18030 bytes -> the editor's UTF-8 bytes. Valid characters become UTF-8; stray bytes are
// copied through raw (never combining with their neighbours into valid UTF-8).
QByteArray toEditor(const char *gb, qsizetype n);
inline QByteArray toEditor(const QByteArray &gb)
{
    return toEditor(gb.constData(), gb.size());
}

// The editor's UTF-8 bytes -> GB18030. Valid UTF-8 sequences become their GB18030 bytes, a stray
// byte's character its byte; bytes that are not part of valid UTF-8 (lone surrogates, overlong
// forms) are copied through unchanged.
QByteArray toGb(const char *utf8, qsizetype n);
inline QByteArray toGb(const QByteArray &u)
{
    return toGb(u.constData(), u.size());
}

// Unicode text from outside the document (a dialog, the keyboard, another program's clipboard)
// -> the editor's UTF-8. A zero becomes the editor's zero byte; a character of the stray range or
// a non-character (U+FFFE, U+FFFF of any plane) becomes the stray bytes of its code in encoding, so
// it is saved as that character; a lone surrogate becomes U+FFFD. In UTF-16 a zero is a code unit
// of two zero bytes, and every character of StrayBase .. StrayBase + 0xFF is of the stray range.
QByteArray fromText(const QString &text, Encoding encoding);

// UTF-8 -> Unicode text as it is, a byte-order mark at the start included (QString::fromUtf8
// leaves it out); invalid bytes become U+FFFD.
QString utf8Text(const char *utf8, qsizetype n);

// The editor's UTF-8 -> Unicode text for other programs: each stray byte becomes U+FFFD, a zero
// byte a zero.
QString toText(const char *utf8, qsizetype n);

// A text fragment -> GB18030. A lone surrogate becomes the GB18030 form of U+FFFD.
QByteArray toGb(const QString &text);

QString encodingName(Encoding encoding); // "GB18030", "UTF-8", "UTF-16LE", "UTF-16BE"

// The code page of a file's bytes: detectFormat(document).encoding (Format.h).
Encoding detectEncoding(const QByteArray &document);

// The functions above for any code page: document bytes -> the editor's UTF-8, the editor's
// UTF-8 -> document bytes and their length (fromText above takes the encoding too).
QByteArray toEditor(Encoding encoding, const char *document, qsizetype n);
QByteArray toEditor(Encoding encoding, const QByteArray &document);
QByteArray fromEditor(Encoding encoding, const char *utf8, qsizetype n);
qsizetype encodedLength(Encoding encoding, const char *utf8, qsizetype n);

// The same for UTF-8 documents.
QByteArray utf8ToEditor(const char *utf8, qsizetype n);
QByteArray editorToUtf8(const char *utf8, qsizetype n);
qsizetype utf8Length(const char *utf8, qsizetype n);

// The same for UTF-16 documents (without or with their byte-order mark, which is a character).
QByteArray utf16ToEditor(const char *utf16, qsizetype n, bool bigEndian);
QByteArray editorToUtf16(const char *utf8, qsizetype n, bool bigEndian);
qsizetype utf16Length(const char *utf8, qsizetype n);

// The byte of the document that the editor's character at p (available bytes from p on) stands
// for: StrayBase + b (F4 8F B8..BB xx in the editor's UTF-8) gives b; -1 for any other character.
// The one test of "a byte held as a character" that every reader of the editor's text applies; which
// of them are stray bytes of an encoding is editorStrayBytes (Format.h).
int heldByte(const char *p, qsizetype available);
// The editor's text holds at least one such character (a zero byte's included).
bool holdsBytes(const char *text, qsizetype n);
// Where the character that holds byte `at` of n GB18030 bytes starts (at itself when one starts
// there), walked as toEditor() walks them from offset `from`, where one is known to start (the
// start, or just after a byte that is never part of a longer character: gbAlwaysSingle).
qsizetype gbCharacterStart(const char *gb, qsizetype n, qsizetype from, qsizetype at);
// Bytes after which a GB18030 character always starts.
constexpr bool gbAlwaysSingle(unsigned char b)
{
    return b < 0x30 || (b >= 0x3A && b <= 0x3F);
}

// GB18030 -> QString for display (file names and the like); each stray byte becomes U+FFFD.
QString decodeForDisplay(const QByteArray &gb);

// Byte length of toGb(utf8, n), computed without building it.
qsizetype gbLength(const char *utf8, qsizetype n);
inline qsizetype gbLength(const QByteArray &u)
{
    return gbLength(u.constData(), u.size());
}

} // namespace codepage
