// A page keeps its format through open, typing, convert, read again and save: each row opens a
// file, runs a few commands on the document (no editor widget: the text is held in memory) and
// compares the bytes that are saved, and the questions asked, with what a browser needs.
#include "../ScratchDir.h"
#include "../ScriptedPlatform.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "encoding/Format.h"

#include <QFile>
#include <QtTest>

using codepage::Encoding;

Q_DECLARE_METATYPE(codepage::Encoding)

namespace {

QByteArray gb(const char *text)
{
    return codepage::toGb(QString::fromUtf8(text));
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(bigEndian ? c.unicode() >> 8 : c.unicode() & 0xFF));
        out.append(char(bigEndian ? c.unicode() & 0xFF : c.unicode() >> 8));
    }
    return out;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestPageFormat : public QObject {
    Q_OBJECT
    ScratchCurrentDir m_dir;

    // Opens bytes as a file of its own, in a document with no editor.
    struct Fixture {
        ScriptedPlatform platform;
        document::Document document{&platform, nullptr};
        QString file;
        Fixture(const QString &path, const QByteArray &bytes) : file(path)
        {
            QVERIFY(writeBytes(path, bytes));
            QVERIFY(document.openFile(path));
            document.text().showPosition(document.text().editorLength()); // type at the end
        }
        QByteArray save()
        {
            const QString saved = file + QStringLiteral(".saved");
            QFile::remove(saved);
            platform.files.enqueue(saved);
            return document.SaveDocument() ? readBytes(saved) : QByteArray("<not saved>");
        }
    };

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }

    // Open, a command, typing, save: the bytes on disk.
    void savedBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("command"); // "", "utf8", "gb"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("encoding");

        const QByteArray metaUtf8 = "<meta charset=\"utf-8\"><p>";
        QTest::newRow("ascii page declaring utf-8 takes typed text as UTF-8")
            << metaUtf8 << QString() << QStringLiteral("你好") << metaUtf8 + "\xe4\xbd\xa0\xe5\xa5\xbd"
            << QStringLiteral("UTF-8");
        QTest::newRow("ascii style sheet declaring utf-8")
            << QByteArray("@charset \"UTF-8\";\r\np{}") << QString() << QStringLiteral("中")
            << QByteArray("@charset \"UTF-8\";\r\np{}\xe4\xb8\xad") << QStringLiteral("UTF-8");
        QTest::newRow("gb page valid as utf-8 by accident, declared")
            << QByteArray("<meta charset=\"gb2312\"><p>") + gb("图片") << QString() << QStringLiteral("编辑")
            << QByteArray("<meta charset=\"gb2312\"><p>") + gb("图片编辑") << QStringLiteral("GB18030");
        QTest::newRow("gb page valid as utf-8 by accident, undeclared")
            << QByteArray("<p>") + gb("原始") + " original" << QString() << QStringLiteral("编辑")
            << QByteArray("<p>") + gb("原始") + " original" + gb("编辑") << QStringLiteral("GB18030");
        QTest::newRow("convert to utf-8 rewrites the declaration")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") << "utf8"
            << QStringLiteral("中文")
            << QByteArray(
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\xe4\xb8\xad\xe6\x96\x87")
            << QStringLiteral("UTF-8");
        QTest::newRow("convert to gb18030 keeps the declaration's case")
            << QByteArray("<META CHARSET=UTF-8>\xe4\xb8\xad") << "gb" << QStringLiteral("文")
            << QByteArray("<META CHARSET=GB18030>\xd6\xd0\xce\xc4") << QStringLiteral("GB18030");
        // A declaration within the page's first 1024 bytes, after a title of 360 hanzi (1,080
        // bytes of the editor's form, 720 of GB18030), is rewritten too.
        const QString hanzi(360, QChar(0x4E2D));
        const QByteArray title = "<title>" + codepage::toGb(hanzi) + "</title>";
        const QByteArray httpEquiv = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">";
        QTest::newRow("convert to utf-8 rewrites a declaration after a long title")
            << title + QByteArray(httpEquiv).replace("%1", "gb2312") << "utf8" << QString()
            << "<title>" + hanzi.toUtf8() + "</title>" + QByteArray(httpEquiv).replace("%1", "utf-8")
            << QStringLiteral("UTF-8");
        // ... and back: the declaration stands past the UTF-8 page's first 1024 bytes, within the
        // GB18030 one's.
        QTest::newRow("convert to gb18030 rewrites a declaration that GB18030's first 1024 bytes hold")
            << "<title>" + hanzi.toUtf8() + "</title>" + QByteArray(httpEquiv).replace("%1", "utf-8") << "gb"
            << QString() << title + QByteArray(httpEquiv).replace("%1", "gb18030") << QStringLiteral("GB18030");
        // A page declaring UTF-8 with one Latin-1 byte is UTF-8: typed text goes in as UTF-8.
        const QByteArray copyright = metaUtf8 + QStringLiteral("欢迎光临本网站</p><p>").toUtf8() + "\xa9 2009";
        QTest::newRow("utf-8 page with a stray byte takes typed text as UTF-8")
            << copyright << QString() << QStringLiteral("中") << copyright + "\xe4\xb8\xad" << QStringLiteral("UTF-8");
        // GB18030 has no byte-order mark: converting drops it (not U+FEFF written as 84 31 95 33).
        QTest::newRow("UTF-16LE with its mark converted to gb18030")
            << utf16(QStringLiteral("\uFEFF<meta charset=\"utf-16\"><p>中"), false) << "gb" << QStringLiteral("文")
            << QByteArray("<meta charset=\"gb18030\"><p>\xd6\xd0\xce\xc4") << QStringLiteral("GB18030");
        QTest::newRow("UTF-16BE with its mark converted to gb18030")
            << utf16(QStringLiteral("\uFEFF<p>中"), true) << "gb" << QString() << QByteArray("<p>\xd6\xd0")
            << QStringLiteral("GB18030");
        QTest::newRow("UTF-16LE with its mark converted to utf-8 keeps a mark")
            << utf16(QStringLiteral("\uFEFF<p>中"), false) << "utf8" << QString()
            << QByteArray("\xef\xbb\xbf<p>\xe4\xb8\xad") << QStringLiteral("UTF-8");
    }
    void savedBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, command);
        QFETCH(QString, typed);
        Fixture f(m_dir.filePath(QStringLiteral("page.htm")), file);
        if (command == QLatin1String("utf8"))
            f.document.convertTo(Encoding::Utf8);
        else if (command == QLatin1String("gb"))
            f.document.convertTo(Encoding::Gb18030);
        f.document.text().showPosition(f.document.text().editorLength());
        f.document.InsertAtCaret(typed);
        QTEST(codepage::encodingName(f.document.encoding()), "encoding");
        QTEST(f.save(), "saved");
        QVERIFY2(!f.document.text().format().declarationDisagrees(), "the declaration names the bytes' encoding");
    }

    // A new document converted to UTF-8 declares UTF-8.
    void newDocumentConverted()
    {
        ScriptedPlatform platform;
        document::Document document{&platform, nullptr};
        document.NewDocument(
            {QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">")});
        document.convertTo(Encoding::Utf8);
        document.InsertAtCaret(QStringLiteral("中文"));
        const QString saved = m_dir.filePath(QStringLiteral("new.htm"));
        platform.files.enqueue(saved);
        QVERIFY(document.SaveDocument());
        QVERIFY(readBytes(saved).contains("charset=utf-8"));
        QVERIFY(readBytes(saved).endsWith("\xe4\xb8\xad\xe6\x96\x87"));
    }

    // Stray bytes: convert asks first, naming as many and the same first one as the format found
    // when the file was read; Cancel changes nothing.
    void convertWithStrayBytesAsks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Encoding>("from");
        QTest::addColumn<Encoding>("to");
        QTest::addColumn<QString>("asked");
        QTest::newRow("GB18030") << QByteArray("<p>\r\n\xd6\xd0\x80</p>") << Encoding::Gb18030 << Encoding::Utf8
                                 << QStringLiteral("1 个不能转换的字节（第一个在第 2 行第 2 列）");
        QTest::newRow("GB18030, a zero byte is none")
            << QByteArray("<p>\0\x80", 5) << Encoding::Gb18030 << Encoding::Utf8
            << QStringLiteral("1 个不能转换的字节（第一个在第 1 行第 5 列）");
        QTest::newRow("UTF-16LE, an unpaired surrogate and an odd last byte")
            << QByteArray::fromHex("fffe6100620000d8630041") << Encoding::Utf16Le << Encoding::Gb18030
            << QStringLiteral("3 个不能转换的字节（第一个在第 1 行第 4 列）");
        QTest::newRow("UTF-16BE, a zero unit is none")
            << QByteArray::fromHex("feff00000061d800") << Encoding::Utf16Be << Encoding::Utf8
            << QStringLiteral("2 个不能转换的字节（第一个在第 1 行第 5 列）");
    }
    void convertWithStrayBytesAsks()
    {
        QFETCH(QByteArray, file);
        QFETCH(Encoding, from);
        QFETCH(Encoding, to);
        QFETCH(QString, asked);
        Fixture f(m_dir.filePath(QStringLiteral("stray.htm")), file);
        QCOMPARE(f.document.encoding(), from);
        QCOMPARE(f.document.text().strayBytes().count, f.document.text().format().strayBytes);
        f.document.convertTo(to); // the queue answers Cancel
        QCOMPARE(f.platform.calls.size(), 1);
        QVERIFY2(f.platform.calls.first().contains(asked), qPrintable(f.platform.calls.first()));
        QCOMPARE(f.document.encoding(), from);
        f.platform.answers.enqueue(Platform::Answer::Yes);
        f.document.convertTo(to);
        QCOMPARE(f.document.encoding(), to);
    }

    // A held lead byte followed by typed trail bytes would read back as another character: the
    // save says where and can be cancelled.
    void saveThatWouldReadBackOtherwiseAsks()
    {
        Fixture f(m_dir.filePath(QStringLiteral("cut.htm")), QByteArray("x\xd6"));
        f.document.InsertAtCaret(QStringLiteral("文"));
        QCOMPARE(f.save(), QByteArray("<not saved>"));
        QVERIFY2(f.platform.calls.last().contains(QStringLiteral("第 1 行第 2 列")),
                 qPrintable(f.platform.calls.last()));
        f.platform.answers.enqueue(Platform::Answer::Yes);
        QCOMPARE(f.save(), QByteArray("x\xd6\xce\xc4"));
    }

    // Read again reads the file, not the buffer: a GB page converted to UTF-8 and read again as
    // GB18030 is the file's text.
    void readAgainReadsTheFile()
    {
        const QByteArray page = QByteArray("<p>") + gb("中文内容") + "</p>";
        Fixture f(m_dir.filePath(QStringLiteral("again.htm")), page);
        f.document.convertTo(Encoding::Utf8);
        f.platform.answers.enqueue(Platform::Answer::No); // not saved
        f.document.readAgainAs(Encoding::Gb18030);
        QCOMPARE(f.document.encoding(), Encoding::Gb18030);
        QCOMPARE(f.document.text().bytes(), page);
        QCOMPARE(QString::fromUtf8(f.document.text().editorForm()), QStringLiteral("<p>中文内容</p>"));
    }

    // With the editor: convert is one undo step, encoding and declaration together.
    void convertIsOneUndoStep()
    {
        Fixture f(m_dir.filePath(QStringLiteral("undo.htm")), QByteArray("<meta charset=gb2312>") + gb("中"));
        SourceEditor editor(&f.document.text());
        f.document.convertTo(Encoding::Utf8);
        QCOMPARE(editor.documentBytes(), QByteArray("<meta charset=utf-8>\xe4\xb8\xad"));
        editor.undo();
        QCOMPARE(f.document.encoding(), Encoding::Gb18030);
        QCOMPARE(editor.documentBytes(), QByteArray("<meta charset=gb2312>") + gb("中"));
        editor.redo();
        QCOMPARE(editor.documentBytes(), QByteArray("<meta charset=utf-8>\xe4\xb8\xad"));
    }
};

QTEST_MAIN(TestPageFormat)
#include "test_page_format.moc"
