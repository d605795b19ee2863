// File names as bytes: every byte string comes back from its QString as it was (valid UTF-8 read
// as UTF-8, like Qt's own names, the rest held as stray-byte characters), names that are not
// UTF-8 show readably (as GB18030) in messages, and a dropped file's address keeps its bytes.
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"

#include <QDir>
#include <QUrl>
#include <QtTest>

using namespace encoding;

// Qt Test calls a function ending in _data first, then runs its namesake once per row, so the
// column names and types there must match the QFETCH lines.
class TestFileNames : public QObject {
    Q_OBJECT

private slots:
    void bytesComeBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8"); // valid UTF-8: the QString is the UTF-8 reading
        QTest::newRow("ASCII path") << QByteArray("/srv/site/index.htm") << true;
        QTest::newRow("UTF-8 name") << QByteArray("/tmp/\xe9\xa6\x96\xe9\xa1\xb5.htm") << true;
        QTest::newRow("4-byte UTF-8") << QByteArray("\xf0\x9f\x98\x80.htm") << true;
        // These bytes are 首页 in GB18030. 0xca opens a two-byte UTF-8 sequence, but 0xd7 cannot
        // continue it, so the name is not UTF-8.
        QTest::newRow("GB18030 name") << QByteArray("\xca\xd7\xd2\xb3.htm") << false;
        QTest::newRow("UTF-8 folder, GB18030 name")
            << QByteArray("/tmp/\xe6\x96\x87\xe6\xa1\xa3/\xca\xd7\xd2\xb3.htm") << false;
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
        // Read as U+002F, c0 af would be written back as the single byte 2f: a different name,
        // with one more path separator.
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xafz") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("ab\xe4\xb8") << false;
        // Well-formed UTF-8 for U+10FE80, but that character stands for the stray byte 0x80: let
        // through as it is, its four bytes would come back as one.
        QTest::newRow("UTF-8 of a stray-byte character") << QByteArray("\xf4\x8f\xba\x80") << false;
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b <= 0xff; ++b)
                all += char(b);
            return all;
        }() << false;
    }
    void bytesComeBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString name = fileNameFromBytes(bytes);
        QCOMPARE(fileNameToBytes(name), bytes);
        // A U+FFFD in the name would mean that the value of a byte was lost.
        if (utf8)
            QCOMPARE(name, QString::fromUtf8(bytes));
        else
            QVERIFY(!name.contains(QChar(QChar::ReplacementCharacter)));
    }

    // A stray byte is the character CodePage.h holds it as.
    void strayBytesAreTheCodePagesCharacters()
    {
        const QString name = fileNameFromBytes("\xca");
        // The character lies above U+FFFF and takes two QChars. QCOMPARE leaves the test on
        // failure, so name[1] below is within the string.
        QCOMPARE(name.size(), 2);
        QCOMPARE(QChar::surrogateToUcs4(name[0], name[1]), codepage::StrayBase + 0xca);
    }

    void shownToTheUser_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8 as it is") << QByteArray("/tmp/\xe9\xa6\x96\xe9\xa1\xb5.htm") << "/tmp/首页.htm";
        QTest::newRow("GB18030 read as GB18030") << QByteArray("/tmp/\xca\xd7\xd2\xb3.htm") << "/tmp/首页.htm";
        // The whole path is not UTF-8, and reading all of it as GB18030 would garble the UTF-8
        // folder, so the encoding is chosen per path part.
        QTest::newRow("each part on its own")
            << QByteArray("/\xe6\x96\x87\xe6\xa1\xa3/\xca\xd7\xd2\xb3.htm") << "/文档/首页.htm";
        // 0xff begins no character in UTF-8 or GB18030 and shows as U+FFFD (ef bf bd), so a shown
        // name cannot be turned back into its bytes.
        QTest::newRow("no encoding at all") << QByteArray("/tmp/a\xff.htm") << "/tmp/a\xef\xbf\xbd.htm";
    }
    void shownToTheUser()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(displayFileName(fileNameFromBytes(bytes)), shown);
    }

    void addressesKeepTheirBytes()
    {
        const QByteArray gb = "/tmp/\xca\xd7\xd2\xb3.htm";
        QCOMPARE(fileNameToBytes(fileNameFromUrl(QUrl(QStringLiteral("file:///tmp/%CA%D7%D2%B3.htm")))), gb);
        // The slash is exempt from escaping, so this builds the same address as the line above,
        // from the bytes themselves.
        QCOMPARE(fileNameToBytes(fileNameFromUrl(QUrl(QString::fromLatin1("file://" + gb.toPercentEncoding("/"))))),
                 gb);
        QCOMPARE(fileNameFromUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/首页 1.htm"))),
                 QStringLiteral("/tmp/首页 1.htm"));
        // An address that is not a local file gives an empty name.
        QCOMPARE(fileNameFromUrl(QUrl(QStringLiteral("http://example.com/a.htm"))), QString());
    }

    void absoluteNames()
    {
        QCOMPARE(absoluteFileName(QStringLiteral("/a/b/../c.htm")), QStringLiteral("/a/c.htm"));
        QCOMPARE(absoluteFileName(QStringLiteral("x/./y.htm")), QDir::currentPath() + QStringLiteral("/x/y.htm"));
        QCOMPARE(currentDirectory(), QDir::currentPath());
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_file_names.moc"
