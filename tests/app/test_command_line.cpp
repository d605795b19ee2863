// Opening from the command line and the file manager: the arguments, a good file, a missing one
// and two files at start, and files dropped on the window.
#include "app/AppFixture.h"
#include "app/CommandLine.h"

#include <QMimeData>
#include <QUrl>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT

    ScratchCurrentDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }
    void cleanupTestCase() { m_dir.leave(); }

    void arguments()
    {
        const char *files[] = {"quillora", "a.htm", "--", "-dash.htm"};
        CommandLine line = parseCommandLine(4, files);
        QCOMPARE(int(line.action), int(CommandLine::Action::Run));
        QCOMPARE(line.files, QStringList({path("a.htm"), path("-dash.htm")}));
        for (const char *option : {"--help", "-h"}) {
            const char *args[] = {"quillora", "x.htm", option};
            QCOMPARE(int(parseCommandLine(3, args).action), int(CommandLine::Action::Help));
        }
        const char *version[] = {"quillora", "--version"};
        QCOMPARE(int(parseCommandLine(2, version).action), int(CommandLine::Action::Version));
        QVERIFY(versionText().startsWith(QStringLiteral("Quillora ")));
        const char *unknown[] = {"quillora", "--frobnicate"};
        line = parseCommandLine(2, unknown);
        QCOMPARE(int(line.action), int(CommandLine::Action::Error));
        QVERIFY(line.error.contains(QStringLiteral("--frobnicate")));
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
        QTest::newRow("two files") << QStringList{QStringLiteral("page.htm"), QStringLiteral("other.htm")}
                                   << QByteArray("<p>\xD6\xD0\x80</p>")
                                   << QStringLiteral("error:打开:一次只编辑一个文档");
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
    }

    // Files dropped on the window open through 打开's path, after the question.
    void dropOpensTheFile()
    {
        writeFile(path("dropped.htm"), "dropped \x81");
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.sourceEditor()->insertAtCaret(QStringLiteral("changed"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path("dropped.htm"))});
        QWidget *target = w.sourceEditor()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted()); // by the window, not the editor
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        platform.answers.enqueue(Platform::Answer::No);
        QTRY_COMPARE(w.sourceEditor()->documentBytes(), QByteArray("dropped \x81"));
        QCOMPARE(platform.calls.filter(QStringLiteral("ask:")).size(), 1);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
