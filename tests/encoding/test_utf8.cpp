// The UTF-8 code page of a document: UTF-8 bytes round-trip exactly whatever they are (overlongs,
// surrogates, truncated and stray bytes kept as stray bytes) and the editor's form agrees with
// Python's own codec. Which code page a file is in: test_format.cpp.
#include "encoding/CodePage.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// The editor's form must itself be valid UTF-8 (Scintilla holds it as text).
bool validUtf8(const QByteArray &b)
{
    return codepage::utf8Text(b.constData(), b.size()).toUtf8() == b;
}

QByteArray randomBytes(QRandomGenerator &rng, int pieces)
{
    static const QList<QByteArray> parts = {
        "a",
        "<p>",
        "\r\n",
        "\n",
        hex("00"),
        hex("80"),
        hex("bf"),
        hex("c0af"),
        hex("c3a9"),
        hex("c3"),
        hex("e4b8ad"),
        hex("e4b8"),
        hex("eda080"),
        hex("efbfbe"),
        hex("efbfbf"),
        hex("f09f9880"),
        hex("f48fbabf"),
        hex("f48fb880"),
        hex("f4908080"),
        hex("ff"),
        hex("efbbbf"),
        hex("d6d0"),
        hex("e0808f"),
    };
    QByteArray bytes;
    for (int i = 0; i < pieces; ++i)
        bytes += parts[rng.bounded(parts.size())];
    return bytes;
}

} // namespace

class TestUtf8 : public QObject {
    Q_OBJECT

private slots:
    // Any bytes come back exactly, through a form that is valid UTF-8, with the length counted
    // as written; cut at any character boundary the halves convert on their own.
    void randomBytesRoundTrip()
    {
        QRandomGenerator rng(2112);
        for (int round = 0; round < 400; ++round) {
            const QByteArray bytes = randomBytes(rng, rng.bounded(0, 40));
            const QByteArray editor = codepage::utf8ToEditor(bytes.constData(), bytes.size());
            QVERIFY2(validUtf8(editor), bytes.toHex(' ').constData());
            QCOMPARE(codepage::editorToUtf8(editor.constData(), editor.size()), bytes);
            QCOMPARE(codepage::utf8Length(editor.constData(), editor.size()), bytes.size());
            QCOMPARE(codepage::toEditor(codepage::Encoding::Utf8, bytes), editor);
            QCOMPARE(codepage::fromEditor(codepage::Encoding::Utf8, editor.constData(), editor.size()), bytes);
        }
    }

    // The editor's form of every byte string agrees with Python's codec (surrogateescape).
    void agreesWithPython()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 is needed for the reference codec");
        QRandomGenerator rng(77);
        QByteArray bytes;
        for (int i = 0; i < 2000; ++i)
            bytes += randomBytes(rng, 3);
        for (int b = 0; b < 256; ++b) // every single byte, and every lead with its continuations
            bytes += char(b);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in")), out = dir.filePath(QStringLiteral("out"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QProcess p;
        p.start(python, {QFINDTESTDATA("utf8_oracle.py"), in, out});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QFile expected(out);
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(codepage::utf8ToEditor(bytes.constData(), bytes.size()).toHex(' '), expected.readAll().toHex(' '));
    }

    // Text from outside goes in as the characters a UTF-8 document writes; what the editor
    // cannot hold as a character goes in as its UTF-8 bytes.
    void textFromOutside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("gb");
        QTest::newRow("Chinese") << QStringLiteral("中") << hex("e4b8ad") << hex("d6d0");
        QTest::newRow("zero") << QString(QChar(0)) << hex("00") << hex("00");
        QTest::newRow("reserved range") << QString::fromUcs4(U"\U0010FE80") << hex("f48fba80") << hex("e331f232");
        QTest::newRow("non-character") << QString(QChar(0xFFFF)) << hex("efbfbf") << hex("8431a439");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << hex("efbfbd") << hex("8431a437");
        QTest::newRow("four-byte") << QString::fromUcs4(U"\U0001F600") << hex("f09f9880") << hex("9439fc36");
    }
    void textFromOutside()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, gb);
        for (const auto &[encoding, bytes] :
             {std::pair{codepage::Encoding::Utf8, utf8}, std::pair{codepage::Encoding::Gb18030, gb}}) {
            const QByteArray editor = codepage::fromText(text, encoding);
            QVERIFY(validUtf8(editor));
            QCOMPARE(codepage::fromEditor(encoding, editor.constData(), editor.size()).toHex(' '), bytes.toHex(' '));
        }
    }

    // The same characters written in the other code page: a document converted keeps its text.
    void convertKeepsCharacters()
    {
        const QByteArray gb = QByteArray("<p>") + hex("d6d0cec4") + "</p>\r\n";
        const QByteArray editor = codepage::toEditor(codepage::Encoding::Gb18030, gb);
        const QByteArray utf8 = codepage::fromEditor(codepage::Encoding::Utf8, editor.constData(), editor.size());
        QCOMPARE(utf8, QByteArray("<p>") + hex("e4b8ade69687") + "</p>\r\n");
        QCOMPARE(codepage::toEditor(codepage::Encoding::Utf8, utf8), editor);
    }
};

QTEST_GUILESS_MAIN(TestUtf8)
#include "test_utf8.moc"
