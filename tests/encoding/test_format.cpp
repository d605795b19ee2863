// A page's format from its bytes, as a browser would read them: the byte-order mark, the
// declarations (where their names stand), the choice between GB18030 and UTF-8 and the stray bytes
// of the chosen one. Then the UTF-16 code pages' exact round trip, and where written text reads
// back as something else.
#include "encoding/CodePage.h"
#include "encoding/Format.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using codepage::Declaration;
using codepage::Encoding;

// Drives the codepage functions through two forms of one text, the bytes of a document and the
// UTF-8 the editor holds, and checks that toEditor and fromEditor lead from one to the other and
// back without loss. A slot ending in _data fills a table, and QtTest runs the slot of the same
// name once per row, which fetches its columns by name. Other slots build their input from fixed
// lists, seeded random pieces or page files. The table values travel as QVariant, so Encoding has
// to be a metatype before it can be a column.
Q_DECLARE_METATYPE(codepage::Encoding)

namespace {

// Spells bytes as pairs of hex digits, so hex("cdbcc6ac") is four bytes. Zero bytes survive this
// way, while a plain literal passed as const char* would end at the first of them.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// The editor's character for a stray byte.
QByteArray stray(uint b)
{
    // The OR works as an addition because the low eight bits of StrayBase are clear; heldBytes
    // checks both ends of the resulting range of 256 characters.
    const char32_t cp = codepage::StrayBase | b;
    return QString::fromUcs4(&cp, 1).toUtf8();
}

QByteArray gb(const QString &text)
{
    return codepage::toGb(text);
}

// Writes the code units without a byte-order mark, so callers put fffe or feff in front
// themselves. U+4E2D becomes 2d 4e in little-endian and 4e 2d in big-endian; a character beyond
// U+FFFF goes out as its two surrogates, high one first.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(bigEndian ? u >> 8 : u & 0xFF));
        out.append(char(bigEndian ? u & 0xFF : u >> 8));
    }
    return out;
}

// "meta utf-8 @27; css UTF-8 @10": the declarations as the table writes them.
QString describe(const QList<Declaration> &declarations, const QByteArray &text)
{
    // Indexed by the number of d.kind, so the order here has to follow the order of that
    // enumeration.
    static const char *const kinds[] = {"meta", "http-equiv", "css", "xml"};
    QStringList out;
    for (const Declaration &d : declarations) {
        // The two strings fill %1 and %2 in one call and the offset then takes %3. The text passed
        // in must be the form the offsets count in, or the check below adds its complaint and the
        // comparison with the table fails.
        out << QStringLiteral("%1 %2 @%3").arg(kinds[int(d.kind)], QString::fromLatin1(d.name)).arg(d.offset);
        // The offsets point at the name itself.
        if (text.mid(d.offset, d.length) != d.name || d.length != d.name.size())
            out << QStringLiteral("(offset or length wrong)");
    }
    return out.join(QStringLiteral("; "));
}

bool validUtf8(const QByteArray &b)
{
    // Decoding and encoding again gives the same bytes only if nothing was replaced or dropped on
    // the way, so a mismatch means that some sequence was not valid UTF-8.
    return codepage::utf8Text(b.constData(), b.size()).toUtf8() == b;
}

// Pages of real websites, when there is a corpus: the folder QUILLORA_CORPUS_DIR names or the shared
// folder's corpus/, whose ORIGIN.md says each page's encoding.
QString corpusDir()
{
    // An unset variable and an empty one count the same. QFINDTESTDATA gives an empty string when
    // it finds no folder, which corpusPages takes as a reason to skip.
    const QString named = qEnvironmentVariable("QUILLORA_CORPUS_DIR");
    return named.isEmpty() ? QFINDTESTDATA("../../../shared/corpus") : named;
}

} // namespace

// Has no members, so the slots share no state and can run alone or in any order. Two units of
// offset occur in them: strays found by detectFormat and countStrayBytes count in the document's
// bytes, while editorStrayBytes, findEditorDeclarations and firstUnfaithful count in the editor's
// UTF-8.
class TestFormat : public QObject {
    Q_OBJECT

private slots:
    // One row per rule of detection. The columns must stand in the order in which the row lambda
    // streams its values, and with the same types, because QtTest matches them by position.
    void detect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<bool>("chosenOverUtf8");
        QTest::addColumn<int>("strayBytes");
        QTest::addColumn<int>("firstStray");
        QTest::addColumn<QString>("declarations");
        QTest::addColumn<bool>("disagrees");

