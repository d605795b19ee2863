// The GB18030 <-> editor (UTF-8) converter: stray bytes, sample characters, invalid editor
// bytes, round trips of arbitrary bytes, and agreement with Python's gb18030 codec
// (gb18030_oracle.py, which states the GB18030-2022 exceptions) on exhaustive and random data.
#include "encoding/CodePage.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using codepage::decodeForDisplay;
using codepage::gbLength;
using codepage::toEditor;
using codepage::toGb;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// UTF-8 form of any value up to 0x1FFFFF, surrogates included (to build invalid editor bytes).
QByteArray utf8(char32_t cp)
{
    QByteArray b;
    if (cp < 0x80) {
        b += char(cp);
    } else if (cp < 0x800) {
        b += char(0xC0 | cp >> 6);
        b += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        b += char(0xE0 | cp >> 12);
        b += char(0x80 | (cp >> 6 & 0x3F));
        b += char(0x80 | (cp & 0x3F));
    } else {
        b += char(0xF0 | cp >> 18);
        b += char(0x80 | (cp >> 12 & 0x3F));
        b += char(0x80 | (cp >> 6 & 0x3F));
        b += char(0x80 | (cp & 0x3F));
    }
    return b;
}

// The editor's character for stray byte b.
QByteArray stray(uchar b)
{
    return utf8(codepage::StrayBase | b);
}

// A string of UTF-16 units, lone surrogates allowed.
QString units(std::initializer_list<char16_t> u)
{
    QString s;
    for (char16_t c : u)
        s += QChar(c);
    return s;
}

QByteArray difference(const QByteArray &got, const QByteArray &want)
{
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const qsizetype from = qMax<qsizetype>(0, i - 8);
    return "sizes " + QByteArray::number(got.size()) + " and " + QByteArray::number(want.size()) +
           ", first difference at " + QByteArray::number(i) + ": got ..." + got.mid(from, 24).toHex(' ') + " want ..." +
           want.mid(from, 24).toHex(' ');
}

#define COMPARE_BYTES(got, want)                                                                                       \
    do {                                                                                                               \
        const QByteArray g_ = (got);                                                                                   \
        const QByteArray w_ = (want);                                                                                  \
        QVERIFY2(g_ == w_, difference(g_, w_).constData());                                                            \
    } while (false)

// Markup with Chinese text, line ends of all kinds, rare BMP characters, supplementary ones.
QByteArray mixedText(quint32 seed, qsizetype size)
{
    static const char *const markup[] = {
        "<p>",
        "</p>",
        "<div class=\"main\">",
        "</div>",
        "<a href=\"index.htm\" target=\"_blank\">",
        "</a>",
        "<br>",
        "&nbsp;",
        "<td width=\"50%\">",
        " ",
        "<img src=\"a.gif\" alt=\"",
        "<script language=\"JavaScript\">",
        "document.write(\"",
        "\t",
    };
    static const char16_t punctuation[] = u"，。、；：？！“”‘’（）《》【】…—·";
    static const char *const endings[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    QRandomGenerator rng(seed);
    QByteArray out;
    while (out.size() < size) {
        switch (rng.bounded(10)) {
        case 0:
        case 1:
        case 2:
            out += markup[rng.bounded(int(std::size(markup)))];
            break;
        case 3:
            out += endings[rng.bounded(int(std::size(endings)))];
            break;
        case 4:
        case 5:
        case 6:
            for (int i = rng.bounded(1, 30); i > 0; --i) {
                if (rng.bounded(8) == 0)
                    out += utf8(punctuation[rng.bounded(int(std::size(punctuation)) - 1)]);
                else
                    out += utf8(0x4E00 + rng.bounded(0x9FA6 - 0x4E00));
            }
            break;
        case 7:
            for (int i = rng.bounded(1, 12); i > 0; --i)
                out += char(rng.bounded(0x20, 0x7F));
            break;
        case 8:
            for (int i = rng.bounded(1, 4); i > 0; --i) {
                char32_t cp = rng.bounded(0x80, 0x10000);
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD;
                out += utf8(cp);
            }
            break;
        default:
            out += utf8(rng.bounded(0x10000, int(codepage::StrayBase))); // below the stray range
            break;
        }
    }
    return out;
}

// Bytes chosen so that lead, trail and digit bytes meet often: valid and broken two- and
// four-byte sequences, 0x80, 0x7F and 0xFF at every position.
QByteArray hostileBytes(quint32 seed, qsizetype size)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    out.reserve(size + 4);
    while (out.size() < size) {
        switch (rng.bounded(9)) {
        case 0:
            out += char(rng.bounded(0x81, 0xFF));
            break; // lead
        case 1:
            out += char(rng.bounded(0x30, 0x3A));
            break; // digit
        case 2:
            out += char(rng.bounded(0x40, 0xFF));
            break; // trail
        case 3:
            out += "\x80\x7F\xFF"[rng.bounded(3)];
            break;
        case 4:
            out += char(rng.bounded(0x00, 0x80));
            break; // ASCII
        case 5: {  // four-byte shape
            const int b1 = rng.bounded(2) ? rng.bounded(0x81, 0x85) : rng.bounded(0x81, 0xFF);
            out += char(b1);
            out += char(rng.bounded(0x30, 0x3A));
            out += char(rng.bounded(0x81, 0xFF));
            out += char(rng.bounded(0x30, 0x3A));
            break;
        }
        default:
            out += char(rng.bounded(256));
            break;
        }
    }
    return out;
}

