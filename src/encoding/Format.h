#pragma once
// A document's format: what its bytes are and what it says of them. Made once, when the bytes are
// read (detectFormat); every later step (the status bar, convert, read again, save, the recovery
// copy) consults this value instead of guessing again.
#include "encoding/CodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace codepage {

// One place where the page names its encoding.
struct Declaration {
    enum class Kind {
        MetaCharset,    // <meta charset="utf-8">
        HttpEquiv,      // <meta http-equiv="Content-Type" content="text/html; charset=gb2312">
        CssCharset,     // @charset "UTF-8"; at the very start of a style sheet
        XmlDeclaration, // <?xml version="1.0" encoding="gb2312"?>
    };
    Kind kind = Kind::MetaCharset;
    // Where the encoding's name stands: its first byte and its length, as offsets in the text it
    // was found in. Only ASCII is looked at, so the same offsets hold in the document's bytes
    // (GB18030 or UTF-8) and in the editor's form of them up to the first character beyond ASCII.
    // In a UTF-16 document (whose ASCII is not one byte) they are found in, and count in, the
    // editor's form of the text.
    qsizetype offset = 0;
    qsizetype length = 0;
    QByteArray name; // as written: "gb2312", "UTF-8", "x-gbk", ...
    // The encoding the name stands for, when it is one this program reads (gb2312, gbk, gb18030,
    // x-gbk, cp936, chinese, csgb2312, iso-ir-58, utf-8, utf8, unicode-1-1-utf-8, ...; any case,
    // blanks around ignored). UTF-16 names count as UTF-8 (a browser does the same for a declared
    // UTF-16 in a page without a byte-order mark).
    std::optional<Encoding> encoding() const;
};

struct Format {
    Encoding encoding = Encoding::Gb18030;
    bool bom = false;                // the bytes start with the encoding's byte-order mark
    QList<Declaration> declarations; // in the order they stand in the text
    qsizetype strayBytes = 0;        // bytes not valid in the encoding, held as they are
    qsizetype firstStray = -1;       // byte offset of the first of them, -1 for none
    // The bytes were valid UTF-8 too, and GB18030 was chosen because read so they give common
    // Chinese characters (and as UTF-8 rare letters): the status bar says the program chose.
    bool chosenOverUtf8 = false;

    // The first declaration that names an encoding this program knows, or none.
    const Declaration *declared() const;
    // A declaration names a known encoding other than the one the bytes are read in.
    bool declarationDisagrees() const;
};

// The format of a document's bytes, as a browser would read them:
// - a byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE);
// - otherwise a GB or UTF-8 declaration decides, when the bytes are valid in it, and a UTF-8 one
//   also when they read as UTF-8 with fewer invalid pieces than as GB18030;
// - otherwise valid UTF-8 holding characters beyond ASCII is UTF-8, unless the same bytes read as
//   GB18030 give common Chinese characters while as UTF-8 they give only the rarer two-byte
//   letters (Greek, Cyrillic, Latin extended) such an accident gives: then GB18030, chosenOverUtf8;
// - otherwise mostly-valid UTF-8 (many well-formed multi-byte sequences, a few stray bytes) is
//   UTF-8 with those bytes held as stray bytes;
// - otherwise GB18030 (ASCII with no declaration included).
Format detectFormat(const QByteArray &bytes);

// The declarations in a text: meta charset and http-equiv Content-Type in the first 1024 bytes (as
// a browser's prescan looks), a CSS @charset at the very start, an XML declaration at the very
// start (after a byte-order mark, whose bytes the offsets count). Comments are skipped.
QList<Declaration> findDeclarations(const char *text, qsizetype n);

// The declarations of a document's text in the editor's form (n bytes of it from its start), looked
// for where the prescan looks in the document's bytes: the first 1024 bytes counted in the bytes of
// encoding (in UTF-16, whose ASCII is not one byte, in the editor's form, as detectFormat does).
// The offsets are the editor's.
QList<Declaration> findEditorDeclarations(Encoding encoding, const char *editorText, qsizetype n);

// The name to write into a declaration for encoding, in the letter case of the name it replaces
// ("UTF-8"/"utf-8", "GB18030"/"gb18030").
QByteArray declarationName(Encoding encoding, const QByteArray &replaced);

// Counts the stray bytes of an encoding's bytes (bytes that do not read as a character of it, and
// the code of a character the editor holds as bytes, such as U+FFFF), and where the first one is
// (-1 for none). A zero byte is a character.
struct StrayCount {
    qsizetype count = 0;
    qsizetype first = -1;
};
StrayCount countStrayBytes(Encoding encoding, const char *bytes, qsizetype n);

// The stray bytes of the editor's text (n bytes of its UTF-8 form) in encoding, by the rule
// countStrayBytes applies to the document's bytes, so that both count the same for a text read from
// bytes: every held byte (heldByte) is one, except the editor's zero (in GB18030 and UTF-8 its zero
// byte, in UTF-16 the two held zero bytes of a zero code unit, at an even byte offset) and, in
// GB18030 and UTF-8, StrayBase + 0x01..0x7F, which are ordinary characters there. first is an
// offset in the editor's text.
StrayCount editorStrayBytes(Encoding encoding, const char *text, qsizetype n);

// The editor's text (n bytes of its UTF-8 form) written in encoding and read back in it gives the
// same text, except from the returned offset in the editor's text on (the first character whose
// bytes join a neighbour's, such as a held lead byte followed by a character whose bytes are
// trail bytes); -1 when the bytes read back exactly as the text.
qsizetype firstUnfaithful(Encoding encoding, const char *editorText, qsizetype n);

} // namespace codepage
