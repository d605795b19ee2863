// Opening from the command line and the file manager: the arguments (the program's alone), a good
// file, a missing one and two files at start, a name that is not UTF-8, and files dropped on the
// window.
#include "app/AppFixture.h"
#include "app/CommandLine.h"
#include "encoding/FileNames.h"
#include "session/OpenDocuments.h"

#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestCommandLine : public QObject {
    Q_OBJECT

    ScratchCurrentDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }
    void cleanupTestCase() { m_dir.leave(); }

    // The arguments are the program's: options of Qt's are unknown ones, and after "--" every
    // argument is a file name, its bytes kept.
    void arguments_data()
    {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<int>("action");           // CommandLine::Action
        QTest::addColumn<QByteArrayList>("files"); // as bytes, relative to the current directory
        const int run = int(CommandLine::Action::Run), error = int(CommandLine::Action::Error),
                  help = int(CommandLine::Action::Help), version = int(CommandLine::Action::Version);
        QTest::newRow("files") << QByteArrayList{"a.htm", "--", "-dash.htm"} << run
                               << QByteArrayList{"a.htm", "-dash.htm"};
        QTest::newRow("-- -reverse") << QByteArrayList{"--", "-reverse"} << run << QByteArrayList{"-reverse"};
        QTest::newRow("-- -platform x") << QByteArrayList{"--", "-platform", "x"} << run
                                        << QByteArrayList{"-platform", "x"};
        QTest::newRow("-- -stylesheet x.qss")
            << QByteArrayList{"--", "-stylesheet", "x.qss"} << run << QByteArrayList{"-stylesheet", "x.qss"};
        QTest::newRow("-- --help") << QByteArrayList{"--", "--help"} << run << QByteArrayList{"--help"};
        QTest::newRow("a GB18030 name") << QByteArrayList{"\xca\xd7\xd2\xb3.htm"} << run
                                        << QByteArrayList{"\xca\xd7\xd2\xb3.htm"};
        QTest::newRow("-reverse") << QByteArrayList{"-reverse"} << error << QByteArrayList{};
        QTest::newRow("-platform offscreen") << QByteArrayList{"-platform", "offscreen"} << error << QByteArrayList{};
        QTest::newRow("--frobnicate") << QByteArrayList{"--frobnicate"} << error << QByteArrayList{};
        QTest::newRow("--help") << QByteArrayList{"x.htm", "--help"} << help << QByteArrayList{};
        QTest::newRow("-h") << QByteArrayList{"-h"} << help << QByteArrayList{};
        QTest::newRow("--version") << QByteArrayList{"--version"} << version << QByteArrayList{};
    }
    void arguments()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(int, action);
        QFETCH(QByteArrayList, files);
        QList<const char *> argv{"quillora"};
        for (const QByteArray &arg : args)
            argv << arg.constData();
        const CommandLine line = parseCommandLine(int(argv.size()), argv.constData());
        QCOMPARE(int(line.action), action);
        QByteArrayList got;
        for (const QString &file : line.files)
            got << encoding::fileNameToBytes(file);
        QByteArrayList want;
        if (action != int(CommandLine::Action::Run))
            got.clear(); // the files read until then do not count
        for (const QByteArray &file : files)
            want << QFile::encodeName(m_dir.path()) + '/' + file;
        QCOMPARE(got, want);
        if (action == int(CommandLine::Action::Error))
            QVERIFY2(line.error.contains(QString::fromLatin1(args.first())), qPrintable(line.error));
        QVERIFY(versionText().startsWith(QStringLiteral("Quillora ")));
    }

    // A folder named is the site (the first one, a GB18030 name's bytes kept), not a file to open.
    void folderIsTheSite()
    {
        const QByteArray root = QFile::encodeName(m_dir.path());
        for (const QByteArray &folder : {QByteArray("site"), QByteArray("\xd5\xbe"), QByteArray("other")})
            QVERIFY(::mkdir((root + '/' + folder).constData(), 0755) == 0);
        const char *argv[] = {"quillora", "site/../\xd5\xbe", "a.htm", "other"};
        const CommandLine line = parseCommandLine(4, argv);
        QCOMPARE(int(line.action), int(CommandLine::Action::Run));
        QCOMPARE(encoding::fileNameToBytes(line.site), root + "/\xd5\xbe");
        QCOMPARE(line.files.size(), 1);
        QCOMPARE(encoding::fileNameToBytes(line.files[0]), root + "/a.htm");
    }

    // A page named in GB18030 on the command line: opened, named readably, and saved back under
    // the very same bytes, its name proposed by the save dialog as after 打开.
    void gbNamedFileOpensAndSavesBack()
    {
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/\xca\xd7\xd2\xb3.htm";
        QFile::remove(QFile::decodeName(name));
        {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "<p>\xd6\xd0</p>", 9), ssize_t(9));
            ::close(fd);
        }
        const char *argv[] = {"quillora", name.constData()};
        const CommandLine line = parseCommandLine(2, argv);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.startUp(line.files);
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray("<p>\xd6\xd0</p>"));
        QCOMPARE(platform.calls.filter(QStringLiteral("error:")), QStringList());
        w.document().InsertAtCaret(QStringLiteral("改"));
        platform.files.enqueue(w.fileDialog().fileName); // the proposed name, confirmed
        trigger(w, "文件 > 保存");
        QCOMPARE(platform.calls.filter(QStringLiteral("save:")).size(), 1);
        QCOMPARE(platform.calls.filter(QStringLiteral("save:")).first().section(QLatin1Char(':'), 2),
                 line.files.first());
        QCOMPARE(platform.calls.filter(QStringLiteral("error:")), QStringList());
        const int fd = ::open(name.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        QCOMPARE(QByteArray(buffer, int(n)), QByteArray("\xb8\xc4<p>\xd6\xd0</p>"));
        // Only that file: nothing was made under a name that lost its bytes.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.htm")}, QDir::Files).size(), 1);

        // A message names it readably.
        const char *missing[] = {"quillora", "\xb2\xbb.htm"};
        ScriptedPlatform p2;
        MainWindow w2(&p2);
        w2.startUp(parseCommandLine(2, missing).files);
        QCOMPARE(p2.calls.filter(QStringLiteral("error:")).size(), 1);
        QVERIFY2(p2.calls.filter(QStringLiteral("error:")).first().contains(QStringLiteral("不.htm")),
                 qPrintable(p2.calls.filter(QStringLiteral("error:")).first()));
        ::unlink(name.constData());
    }

    void startUpWithFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("document"); // empty: the start-up document
        QTest::addColumn<QString>("message");     // the start of the one message shown, or empty
        QTest::newRow("a good file") << QStringList{QStringLiteral("page.htm")} << QByteArray("<p>\xD6\xD0\x80</p>")
                                     << QString();
        QTest::newRow("a missing file") << QStringList{QStringLiteral("missing.htm")} << QByteArray()
                                        << QStringLiteral("error:打开:无法打开文件");
        // One tab each, the last in front.
        QTest::newRow("two files") << QStringList{QStringLiteral("page.htm"), QStringLiteral("other.htm")}
                                   << QByteArray("other") << QString();
    }
    void startUpWithFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        writeFile(path("page.htm"), "<p>\xD6\xD0\x80</p>");
        writeFile(path("other.htm"), "other");
        QStringList files;
        for (const QString &name : names)
            files << path(name);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.startUp(files);
        const QByteArray bytes = w.sourceEditor()->documentBytes();
        if (document.isEmpty())
            QVERIFY(bytes.startsWith("<html>") && bytes.size() == 227);
        else
            QCOMPARE(bytes, document);
        QStringList messages = platform.calls.filter(QStringLiteral("error:"));
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
        if (!document.isEmpty())
            QVERIFY(!w.sourceEditor()->isUndoAvailable()); // opened as 打开 opens
        QCOMPARE(w.openDocuments().count(), document.isEmpty() ? 1 : names.size());
    }

    // Files dropped on the window open in a tab of their own, through 打开's path, whatever their
    // name's bytes; the document that was in front stays as it was.
    void dropOpensTheFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a UTF-8 name") << QByteArray("dropped \xe9\xa6\x96.htm");
        QTest::newRow("a GB18030 name") << QByteArray("\xca\xd7\xd2\xb3.htm");
    }
    void dropOpensTheFile()
    {
        QFETCH(QByteArray, name);
        const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "dropped \x81", 9), ssize_t(9));
        ::close(fd);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.document().InsertAtCaret(QStringLiteral("changed"));
        QMimeData mime;
        // As a file manager sends it: the name's bytes percent-encoded.
        mime.setData(QStringLiteral("text/uri-list"), "file://" + path.toPercentEncoding("/") + "\r\n");
        QWidget *target = w.sourceEditor()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted()); // by the window, not the editor
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QTRY_COMPARE(w.sourceEditor()->documentBytes(), QByteArray("dropped \x81"));
        QCOMPARE(platform.calls.filter(QStringLiteral("ask:")).size(), 0);
        QCOMPARE(w.openDocuments().count(), 2);
        QVERIFY(w.openDocuments().at(0).editor->documentBytes().startsWith("changed"));
        QCOMPARE(encoding::fileNameToBytes(w.fileDialog().fileName), path); // 保存 proposes it
        ::unlink(path.constData());
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