        // Left without its closing tag so that rows can add broken bytes right after a whole
        // character. It is 30 bytes long, three for the tag and 27 for nine characters, so a stray
        // byte after one blank stands at 31.
        const QByteArray utf8Page = QStringLiteral("<p>中文网页，版权所有").toUtf8();
        const QByteArray gbPage = gb(QStringLiteral("<p>中文网页，版权所有</p>"));
        // The name utf-8 starts at 27: twelve bytes for the two opening tags and fifteen for the
        // start of the meta tag. The whole is 41 bytes, to which the rows below add their own
        // offsets.
        const QByteArray metaUtf8 = "<html><head><meta charset=\"utf-8\"></head>";
        // The defaults describe a plain page: no mark, no overruled UTF-8, no stray bytes (first
        // is -1 then), no declarations and no disagreement. A row names just what differs, up to
        // the last argument it needs.
        auto row = [](const char *name, const QByteArray &bytes, Encoding encoding, bool bom = false,
                      bool chosen = false, int stray = 0, int first = -1, const char *declarations = "",
                      bool disagrees = false) {
            QTest::newRow(name) << bytes << encoding << bom << chosen << stray << first
                                << QString::fromUtf8(declarations) << disagrees;
        };
        const auto Gb = Encoding::Gb18030, Utf8 = Encoding::Utf8;

        // Nothing decides: ASCII is GB18030.
        row("empty", QByteArray(), Gb);
        row("ASCII, no declaration", "<html><body><p>hello</p></body></html>\r\n", Gb);
        // A name outside the known ones is still listed with its offset, but it neither decides
        // nor counts as a disagreement.
        row("ASCII, unknown declaration", "<meta charset=\"iso-8859-1\">", Gb, false, false, 0, -1,
            "meta iso-8859-1 @15");

        // Declarations decide when the bytes are valid in what they declare.
        row("ASCII, meta charset utf-8", metaUtf8 + "<p>hi</p>", Utf8, false, false, 0, -1, "meta utf-8 @27");
        row("meta charset unquoted", "<meta charset=UTF8><p>hi</p>", Utf8, false, false, 0, -1, "meta UTF8 @14");
        row("ASCII CSS @charset", "@charset \"UTF-8\";\r\nbody { color: red }\r\n", Utf8, false, false, 0, -1,
            "css UTF-8 @10");
        // One blank before @charset is enough for the rule not to count, so the list of
        // declarations stays empty.
        row("@charset not at the start", " @charset \"UTF-8\";\r\n", Gb);
        // The bytes cd bc c6 ac form two GB18030 pairs and also two two-byte UTF-8 characters.
        // Since the declaration settles it, chosenOverUtf8 stays false; the same bytes without a
        // declaration set it further down.
        row("GB page declaring gb2312, valid UTF-8 by accident",
            "<meta charset=\"gb2312\"><p>" + hex("cdbcc6ac") + "</p>", Gb, false, false, 0, -1, "meta gb2312 @15");
        // The six bytes e4bd a0e5 a5bd pair up completely in GB18030, so the declaration holds
        // although the text was meant as UTF-8.
        row("UTF-8 page declaring gb2312, valid GB18030 too", "<meta charset=\"gb2312\">" + hex("e4bda0e5a5bd"), Gb,
            false, false, 0, -1, "meta gb2312 @15");
        // Nine bytes pair up as e4b8 ade6 9687 e380 and leave 82 without a trail byte. That makes
        // the declared encoding invalid, UTF-8 wins, and the disagreement is reported.
        row("UTF-8 page declaring gb2312, not valid GB18030", "<meta charset=\"gb2312\">" + hex("e4b8ade69687e38082"),
            Utf8, false, false, 0, -1, "meta gb2312 @15", true);
        // Here c4 would need a continuation byte in UTF-8 but e3 follows, so the declared encoding
        // fails and the page is read as GB18030.
        row("GB page declaring utf-8", metaUtf8 + hex("c4e3bac3"), Gb, false, false, 0, -1, "meta utf-8 @27", true);
        // The name lies inside the content value, and http-equiv comes after it, so the tag has to
        // be read to its end before the declaration can count.
        row("http-equiv, attributes reversed",
            "<meta content=\"text/html; charset=gb2312\" http-equiv=\"Content-Type\">" + gbPage, Gb, false, false, 0,
            -1, "http-equiv gb2312 @34");
        row("http-equiv in capitals, unquoted",
            "<META HTTP-EQUIV=CONTENT-TYPE CONTENT=\"text/html;CHARSET = UTF-8\">" + utf8Page, Utf8, false, false, 0,
            -1, "http-equiv UTF-8 @59");
        // A charset in content counts for http-equiv="Content-Type" and not for refresh, so
        // nothing is listed here.
        row("http-equiv of another kind", "<meta http-equiv=\"refresh\" content=\"0; charset=utf-8\">", Gb);
        row("XML declaration", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<p>" + gbPage, Gb, false, false, 0, -1,
            "xml gb2312 @30");
        // Both declarations are listed in the order of the text. The meta tag agrees with the
        // result, yet the row expects a disagreement because the XML declaration names UTF-8 and
        // the bytes are not valid in it.
        row("XML declaration and meta", "<?xml version='1.0' encoding='UTF-8'?><meta charset=\"gb2312\">" + gbPage, Gb,
            false, false, 0, -1, "xml UTF-8 @30; meta gb2312 @53", true);
        row("in a comment", "<!-- <meta charset=\"utf-8\"> -->" + gbPage, Gb);
        // The tag is text inside a quoted title here; a search for "<meta" without regard to
        // quotes would take it for a declaration.
        row("in an attribute value", "<a title='<meta charset=\"utf-8\">'>" + gbPage, Gb);
        // The 1100 blanks push the tag beyond the range that is searched, so it is not listed
        // either.
        row("after the first 1024 bytes", QByteArray(1100, ' ') + "<meta charset=\"utf-8\">" + gbPage, Gb);

