// The session: after a normal exit the tabs, carets, the tab in front and the window come back
// (a file gone since named in the notice strip); after SIGKILL every tab comes back and each
// unsaved document in its own tab, bound to its file, and 保存 writes that file byte for byte.
#include "TabsKit.h"
#include "document/Document.h"
#include "document/Recovery.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewNotices.h"
#include "session/Session.h"
#include "text/TextDocument.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

#include <csignal>

using namespace tabs;

namespace {

const QString KilledRun = QStringLiteral("--killed-run");

int copiesOf(qint64 pid)
{
    return QDir(document::Recovery::folder())
        .entryList({QStringLiteral("recovery-%1*.htm").arg(pid)}, QDir::Files)
        .size();
}

// The run that is killed: two pages and an untitled document typed into, then SIGKILL once the
// program has written their copies and the session on its own.
int killedRun(const QString &folder)
{
    QDir::setCurrent(folder);
    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp({folder + QStringLiteral("/gb.htm"), folder + QStringLiteral("/utf8.htm")});
    for (int tab : {0, 1}) {
        window.openDocuments().setCurrentIndex(tab);
        type(window.sourceEditor(), QStringLiteral("中"));
    }
    window.newTab();
    type(window.sourceEditor(), QStringLiteral("新"));
    auto ready = [] {
        const std::optional<session::SessionState> state = session::readSession();
        return copiesOf(QCoreApplication::applicationPid()) == 3 && state && state->tabs.size() == 2;
    };
    for (int i = 0; i < 3000 && !ready(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (!ready())
        return 3;
    ::raise(SIGKILL);
    return 4;
}

} // namespace

class TestSession : public QObject, WindowFixture {
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }
    session::OpenDocuments &open() { return tabsOf(window()); }
    QStringList notices()
    {
        return window().findChild<preview::NoticeStrip *>(QStringLiteral("EditorNoticeStrip"))->lines();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    // Nothing to restore: the start-up document, as a start without a session.
    void nothingToRestore()
    {
        window().startUp({}, true);
        QCOMPARE(open().count(), 1);
        QVERIFY(window().document().file().isEmpty());
        QVERIFY(window().document().text().bytes().startsWith("<"));
    }

    void sessionAfterANormalExit()
    {
        for (const QString &name : {QStringLiteral("a.htm"), QStringLiteral("gb.htm"), QStringLiteral("utf8.htm")})
            writeFile(path(name), name == QLatin1String("utf8.htm") ? Utf8Page : GbPage);
        window().startUp(
            {path(QStringLiteral("a.htm")), path(QStringLiteral("gb.htm")), path(QStringLiteral("utf8.htm"))});
        open().setCurrentIndex(1);
        window().document().text().showPosition(10);
        window().resize(900, 700);
        QVERIFY(window().close());
        QVERIFY(QFile::remove(path(QStringLiteral("a.htm"))));

        QVERIFY(openWindow());
        window().startUp({}, true);
        QCOMPARE(open().count(), 2);
        QCOMPARE(open().at(0).document->file(), path(QStringLiteral("gb.htm")));
        QCOMPARE(open().at(1).document->file(), path(QStringLiteral("utf8.htm")));
        QCOMPARE(open().currentIndex(), 0);
        QCOMPARE(window().document().text().caretPosition(), 10);
        QCOMPARE(window().size(), QSize(900, 700));
        QVERIFY(m_platform.calls.filter(QStringLiteral("ask:")).isEmpty());
        QCOMPARE(
            notices().filter(QStringLiteral("上次打开的文件已不存在：“%1”").arg(path(QStringLiteral("a.htm")))).size(),
            1);
        QVERIFY(window().close());
    }

    // Files that became something that cannot be opened are named once in the strip, with the
    // reason, and asked about in no box; the rest come back.
    void filesThatCannotBeOpenedAnyMore()
    {
        for (const QString &name : {QStringLiteral("pipe.htm"), QStringLiteral("folder.htm"), QStringLiteral("gb.htm")})
            writeFile(path(name), GbPage);
        window().startUp(
            {path(QStringLiteral("pipe.htm")), path(QStringLiteral("folder.htm")), path(QStringLiteral("gb.htm"))});
        QVERIFY(window().close());
        QVERIFY(QFile::remove(path(QStringLiteral("pipe.htm"))));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.htm"))).constData(), 0600), 0);
        QVERIFY(QFile::remove(path(QStringLiteral("folder.htm"))));
        QVERIFY(QDir().mkdir(path(QStringLiteral("folder.htm"))));

        QVERIFY(openWindow());
        window().startUp({}, true);
        QCOMPARE(open().count(), 1);
        QCOMPARE(window().document().file(), path(QStringLiteral("gb.htm")));
        QCOMPARE(m_platform.calls.filter(QStringLiteral("error:")), QStringList());
        const QStringList said = notices().filter(QStringLiteral("上次打开的文件无法再打开："));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("“%1”（这是一个管道").arg(path(QStringLiteral("pipe.htm")))),
                 qPrintable(said.first()));
        QVERIFY2(said.first().contains(QStringLiteral("“%1”（").arg(path(QStringLiteral("folder.htm")))),
                 qPrintable(said.first()));
        m_platform.answers.enqueue(Platform::Answer::No); // one document: the question of every close
        QVERIFY(window().close());
        QFile::remove(path(QStringLiteral("pipe.htm")));
        QDir().rmdir(path(QStringLiteral("folder.htm")));
    }

    void hotExitAfterSigkill()
    {
        writeFile(path(QStringLiteral("gb.htm")), GbPage);
        writeFile(path(QStringLiteral("utf8.htm")), Utf8Page);
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(), {KilledRun, m_dir.path()});
        QVERIFY(run.waitForFinished(300000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        QVERIFY(openWindow());
        m_platform.answers.enqueue(Platform::Answer::Yes);
        window().startUp({}, true);
        QCOMPARE(m_platform.calls.filter(QStringLiteral("ask:恢复:")).size(), 1); // one question for all
        QCOMPARE(open().count(), 3);
        const struct {
            const char *name;
            QByteArray saved;
        } pages[] = {{"gb.htm", "\xd6\xd0" + GbPage}, {"utf8.htm", "\xe4\xb8\xad" + Utf8Page}};
        for (const auto &page : pages) {
            const QString file = path(QString::fromLatin1(page.name));
            const int at = open().indexOfFile(file);
            QVERIFY2(at >= 0, page.name);
            QVERIFY(open().at(at).document->isUnsaved());
            QCOMPARE(open().tabBar()->tabText(at), QString::fromLatin1(page.name) + QStringLiteral(" *"));
            open().setCurrentIndex(at);
            m_platform.files.enqueue(file);
            trigger(window(), QStringLiteral("文件 > 保存"));
            QVERIFY(m_platform.calls.last().endsWith(QLatin1Char(':') + file)); // bound to its file
            QCOMPARE(readFile(file), page.saved);
        }
        // The untitled one is back untitled, in its own tab.
        const document::Document *untitled = open().at(2).document;
        QVERIFY(untitled->file().isEmpty());
        QVERIFY(untitled->isUnsaved());
        QVERIFY(untitled->text().bytes().contains("\xd0\xc2"));
        // Nothing is offered twice.
        QVERIFY(document::Recovery::leftBehind().copies.empty());
    }

private:
    QTemporaryDir m_state;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == KilledRun)
        return killedRun(QString::fromLocal8Bit(argv[2]));
    TestSession test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_session.moc"