QByteArray randomBytes(quint32 seed, qsizetype size)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

} // namespace

class TestCodePage : public QObject {
    Q_OBJECT

    QString m_python;
    QString m_script;
    QTemporaryDir m_dir;

    // Runs gb18030_oracle.py on data; the result, or an error message. Without python3 the
    // oracle cannot run, and every test that needs it fails saying so.
    bool oracle(const char *mode, const QByteArray &data, QByteArray &result, QByteArray &error)
    {
        if (m_python.isEmpty()) {
            error = "python3 not found on PATH: the GB18030 oracle (gb18030_oracle.py) needs it";
            return false;
        }
        const QString in = m_dir.filePath(QStringLiteral("in.bin"));
        const QString out = m_dir.filePath(QStringLiteral("out.bin"));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            error = "cannot write " + in.toUtf8();
            return false;
        }
        f.close();
        QFile::remove(out);
        QProcess p;
        p.start(m_python, {m_script, QString::fromLatin1(mode), in, out});
        if (!p.waitForStarted(-1)) {
            error = "cannot start " + m_python.toUtf8() + ": " + p.errorString().toUtf8();
            return false;
        }
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = "oracle " + QByteArray(mode) + " failed: " + p.readAllStandardError();
            return false;
        }
        QFile r(out);
        if (!r.open(QIODevice::ReadOnly)) {
            error = "oracle wrote no output";
            return false;
        }
        result = r.readAll();
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        m_script = QFINDTESTDATA("gb18030_oracle.py");
        // Builds the tables outside of any one test, and checks they are complete.
        QCOMPARE(toEditor(hex("d6d0")), utf8(0x4E2D));
    }

    // Each input is GB18030 with stray bytes; the editor holds each as its own character
    // (S below) and the way back restores the input.
    void strayBytes_data()
    {
        QTest::addColumn<QByteArray>("gb");
        QTest::addColumn<QByteArray>("editor");
        QTest::newRow("0x80") << hex("418042") << hex("41") + stray(0x80) + hex("42");
        QTest::newRow("0xFF") << hex("41ff42") << hex("41") + stray(0xff) + hex("42");
        QTest::newRow("0x80 before a character") << hex("80d6d0") << stray(0x80) + hex("e4b8ad");
        QTest::newRow("lead before blank") << hex("c420") << stray(0xc4) + hex("20");
        QTest::newRow("lead before <") << hex("d63c2f703e") << stray(0xd6) + hex("3c2f703e");
        QTest::newRow("lead + 0x7F") << hex("c47f") << stray(0xc4) + hex("7f");
        QTest::newRow("lead + 0xFF") << hex("c4ff") << stray(0xc4) + stray(0xff);
        QTest::newRow("lead at end") << hex("d6d0d6") << hex("e4b8ad") + stray(0xd6);
        QTest::newRow("lead alone") << hex("fe") << stray(0xfe);
        QTest::newRow("lead + CR LF") << hex("b00d0a") << stray(0xb0) + hex("0d0a");
        QTest::newRow("4-byte missing last byte") << hex("81308130"
                                                         "813081")
                                                  << hex("c280") + stray(0x81) + hex("30") + stray(0x81);
        QTest::newRow("4-byte missing two bytes") << hex("8130") << stray(0x81) + hex("30");
        QTest::newRow("4-byte with blank third") << hex("81302030") << stray(0x81) + hex("302030");
        // The lead is stray; the third and fourth bytes then make a two-byte character.
        QTest::newRow("4-byte with letter fourth") << hex("81308141") << stray(0x81) + hex("30e4b884");
        QTest::newRow("4-byte after U+FFFF") << hex("8431a530") << stray(0x84) + hex("31") + stray(0xa5) + hex("30");
        QTest::newRow("4-byte reserved lead 0x85")
            << hex("85308130") << stray(0x85) + hex("30") + stray(0x81) + hex("30");
        QTest::newRow("4-byte below U+10000") << hex("8f39fe39") << stray(0x8f) + hex("39") + stray(0xfe) + hex("39");
        QTest::newRow("4-byte after U+10FFFF") << hex("e3329a36") << stray(0xe3) + hex("32") + stray(0x9a) + hex("36");
        QTest::newRow("4-byte last shape") << hex("fe39fe39") << stray(0xfe) + hex("39") + stray(0xfe) + hex("39");
        // A stray lead followed by a byte that is a UTF-8 lead: still nothing valid in UTF-8.
        QTest::newRow("stray lead, digit, char") << hex("c230b0a1") << stray(0xc2) + hex("30e5958a");
        QTest::newRow("stray before supplementary") << hex("ff90308130") << stray(0xff) + hex("f0908080");
        // The codes of the code points that stand for stray bytes are read as stray bytes.
        // Non-characters, which Scintilla would split into bytes.
        QTest::newRow("code of U+FFFF") << hex("8431a439") << stray(0x84) + hex("31") + stray(0xa4) + hex("39");
        QTest::newRow("code of U+1FFFE") << hex("95328234") << stray(0x95) + hex("32") + stray(0x82) + hex("34");
        QTest::newRow("code of U+10FFFF") << hex("e3329a35") << stray(0xe3) + hex("32") + stray(0x9a) + hex("35");
        QTest::newRow("code of U+10FE00") << hex("e331e534") << stray(0xe3) + hex("31") + stray(0xe5) + hex("34");
        QTest::newRow("code of U+10FE80") << hex("e331f232") << stray(0xe3) + hex("31") + stray(0xf2) + hex("32");
        QTest::newRow("code of U+10FEFF") << hex("e331fe39") << stray(0xe3) + hex("31") + stray(0xfe) + hex("39");
    }

    void strayBytes()
    {
        QFETCH(QByteArray, gb);
        QFETCH(QByteArray, editor);
        COMPARE_BYTES(toEditor(gb), editor);
        COMPARE_BYTES(toGb(editor), gb);
        QCOMPARE(gbLength(editor.constData(), editor.size()), gb.size());
    }

    // One character each way. The rows marked 2022 are the code points where GB18030-2022 (and
    // -2005 for U+1E3F) differs from Python's GB18030-2000 codec.
    void characters_data()
    {
        QTest::addColumn<QByteArray>("gb");
        QTest::addColumn<uint>("cp");
        QTest::newRow("啊") << hex("b0a1") << 0x554Au;
        QTest::newRow("中") << hex("d6d0") << 0x4E2Du;
        QTest::newRow("ideographic space") << hex("a1a1") << 0x3000u;
        QTest::newRow("middle dot") << hex("a1a4") << 0x00B7u;
        QTest::newRow("euro sign") << hex("a2e3") << 0x20ACu;
        QTest::newRow("first GBK code") << hex("8140") << 0x4E02u;
        QTest::newRow("GBK compatibility ideograph") << hex("fe40") << 0xFA0Cu;
        QTest::newRow("user area AAA1") << hex("aaa1") << 0xE000u;
        QTest::newRow("user area A140") << hex("a140") << 0xE4C6u;
        QTest::newRow("user area FEFE") << hex("fefe") << 0xE4C5u;
        QTest::newRow("A3A0 PUA") << hex("a3a0") << 0xE5E5u;
        QTest::newRow("U+0080") << hex("81308130") << 0x0080u;
        QTest::newRow("U+FFFD") << hex("8431a437") << 0xFFFDu;
        QTest::newRow("U+FFFD") << hex("8431a437") << 0xFFFDu;
        QTest::newRow("U+10000") << hex("90308130") << 0x10000u;
        QTest::newRow("U+10FDFF") << hex("e331e533") << 0x10FDFFu;
        QTest::newRow("U+10FF00") << hex("e3328130") << 0x10FF00u;
        QTest::newRow("U+10FFFD") << hex("e3329a33") << 0x10FFFDu;
        QTest::newRow("U+20087") << hex("95329031") << 0x20087u;
        QTest::newRow("FE51 stays PUA") << hex("fe51") << 0xE816u;
        QTest::newRow("FE91 stays PUA") << hex("fe91") << 0xE855u;
        QTest::newRow("2022 A8BC") << hex("a8bc") << 0x1E3Fu;
        QTest::newRow("2022 8135F437") << hex("8135f437") << 0xE7C7u;
        QTest::newRow("2022 A6D9") << hex("a6d9") << 0xFE10u;
        QTest::newRow("2022 A6DA") << hex("a6da") << 0xFE12u;
        QTest::newRow("2022 A6DB") << hex("a6db") << 0xFE11u;
        QTest::newRow("2022 A6F3") << hex("a6f3") << 0xFE19u;
        QTest::newRow("2022 84318236") << hex("84318236") << 0xE78Du;
        QTest::newRow("2022 84318237") << hex("84318237") << 0xE78Fu;
        QTest::newRow("2022 84318335") << hex("84318335") << 0xE796u;
        QTest::newRow("2022 FE59") << hex("fe59") << 0x9FB4u;
        QTest::newRow("2022 FEA0") << hex("fea0") << 0x9FBBu;
        QTest::newRow("2022 82359037") << hex("82359037") << 0xE81Eu;
        QTest::newRow("2022 82359134") << hex("82359134") << 0xE864u;
    }

    void characters()
    {
        QFETCH(QByteArray, gb);
        QFETCH(uint, cp);
        const char32_t c = cp;
        const QString text = QString::fromUcs4(&c, 1);
        COMPARE_BYTES(toEditor(gb), utf8(cp));
        COMPARE_BYTES(toGb(utf8(cp)), gb);
        COMPARE_BYTES(toGb(text), gb);
        QCOMPARE(decodeForDisplay(gb), text);
        QCOMPARE(gbLength(utf8(cp)), gb.size());
        // Between ASCII, where the 8-byte fast path runs up to the character.
        const QByteArray pad("0123456789abcdef");
        COMPARE_BYTES(toEditor(pad + gb + pad), pad + utf8(cp) + pad);
        COMPARE_BYTES(toGb(pad + utf8(cp) + pad), pad + gb + pad);
    }

    // Editor bytes that are not valid UTF-8 go out unchanged. (Read back, such bytes may well
    // form GB18030 characters: only the GB18030 -> editor -> GB18030 direction is exact.)
    void invalidEditorBytes_data()
    {
        QTest::addColumn<QByteArray>("editor");
        QTest::addColumn<QByteArray>("gb");
        QTest::newRow("lone high surrogate") << hex("41eda080") << hex("41eda080");
        QTest::newRow("lone low surrogate") << hex("edb08041") << hex("edb08041");
        QTest::newRow("surrogate pair in 3-byte forms") << hex("eda0bdedb2a9") << hex("eda0bdedb2a9");
        QTest::newRow("overlong slash") << hex("c0af") << hex("c0af");
        QTest::newRow("overlong NUL") << hex("c080") << hex("c080");
        QTest::newRow("overlong 3-byte") << hex("e080af") << hex("e080af");
        QTest::newRow("overlong 4-byte") << hex("f0808080") << hex("f0808080");
        QTest::newRow("above U+10FFFF") << hex("f4908080") << hex("f4908080");
        QTest::newRow("F5 lead") << hex("f5808080") << hex("f5808080");
        QTest::newRow("truncated at end") << hex("e4b8") << hex("e4b8");
        QTest::newRow("truncated before ASCII") << hex("e4b841") << hex("e4b841");
        QTest::newRow("lone continuations") << hex("80bf") << hex("80bf");
        QTest::newRow("FE FF") << hex("feff") << hex("feff");
        QTest::newRow("valid then continuation") << hex("e4b8ad80") << hex("d6d080");
        QTest::newRow("truncated then valid") << hex("e4e4b8ad") << hex("e4d6d0");
    }

    void invalidEditorBytes()
    {
        QFETCH(QByteArray, editor);
        QFETCH(QByteArray, gb);
        COMPARE_BYTES(toGb(editor), gb);
        QCOMPARE(gbLength(editor), gb.size());
    }

    void fragmentsAndDisplayNames()
    {
        // Fragments: CR LF kept, a lone surrogate written as U+FFFD, a pair as one character.
        COMPARE_BYTES(toGb(QStringLiteral("<p>中文</p>\r\n")), QByteArray("<p>\xD6\xD0\xCE\xC4</p>\r\n"));
        COMPARE_BYTES(toGb(units({u'a', 0xD800, u'b'})), hex("618431a43762"));
        COMPARE_BYTES(toGb(units({0xDC00})), hex("8431a437"));
        COMPARE_BYTES(toGb(units({0xD800, 0xDC00})), hex("90308130"));
        COMPARE_BYTES(toGb(QString()), QByteArray());
        // Display: one U+FFFD per stray byte.
        QCOMPARE(decodeForDisplay(hex("8041c4e3ff")), units({0xFFFD, u'A', u'你', 0xFFFD}));
        QCOMPARE(decodeForDisplay(hex("8130812041")), units({0xFFFD, u'0', 0xFFFD, u' ', u'A'}));
        QCOMPARE(decodeForDisplay(hex("e3329a33")), units({0xDBFF, 0xDFFD}));
        QCOMPARE(decodeForDisplay(hex("e331fe39")), units({0xFFFD, u'1', 0xFFFD, u'9'}));
        QCOMPARE(decodeForDisplay(QByteArray()), QString());
        // Text from outside: a character of the stray range goes in as the stray bytes of its
        // code, so it is saved as that character; going out, a stray byte is U+FFFD.
        const char32_t reserved = codepage::StrayBase + 0xFF;
        const QString outside = QStringLiteral("中") + QString::fromUcs4(&reserved, 1) + QChar(0);
        COMPARE_BYTES(codepage::fromText(outside, codepage::Encoding::Gb18030),
                      hex("e4b8ad") + stray(0xe3) + hex("31") + stray(0xfe) + hex("39") + stray(0));
        COMPARE_BYTES(toGb(codepage::fromText(outside, codepage::Encoding::Gb18030)), toGb(outside));
        const QByteArray held = hex("61") + stray(0x80) + stray(0) + hex("e4b8ad");
        QCOMPARE(codepage::toText(held.constData(), held.size()), units({u'a', 0xFFFD, 0, u'中'}));
        // Empty and null input.
        QVERIFY(toEditor(nullptr, 0).isEmpty());
        QVERIFY(toGb(nullptr, 0).isEmpty());
        QCOMPARE(gbLength(nullptr, 0), 0);
    }

    // Any bytes survive GB18030 -> editor -> GB18030; the editor form's GB18030 length is the
    // input's length.
    void roundTripOfAnyBytes_data()
    {
        QTest::addColumn<QByteArray>("gb");
        QTest::newRow("a million uniform bytes") << randomBytes(1, 1000000);
        QTest::newRow("a million hostile bytes") << hostileBytes(2, 1000000);
        QTest::newRow("mixed text with junk") << mixedText(3, 200000) + hostileBytes(4, 1000) + mixedText(5, 1000);
    }

    void roundTripOfAnyBytes()
    {
        QFETCH(QByteArray, gb);
        const QByteArray editor = toEditor(gb);
        COMPARE_BYTES(toGb(editor), gb);
        QCOMPARE(gbLength(editor), gb.size());
    }

    // Short strings, so that every kind of sequence also meets the end of the data.
    void roundTripOfShortStrings()
    {
        QRandomGenerator rng(6);
        for (int i = 0; i < 20000; ++i) {
            const QByteArray gb = hostileBytes(rng.generate(), rng.bounded(0, 24)).left(rng.bounded(0, 24));
            const QByteArray editor = toEditor(gb);
            QVERIFY2(toGb(editor) == gb, gb.toHex(' ').constData());
            QVERIFY2(gbLength(editor) == gb.size(), gb.toHex(' ').constData());
        }
    }

    // Every code point (surrogates aside) against Python's codec, in both directions.
    void oracleEveryCodePoint()
    {
        // All but the code points that stand for zero and stray bytes in the editor, and the
        // non-characters, which the editor holds as stray bytes.
        QByteArray text;
        for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
            const bool stray = cp == codepage::StrayBase ||
                               (cp >= codepage::StrayBase + 0x80 && cp <= codepage::StrayBase + 0xFF) ||
                               (cp & 0xFFFE) == 0xFFFE;
            if ((cp < 0xD800 || cp > 0xDFFF) && !stray)
                text += utf8(cp);
        }
        QByteArray expected, error;
        QVERIFY2(oracle("encode", text, expected, error), error.constData());
        COMPARE_BYTES(toGb(text), expected);
        QCOMPARE(gbLength(text), expected.size());
        COMPARE_BYTES(toEditor(expected), text);
    }

    // Every two-byte and four-byte shape, assigned or not, each followed by a full stop so that
    // each is judged on its own: characters and stray bytes must be those Python finds.
    void oracleEveryCode()
    {
        QByteArray gb;
        gb.reserve(8000000);
        for (int a = 0x80; a <= 0xFF; ++a) {
            for (int b = 0; b <= 0xFF; ++b)
                gb += char(a), gb += char(b), gb += '.';
        }
        for (int a = 0x81; a <= 0xFE; ++a)
            for (int b = 0x30; b <= 0x39; ++b)
                for (int c = 0x81; c <= 0xFE; ++c)
                    for (int d = 0x30; d <= 0x39; ++d)
                        gb += char(a), gb += char(b), gb += char(c), gb += char(d), gb += '.';
        QByteArray expected, error;
        QVERIFY2(oracle("editor", gb, expected, error), error.constData());
        const QByteArray editor = toEditor(gb);
        COMPARE_BYTES(editor, expected);
        COMPARE_BYTES(toGb(editor), gb);
    }

    // Documents of markup and Chinese text, as the editor holds them.
    void oracleMixedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("seed 11") << mixedText(11, 300000);
        QTest::newRow("seed 12") << mixedText(12, 300000);
        QTest::newRow("short") << mixedText(13, 40);
    }

    void oracleMixedText()
    {
        QFETCH(QByteArray, text);
        QByteArray expected, error;
        QVERIFY2(oracle("encode", text, expected, error), error.constData());
        COMPARE_BYTES(toGb(text), expected);
        QCOMPARE(gbLength(text), expected.size());
        COMPARE_BYTES(toEditor(expected), text);
        QByteArray decoded;
        QVERIFY2(oracle("decode", expected, decoded, error), error.constData());
        COMPARE_BYTES(decoded, text);
    }

    // Random bytes full of broken sequences: which bytes are stray, and what the rest decode
    // to, must be what Python finds.
    void oracleHostileBytes_data()
    {
        QTest::addColumn<QByteArray>("gb");
        QTest::newRow("hostile") << hostileBytes(21, 500000);
        QTest::newRow("uniform") << randomBytes(22, 500000);
    }

    void oracleHostileBytes()
    {
        QFETCH(QByteArray, gb);
        QByteArray expected, error;
        QVERIFY2(oracle("editor", gb, expected, error), error.constData());
        const QByteArray editor = toEditor(gb);
        COMPARE_BYTES(editor, expected);
        COMPARE_BYTES(toGb(editor), gb);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "test_codepage.moc"