        // GB18030 bytes that are valid UTF-8: the program chooses GB18030.
        row("图片", "<p>" + hex("cdbcc6ac") + "</p>", Gb, false, true);
        // Both pairs, d4ad and cabc, are also two-byte UTF-8 sequences, and ASCII around them is
        // the same in either encoding. Nothing in validity tells them apart, hence chosenOverUtf8.
        row("原始 original", "<p>" + hex("d4adcabc") + " original</p>", Gb, false, true);
        row("学校", "<p>" + hex("d1a7d0a3") + "</p>", Gb, false, true);

        // Real UTF-8 text stays UTF-8.
        for (const char *text : {"Привет мир", "Ελληνικά", "και", "дева", "café", "Grüße", "© 2024", "中文网页"})
            row(text, "<p>" + QByteArray(text) + "</p>", Utf8);
        // These four bytes could also be the GB18030 pairs f09f and 9880, but they are one
        // well-formed UTF-8 character and are read as that.
        row("four-byte character", hex("f09f9880"), Utf8);

        // Mostly UTF-8: the few bytes that are not are held as stray bytes.
        row("UTF-8 with one stray ©", utf8Page + " " + hex("a9") + " 2024</p>", Utf8, false, false, 1,
            int(utf8Page.size()) + 1);
        // Declared UTF-8 and fewer stray bytes so than as GB18030: UTF-8, however short.
        row("declared UTF-8, one Latin-1 ©",
            metaUtf8 + QStringLiteral("<p>欢迎光临本网站</p><p>").toUtf8() + hex("a9") + " 2009</p>", Utf8, false,
            false, 1, int(metaUtf8.size()) + 31, "meta utf-8 @27");
        // As UTF-8 the only fault is e4 b8, cut off at 61, which is 41 for the head and ten for
        // each b element. As GB18030 each character e4 b8 ad gives a pair and leaves ad before
        // "<", which is no trail byte: two stray bytes in two places. The byte counts tie at two,
        // so the number of pieces decides.
        row("declared UTF-8, one piece of two stray bytes against two GB18030 ones",
            metaUtf8 + QStringLiteral("<b>中</b><b>中</b>").toUtf8() + hex("e4b8") + " end", Utf8, false, false, 2,
            int(metaUtf8.size()) + 20, "meta utf-8 @27");
        // The first two bytes of a three-byte character at the very end count as two stray bytes,
        // starting where utf8Page ends.
        row("UTF-8 cut off in its last character", utf8Page + hex("e4b8"), Utf8, false, false, 2, int(utf8Page.size()));
        // Read as UTF-8 this is one character and a stray 80; read as GB18030 it is the two pairs
        // e4b8 and ad80 with nothing left over.
        row("too little UTF-8 to tell", hex("e4b8ad80"), Gb);
        // The first pair c3 a9 is valid UTF-8 too, but d6 d0 is not, so the judgement must not
        // rest on the beginning alone.
        row("GB valid as UTF-8 for a while", hex("c3a9d6d0cec4"), Gb);
        // UTF-8 forbids c0 af as a two-byte spelling of a one-byte character, so a decoder that
        // accepted it would wrongly find valid UTF-8 here.
        row("overlong", hex("c0af"), Gb);
        // These bytes would spell the surrogate D800, which UTF-8 forbids. GB18030 takes eda0 as a
        // pair and leaves 80 at offset 2.
        row("surrogate", hex("eda080"), Gb, false, false, 1, 2);

        // A byte-order mark decides.
        row("UTF-8 mark", hex("efbbbf") + metaUtf8, Utf8, true, false, 0, -1, "meta utf-8 @30");
        // The mark wins even when nothing after it is UTF-8. None of the four bytes has the
        // continuation byte it needs, so all four are stray, the first at 3 behind the mark.
        row("UTF-8 mark, GB bytes after it", hex("efbbbf") + hex("d6d0cec4"), Utf8, true, false, 4, 3);
        row("UTF-16LE mark", hex("fffe") + utf16(QStringLiteral("<p>中文</p>"), false), Encoding::Utf16Le, true);
        row("UTF-16BE mark", hex("feff") + utf16(QStringLiteral("<p>中文</p>"), true), Encoding::Utf16Be, true);
        // Offsets of declarations in UTF-16 count in the editor's form: the mark takes three bytes
        // there and the start of the tag fifteen, which gives 18. The name utf-16 is no
        // disagreement in a UTF-16 page.
        row("UTF-16LE declaring itself", hex("fffe") + utf16(QStringLiteral("<meta charset=\"utf-16\">"), false),
            Encoding::Utf16Le, true, false, 0, -1, "meta utf-16 @18");
        row("UTF-16BE declaring gb2312", hex("feff") + utf16(QStringLiteral("<meta charset=gb2312>"), true),
            Encoding::Utf16Be, true, false, 0, -1, "meta gb2312 @17", true);
        // Seven bytes in all: the mark, two code units and a last byte without a partner.
        // firstStray is 6 because it counts in the document's bytes, unlike the offsets of
        // declarations.
        row("UTF-16LE, odd length", hex("fffe") + utf16(QStringLiteral("ab"), false) + "c", Encoding::Utf16Le, true,
            false, 1, 6);
    }
    void detect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(bool, bom);
        QFETCH(bool, chosenOverUtf8);
        QFETCH(int, strayBytes);
        QFETCH(int, firstStray);
        QFETCH(QString, declarations);
        QFETCH(bool, disagrees);

        const codepage::Format f = codepage::detectFormat(bytes);
        // Names are compared in place of the enumeration values so that a failure prints something
        // readable.
        QCOMPARE(codepage::encodingName(f.encoding), codepage::encodingName(encoding));
        QCOMPARE(f.bom, bom);
        QCOMPARE(f.chosenOverUtf8, chosenOverUtf8);
        QCOMPARE(f.strayBytes, strayBytes);
        QCOMPARE(f.firstStray, firstStray);
        // The offsets of declarations point into the bytes themselves for GB18030 and UTF-8 but
        // into the editor's form for UTF-16, so describe has to be given the matching text.
        const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
        QCOMPARE(describe(f.declarations, utf16 ? codepage::toEditor(encoding, bytes) : bytes), declarations);
        QCOMPARE(f.declarationDisagrees(), disagrees);
        // The short form of the question must give the same answer as the full one.
        QCOMPARE(codepage::detectEncoding(bytes), f.encoding);
        // Read in the encoding chosen, the bytes come back exactly.
        const QByteArray editor = codepage::toEditor(f.encoding, bytes);
        QCOMPARE(codepage::fromEditor(f.encoding, editor.constData(), editor.size()).toHex(' '), bytes.toHex(' '));
    }

    // The declarations of the editor's form of a text, looked for in the first 1024 bytes of the
    // document: a hanzi is two of them in GB18030, three in UTF-8; a stray byte one (and four of
    // the editor's form). UTF-16 counts in the editor's form.
    void editorDeclarations_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("declarations");
        // In the editor's UTF-8 the title takes 1095 bytes, in a GB18030 document 735. The
        // declaration behind it is therefore within reach in one encoding and out of reach in the
        // other, though the editor's text is the same.
        const QByteArray title = "<title>" + QString(360, QChar(0x4E2D)).toUtf8() + "</title>";
        const QByteArray httpEquiv = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
        // The limit counts in document bytes, but the offset reported is one in the editor's text:
        // 1095 for the title and 60 up to the name, so 1155.
        const QString found = QStringLiteral("http-equiv gb2312 @%1").arg(title.size() + 60);
        QTest::newRow("GB18030, after a title of 360 hanzi") << Encoding::Gb18030 << title + httpEquiv << found;
        QTest::newRow("UTF-8, after the same title") << Encoding::Utf8 << title + httpEquiv << QString();
        QByteArray strays;
        for (int i = 0; i < 900; ++i)
            strays += stray(0x80 + i % 0x80);
        // The 900 stray bytes are 3600 bytes in the editor and the name starts 14 later, at 3614.
        // In the document it starts at 914, which is inside the limit.
        QTest::newRow("GB18030, after 900 stray bytes")
            << Encoding::Gb18030 << strays + "<meta charset=utf-8>" << QStringLiteral("meta utf-8 @3614");
        // In the document the stray bytes and the title come to 1635 bytes, so the declaration
        // starts beyond the limit.
        QTest::newRow("GB18030, past 1024 bytes") << Encoding::Gb18030 << strays + title + httpEquiv << QString();
        // The name stands at 1014 of the editor's bytes. In the UTF-16 document it is past byte
        // 2000, so counting there would miss it.
        QTest::newRow("UTF-16, within 1024 of the editor's bytes")
            << Encoding::Utf16Le << QByteArray(1000, ' ') + "<meta charset=utf-16>"
            << QStringLiteral("meta utf-16 @1014");
        QTest::newRow("UTF-16, past them")
            << Encoding::Utf16Le << QByteArray(1030, ' ') + "<meta charset=utf-16>" << QString();
    }
    void editorDeclarations()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, text);
        QTEST(describe(codepage::findEditorDeclarations(encoding, text.constData(), text.size()), text),
              "declarations");
    }

    void declarationEncoding_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("encoding"); // empty: not one this program reads
        // Case and surrounding blanks do not matter, and the older GB names all lead to GB18030.
        for (const char *name : {"gb2312", "GB2312", " gbk ", "x-gbk", "GB18030", "cp936", "chinese", "iso-ir-58"})
            QTest::newRow(name) << QByteArray(name) << QStringLiteral("GB18030");
        // The UTF-16 names lead to UTF-8, as in the HTML standard: a declaration that can be read
        // as ASCII bytes cannot stand in a UTF-16 page.
        for (const char *name : {"utf-8", "UTF8", "unicode-1-1-utf-8", "utf-16", "UTF-16LE"})
            QTest::newRow(name) << QByteArray(name) << QStringLiteral("UTF-8");
        // Names have to match as a whole: "utf-8x" begins with a known name and "gb" is the
        // beginning of one, and neither is accepted.
        for (const char *name : {"", "iso-8859-1", "big5", "utf-8x", "gb"})
            QTest::newRow(name) << QByteArray(name) << QString();
    }
    void declarationEncoding()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, encoding);
        Declaration d;
        d.name = name;
        // encoding() may hold no value, so it is tested before it is dereferenced; an unknown name
        // then compares as an empty string.
        QCOMPARE(d.encoding() ? codepage::encodingName(*d.encoding()) : QString(), encoding);
        codepage::Format f;
        f.declarations = {d};
        // With a single declaration in the list, declared() has to return it when its name is
        // known and null otherwise.
        QCOMPARE(f.declared() != nullptr, !encoding.isEmpty());
    }

    // The new name takes over the case of the one it replaces: capitals if the old name's letters
    // are all capitals, small letters otherwise. "GB2312" gives "UTF-8", while "Gb2312" gives
    // "utf-8", and so does a name in small letters.
    void declarationName_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("replaced");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8 for GB2312") << Encoding::Utf8 << QByteArray("GB2312") << QByteArray("UTF-8");
        QTest::newRow("utf-8 for gb2312") << Encoding::Utf8 << QByteArray("gb2312") << QByteArray("utf-8");
        QTest::newRow("utf-8 for Gb2312") << Encoding::Utf8 << QByteArray("Gb2312") << QByteArray("utf-8");
        QTest::newRow("GB18030 for UTF-8") << Encoding::Gb18030 << QByteArray("UTF-8") << QByteArray("GB18030");
        QTest::newRow("gb18030 for utf8") << Encoding::Gb18030 << QByteArray("utf8") << QByteArray("gb18030");
        // With no letters to go by, the result is in small letters.
        QTest::newRow("no letters") << Encoding::Gb18030 << QByteArray() << QByteArray("gb18030");
        QTest::newRow("utf-16le") << Encoding::Utf16Le << QByteArray("utf-8") << QByteArray("utf-16le");
        QTest::newRow("UTF-16BE") << Encoding::Utf16Be << QByteArray("GBK") << QByteArray("UTF-16BE");
    }
    void declarationName()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, replaced);
        QFETCH(QByteArray, name);
        QCOMPARE(codepage::declarationName(encoding, replaced), name);
    }

    // Each UTF-16 byte string comes back exactly through a form that is valid UTF-8, whatever it
    // holds; the stray bytes are counted where they are.
    void utf16RoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // little-endian; the big-endian row swaps each pair
        QTest::addColumn<QByteArray>("editor");
        QTest::addColumn<int>("strayBytes");
        // The mark is kept as the character U+FEFF, three bytes in the editor's form, so it comes
        // back on saving like other text.
        QTest::newRow("mark and text") << hex("fffe3c002d4e") << hex("efbbbf3ce4b8ad") << 0;
        QTest::newRow("surrogate pair") << hex("3dd800de") << hex("f09f9880") << 0;
        // D800 needs a low surrogate behind it but 0041 follows. Its two bytes are held one by
        // one, in the order of the file, and the A after them is read normally.
        QTest::newRow("unpaired high") << hex("00d84100") << stray(0x00) + stray(0xd8) + "A" << 2;
        QTest::newRow("unpaired low") << hex("41dc") << stray(0x41) + stray(0xdc) << 2;
        QTest::newRow("high at the end") << hex("410000d8") << "A" + stray(0) + stray(0xd8) << 2;
        // The first D800 has no partner, while the second pairs with DC00 to U+10000. The reader
        // must step past one unit after the failure, or it would lose the valid pair.
        QTest::newRow("two highs") << hex("00d800d800dc") << stray(0) + stray(0xd8) + hex("f0908080") << 2;
        QTest::newRow("odd length") << hex("410042") << "A" + stray(0x42) << 1;
        QTest::newRow("one byte") << hex("ff") << stray(0xff) << 1;
        // A zero unit is held as two bytes but counts as no stray byte: how a text is held and
        // what is reported as broken are separate questions.
        QTest::newRow("zero unit") << hex("0000") << stray(0) + stray(0) << 0;
        QTest::newRow("non-character") << hex("ffff") << stray(0xff) + stray(0xff) << 2;
        // This valid pair spells U+10FE41, which is the editor's own character for the byte 41.
        // Kept as a character it would be saved as that one byte, so its four bytes are held
        // instead and count as stray.
        QTest::newRow("stray range") << hex("ffdb41de") << stray(0xff) + stray(0xdb) + stray(0x41) + stray(0xde) << 4;
    }
    void utf16RoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, editor);
        QFETCH(int, strayBytes);
        for (const bool bigEndian : {false, true}) {
            QByteArray data = bytes;
            // Swaps whole pairs and leaves an odd last byte in its place, so both byte orders have
            // the same number of stray bytes.
            if (bigEndian)
                for (qsizetype i = 0; i + 1 < data.size(); i += 2)
                    std::swap(data[i], data[i + 1]);
            const Encoding encoding = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
            const QByteArray held = codepage::toEditor(encoding, data);
            if (!bigEndian) // big-endian stray bytes stand in the other order
                QCOMPARE(held.toHex(' '), editor.toHex(' '));
            QVERIFY(validUtf8(held));
            QCOMPARE(codepage::fromEditor(encoding, held.constData(), held.size()).toHex(' '), data.toHex(' '));
            // encodedLength must give the size that fromEditor would produce; strayBytesAgree
            // relies on it to turn an editor offset into a document offset.
            QCOMPARE(codepage::encodedLength(encoding, held.constData(), held.size()), data.size());
            QCOMPARE(codepage::countStrayBytes(encoding, data.constData(), data.size()).count, strayBytes);
            QCOMPARE(codepage::editorStrayBytes(encoding, held.constData(), held.size()).count, strayBytes);
        }
    }

    // Random UTF-16 pieces, both byte orders: exact, valid UTF-8, halves cut at a character convert
    // on their own.
    void utf16RandomRoundTrip()
    {
        // The single byte ff shifts whatever follows by one byte, so the pieces also occur split
        // across code units and form units that are not in this list.
        static const QList<QByteArray> parts = {hex("4100"),     hex("0000"),     hex("2d4e"),    hex("00d8"),
                                                hex("00dc"),     hex("3dd800de"), hex("ffff"),    hex("feff"),
                                                hex("ffdb41de"), hex("ff"),       hex("0d000a00")};
        // A fixed seed gives the same pieces on each run, so a failure can be repeated.
        QRandomGenerator rng(1606);
        for (int round = 0; round < 500; ++round) {
            QByteArray bytes;
            for (int i = rng.bounded(30); i > 0; --i)
                bytes += parts[rng.bounded(parts.size())];
            for (const Encoding encoding : {Encoding::Utf16Le, Encoding::Utf16Be}) {
                const QByteArray held = codepage::toEditor(encoding, bytes);
                QVERIFY2(validUtf8(held), bytes.toHex(' ').constData());
                QCOMPARE(codepage::fromEditor(encoding, held.constData(), held.size()), bytes);
                // The upper bound is exclusive, hence the + 1: a cut at 0 or at the very end is
                // allowed and leaves one half empty.
                qsizetype cut = rng.bounded(int(held.size()) + 1);
                // Moves forward over continuation bytes, those of the form 10xxxxxx, to the start
                // of the next character; a character cut in two could not be converted by either
                // half.
                while (cut < held.size() && (uchar(held[cut]) & 0xC0) == 0x80)
                    ++cut;
                // The two halves may divide the held bytes of one code unit, so fromEditor has to
                // write each held byte by itself without waiting for its partner.
                QCOMPARE(codepage::fromEditor(encoding, held.constData(), cut) +
                             codepage::fromEditor(encoding, held.constData() + cut, held.size() - cut),
                         bytes);
            }
        }
    }

    // Which characters of the editor's text stand for bytes: StrayBase + 0x00 .. 0xFF, whole.
    void heldBytes()
    {
        auto utf8 = [](char32_t cp) { return QString::fromUcs4(&cp, 1).toUtf8(); };
        // The expected byte is -1 where the text is not exactly one character of the range. The
        // rows include both neighbours of the range and a stray character cut to three of its four
        // bytes.
        const struct {
            QByteArray text;
            int byte;
        } cases[] = {{stray(0), 0},
                     {stray(0x41), 0x41},
                     {stray(0xff), 0xff},
                     {utf8(codepage::StrayBase - 1), -1},
                     {utf8(codepage::StrayBase + 0x100), -1},
                     {stray(0x80).left(3), -1},
                     {QStringLiteral("中").toUtf8(), -1},
                     {"a", -1}};
        for (const auto &c : cases) {
            QCOMPARE(codepage::heldByte(c.text.constData(), c.text.size()), c.byte);
            // heldByte is given a single character, whereas holdsBytes searches a whole text. In
            // the shortened case a "<" follows the three bytes and must not complete them.
            const QByteArray inText = "<p>" + c.text + "</p>";
            QCOMPARE(codepage::holdsBytes(inText.constData(), inText.size()), c.byte >= 0);
        }
    }

    // The stray bytes of the editor's form are those of the bytes it was read from, in every
    // encoding: how many and where the first is. A UTF-16LE page with an unpaired surrogate and a
    // last odd byte (three stray bytes), then random pieces of each encoding.
    void strayBytesAgree()
    {
        // Returns an empty string on agreement and a full description otherwise, so that a random
        // case that fails can be rebuilt from the message.
        auto agree = [](Encoding encoding, const QByteArray &bytes) {
            const codepage::StrayCount inBytes = codepage::countStrayBytes(encoding, bytes.constData(), bytes.size());
            const QByteArray held = codepage::toEditor(encoding, bytes);
            const codepage::StrayCount inEditor = codepage::editorStrayBytes(encoding, held.constData(), held.size());
            // The editor's offset is turned into a document offset by measuring the text before
            // it. In the page below, the mark and "ab" take five bytes in the editor and six in
            // the document, where the first stray byte stands at 6.
            const qsizetype first =
                inEditor.first < 0 ? -1 : codepage::encodedLength(encoding, held.constData(), inEditor.first);
            if (inEditor.count == inBytes.count && first == inBytes.first)
                return QString();
            return QStringLiteral("%1 %2: %3 from %4 in the bytes, %5 from %6 in the editor's form")
                .arg(codepage::encodingName(encoding), QString::fromLatin1(bytes.toHex(' ')))
                .arg(inBytes.count)
                .arg(inBytes.first)
                .arg(inEditor.count)
                .arg(first);
        };
        // The mark, "ab", the unpaired D800 at 6 and 7, "c", and one last byte at 10, which makes
        // three stray bytes.
        const QByteArray page = hex("fffe6100620000d8630041");
        const codepage::Format format = codepage::detectFormat(page);
        QCOMPARE(format.encoding, Encoding::Utf16Le);
        QCOMPARE(format.strayBytes, 3);
        QCOMPARE(agree(Encoding::Utf16Le, page), QString());

        const QList<QByteArray> utf16Parts = {hex("4100"),     hex("0000"), hex("2d4e"), hex("00d8"),     hex("00dc"),
                                              hex("3dd800de"), hex("ffff"), hex("ff"),   hex("ffdb00de"), hex("00")};
        // Serves GB18030 and UTF-8 alike: pairs, four-byte codes, single bytes that lead nothing,
        // and sequences that are valid in one encoding and broken in the other. Joined at random,
        // the end of one piece can pair with the start of the next.
        const QList<QByteArray> gbParts = {"a",           hex("00"),   hex("80"),       hex("ff"),
                                           hex("d6d0"),   hex("d6"),   hex("8431a439"), hex("81308130"),
                                           hex("e4b8ad"), hex("c3a9"), hex("efbfbf"),   hex("c0af")};
        QRandomGenerator rng(3607);
        for (int round = 0; round < 400; ++round)
            for (const Encoding encoding : {Encoding::Gb18030, Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
                const QList<QByteArray> &parts =
                    encoding == Encoding::Gb18030 || encoding == Encoding::Utf8 ? gbParts : utf16Parts;
                QByteArray bytes;
                for (int i = rng.bounded(12); i > 0; --i)
                    bytes += parts[rng.bounded(parts.size())];
                const QString disagreement = agree(encoding, bytes);
                QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
            }
    }

    // Text from outside in a UTF-16 document: what the editor cannot hold goes in as the bytes of
    // its code units, so it is saved as that character.
    void utf16TextFromOutside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // little-endian
        QTest::newRow("Chinese") << QStringLiteral("中a") << hex("2d4e6100");
        QTest::newRow("zero") << QString(QChar(0)) << hex("0000");
        QTest::newRow("non-character") << QString(QChar(0xFFFF)) << hex("ffff");
        // Typed or pasted, this character would look like the held byte 41. Its four bytes go in
        // instead, so it is saved as the character it was.
        QTest::newRow("stray range") << QString::fromUcs4(U"\U0010FE41") << hex("ffdb41de");
        QTest::newRow("four-byte") << QString::fromUcs4(U"\U0001F600") << hex("3dd800de");
        // A lone surrogate is no character, so it goes in as U+FFFD, which is fd ff in
        // little-endian.
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << hex("fdff");
    }
    void utf16TextFromOutside()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        for (const Encoding encoding : {Encoding::Utf16Le, Encoding::Utf16Be}) {
            const QByteArray held = codepage::fromText(text, encoding);
            QVERIFY(validUtf8(held));
            QByteArray want = bytes;
            if (encoding == Encoding::Utf16Be)
                for (qsizetype i = 0; i + 1 < want.size(); i += 2)
                    std::swap(want[i], want[i + 1]);
            QCOMPARE(codepage::fromEditor(encoding, held.constData(), held.size()).toHex(' '), want.toHex(' '));
            // Bytes held for these characters are what reading the saved file would give again, so
            // nothing may be reported as unfaithful.
            QCOMPARE(codepage::firstUnfaithful(encoding, held.constData(), held.size()), -1);
        }
    }

    // Each offset counts in the editor's bytes and names the first held byte that would merge with
    // what follows once saved and read again; -1 means that the text comes back as it is.
    void firstUnfaithful_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("editor");
        QTest::addColumn<int>("offset");
        const auto Gb = Encoding::Gb18030, Utf8 = Encoding::Utf8, Le = Encoding::Utf16Le;
        const QByteArray wen = QStringLiteral("文").toUtf8();
        QTest::newRow("empty") << Gb << QByteArray() << -1;
        QTest::newRow("GB text") << Gb << QStringLiteral("<p>中文</p>").toUtf8() << -1;
        // Saved, d6 is followed by the first byte of the next character's pair, and the two are
        // read as one character. The offset 1 is that of the held byte behind "x".
        QTest::newRow("GB held lead byte, then a trail") << Gb << "x" + stray(0xd6) + wen << 1;
        // The byte of "a" is 61, which can be the second byte of a GB18030 pair; the blank of the
        // next row is 20, which cannot.
        QTest::newRow("GB held lead byte, then ASCII that is a trail") << Gb << "x" + stray(0xd6) + "abc" << 1;
        QTest::newRow("GB held lead byte, then a blank") << Gb << "x" + stray(0xd6) + " abc" << -1;
        QTest::newRow("GB held lead byte at the end") << Gb << wen + stray(0xd6) << -1;
        // Saved, the four pieces read 81 30 81 30, a complete four-byte code, though each held
        // byte has just an ASCII digit after it.
        QTest::newRow("GB pieces of a four-byte code") << Gb << "ab" + stray(0x81) + "0" + stray(0x81) + "0" << 2;
        QTest::newRow("GB zero and strays") << Gb << stray(0) + stray(0x80) + stray(0xff) << -1;
        QTest::newRow("UTF-8 stray bytes of a character") << Utf8 << "a" + stray(0xe4) + stray(0xb8) + stray(0xad) << 1;
        // Saved, c3 is followed by c2, the lead byte of the next character, so it stays a stray
        // byte and that character stays whole. The next row has a9 behind it, which completes a
        // character.
        QTest::newRow("UTF-8 held lead, then a character") << Utf8 << "a" + stray(0xc3) + "©" << -1;
        QTest::newRow("UTF-8 held lead, then a held continuation") << Utf8 << "ab" + stray(0xc3) + stray(0xa9) << 2;
        QTest::newRow("UTF-16 lone byte at the end") << Le << "a" + stray(0x41) << -1;
        // One byte without a partner shifts the units after it: 41 would join the first byte of
        // "b". At the end of the text, as in the row above, it has nothing to join.
        QTest::newRow("UTF-16 lone byte, then text") << Le << wen + stray(0x41) + "b" << 3;
        // These bytes are the pair D800 DC00, which would be read back as the single character
        // U+10000 and not as four held bytes.
        QTest::newRow("UTF-16 halves of a pair") << Le << "a" + stray(0) + stray(0xd8) + stray(0) + stray(0xdc) << 1;
        // A zero unit is held as two bytes when it is read as well, so this form is already the
        // one that comes back.
        QTest::newRow("UTF-16 zero unit") << Le << stray(0) + stray(0) + "a" << -1;
    }
    void firstUnfaithful()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, editor);
        QFETCH(int, offset);
        QCOMPARE(codepage::firstUnfaithful(encoding, editor.constData(), editor.size()), offset);
    }

    // Real pages in the encoding each is known to be in: those of this repository (the effect files
    // are GB18030 pages), and the corpus of pages from elsewhere when there is one.
    void effectPages()
    {
        QStringList checked;
        QDirIterator effects(QFINDTESTDATA("../../dat"), {QStringLiteral("*.htm"), QStringLiteral("*.html")},
                             QDir::Files, QDirIterator::Subdirectories);
        while (effects.hasNext()) {
            QFile f(effects.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const codepage::Format format = codepage::detectFormat(f.readAll());
            // The file name goes into the message because the loop stops at the first page that
            // fails.
            QVERIFY2(format.encoding == Encoding::Gb18030 && format.strayBytes == 0, qPrintable(f.fileName()));
            checked << f.fileName();
        }
        // Without this the test would pass after checking nothing if no page were found.
        QVERIFY(!checked.isEmpty());
    }
    void corpusPages()
    {
        const QString corpus = corpusDir();
        QFile origin(QDir(corpus).filePath(QStringLiteral("ORIGIN.md")));
        // The empty folder name has to be tested as well: a QDir of an empty path means the
        // working directory, where some other ORIGIN.md might be opened.
        if (corpus.isEmpty() || !origin.open(QIODevice::ReadOnly | QIODevice::Text))
            QSKIP("No corpus of real pages (the shared folder's corpus/ or QUILLORA_CORPUS_DIR)");
        QStringList header;
        for (const QString &line : QString::fromUtf8(origin.readAll()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char('|')))
                continue;
            // A line "| a | b |" splits into an empty cell, a, b and another empty cell, so the
            // first and the last are dropped.
            QStringList cells = line.trimmed().split(QLatin1Char('|')).mid(1);
            cells.removeLast();
            for (QString &cell : cells)
                cell = cell.trimmed().remove(QLatin1Char('`'));
            // The first table line gives the column names for all later ones, so the columns may
            // stand in any order.
            if (header.isEmpty()) {
                header = cells;
                continue;
            }
            // A missing column gives the index -1, for which value() returns an empty string;
            // without a file column each row is then skipped below.
            const QString file = cells.value(header.indexOf(QStringLiteral("file")));
            const QString encoding = cells.value(header.indexOf(QStringLiteral("encoding")));
            // Skips the separator line under the header, whose cells start with dashes, and rows
            // that name no file.
            if (file.isEmpty() || file.startsWith(QLatin1Char('-')))
                continue;
            QFile f(QDir(corpus).filePath(file));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            const codepage::Format format = codepage::detectFormat(f.readAll());
            // The encoding cell has to be spelled exactly as encodingName writes it, since the two
            // are compared as text.
            QVERIFY2(codepage::encodingName(format.encoding) == encoding && format.strayBytes == 0,
                     qPrintable(QStringLiteral("%1: %2 with %3 stray bytes, expected %4")
                                    .arg(file, codepage::encodingName(format.encoding))
                                    .arg(format.strayBytes)
                                    .arg(encoding)));
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
