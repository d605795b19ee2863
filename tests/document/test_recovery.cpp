// Recovery copies: written a moment after a change with the document's exact bytes, locked while
// their writer runs, gone once the document is settled (new, opened, saved) or the program ends
// normally. At the next start a copy is offered only when it is a regular file of this user,
// within the size limit, not a link and not locked by a running writer; everything else is named
// and left alone. A state folder that takes no copy is said once; a copy that fell behind says so.
#include "EditorInput.h"
#include "SmallFileSystem.h"
#include "app/AppFixture.h"
#include "document/Recovery.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewNotices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using document::Recovery;

namespace {

QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

QString copyPath(const QString &name)
{
    return Recovery::folder() + QLatin1Char('/') + name;
}

// A copy's document bytes: what follows its line naming their encoding.
QByteArray copyBytes(const QString &path)
{
    QByteArray bytes = readFile(path);
    Recovery::takeCopyHeader(bytes);
    return bytes;
}

QByteArray readCopy(const document::LeftCopy &copy)
{
    std::optional<codepage::Encoding> encoding;
    return copy.read({}, encoding).bytes;
}

QStringList offeredPaths(const document::LeftBehind &left)
{
    QStringList paths;
    for (const document::LeftCopy &copy : left.copies)
        paths << copy.path();
    return paths;
}

// Everything in the state folder, hidden files included.
QStringList stateFiles()
{
    return QDir(Recovery::folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The lines of a notice strip of the window ("EditorNoticeStrip").
QStringList strip(MainWindow &w, const char *name)
{
    auto *s = w.findChild<preview::NoticeStrip *>(QString::fromLatin1(name));
    return s ? s->lines() : QStringList{QStringLiteral("<no strip>")};
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_root; // root/state is the state home of most tests
    ScratchCurrentDir m_dir;

    QString stateHome() const { return m_root.filePath(QStringLiteral("state")); }
    void useStateHome(const QString &home) { qputenv("XDG_STATE_HOME", enc(home)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(m_dir.enter());
    }
    void init()
    {
        useStateHome(stateHome());
        QDir(Recovery::folder()).removeRecursively();
        QVERIFY(QDir().mkpath(Recovery::folder()));
        QCOMPARE(Recovery::folder(), stateHome() + QStringLiteral("/quillora"));
    }
    void cleanupTestCase() { m_dir.leave(); }

    void copyFollowsTheDocument()
    {
        SourceEditor e;
        Recovery recovery(&e.document());
        e.setDocumentBytes("as opened"); // before watching: nothing to keep
        recovery.watch();
        QVERIFY(!QFile::exists(recovery.filePath()));
        e.setDocumentBytes(QByteArray("typed \x80\x00", 8));
        QTRY_COMPARE_WITH_TIMEOUT(copyBytes(recovery.filePath()), QByteArray("typed \x80\x00", 8), 10000);
        insertAtCaret(e, QStringLiteral("中"));
        QTRY_COMPARE_WITH_TIMEOUT(copyBytes(recovery.filePath()), QByteArray("\xD6\xD0typed \x80\x00", 10), 10000);

        // Held by its writer: no other start can lock it, none offers it.
        const int fd = ::open(enc(recovery.filePath()).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
        QVERIFY(Recovery::leftBehind().copies.empty());

        recovery.settle(); // saved: nothing unsaved is left
        QVERIFY(!QFile::exists(recovery.filePath()));
        recovery.writeNow();
        QVERIFY(!QFile::exists(recovery.filePath()));

        insertAtCaret(e, QStringLiteral("x"));
        recovery.writeNow(); // a signal: at once, no waiting for the timer
        QCOMPARE(copyBytes(recovery.filePath()), e.documentBytes());
        QCOMPARE(stateFiles(), QStringList{QFileInfo(recovery.filePath()).fileName()}); // nothing hidden left
        recovery.discard();
        QVERIFY(!QFile::exists(recovery.filePath()));
    }

    // Written over and over: each copy is the document's bytes whichever part changed (the copy
    // before is written over from its first byte that differs and swapped in). That earlier copy
    // sits hidden beside the copy, held by this run, never offered; one left by a run that is
    // gone is removed at the next start, and one taken away meanwhile is simply made anew.
    void copyWrittenOverAndOver()
    {
        SourceEditor e;
        Recovery recovery(&e.document());
        recovery.watch();
        QByteArray page;
        for (int i = 0; i < 6000; ++i)
            page += "<p>第" + QByteArray::number(i) + "段</p>\r\n";
        e.setDocumentBytes(page); // several of the document's blocks
        const QString name = QFileInfo(recovery.filePath()).fileName();
        const auto typeAt = [&](long at, const QString &text) {
            e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at);
            insertAtCaret(e, text);
        };
        const auto cutAt = [&](long from, long to) {
            e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, from, to - from);
        };
        const QList<std::function<void()>> edits = {
            [&] { typeAt(e.textLength(), QStringLiteral("尾")); },
            [&] { typeAt(0, QStringLiteral("首")); },
            [&] { typeAt(e.textLength(), QStringLiteral("x")); },
            [&] { typeAt(e.textLength() / 2, QString(100000, QLatin1Char('y'))); }, // longer
            [&] { cutAt(10, e.textLength() - 10); },                                // far shorter
            [&] { typeAt(e.textLength(), QStringLiteral("z")); },
            [&] { e.setDocumentBytes(page); },
            [&] { typeAt(e.textLength() - 3, QStringLiteral("w")); },
        };
        for (qsizetype i = 0; i < edits.size(); ++i) {
            edits[i]();
            QVERIFY(recovery.writeNow());
            QCOMPARE(copyBytes(recovery.filePath()), e.documentBytes());
            const QStringList files = stateFiles();
            QCOMPARE(files.size(), i == 0 ? 1 : 2);
            QVERIFY(files.contains(name));
            QVERIFY(Recovery::leftBehind().copies.empty());
            QCOMPARE(stateFiles(), files); // this run's hidden copy is left alone
        }
        // Hidden copies of another run that is gone go at a start; this run's stay.
        const QString gone = copyPath(QStringLiteral(".recovery-999999.htm.quillora-aB3dE9"));
        writeFile(gone, "an older copy of a run that ended");
        const QString notOurs = copyPath(QStringLiteral(".recovery-999999.htm.quillora-notours"));
        writeFile(notOurs, "not named as a hidden copy is");
        QVERIFY(Recovery::leftBehind().copies.empty());
        QVERIFY(!QFile::exists(gone));
        QVERIFY(QFile::exists(notOurs));
        QFile::remove(notOurs);
        QCOMPARE(stateFiles().size(), 2);

        // The hidden copy taken away: the next copy is a new file, as the first was.
        for (const QString &file : stateFiles())
            if (file != name)
                QVERIFY(QFile::remove(copyPath(file)));
        typeAt(0, QStringLiteral("又"));
        QVERIFY(recovery.writeNow());
        QCOMPARE(copyBytes(recovery.filePath()), e.documentBytes());
        typeAt(0, QStringLiteral("再"));
        QVERIFY(recovery.writeNow());
        QCOMPARE(copyBytes(recovery.filePath()), e.documentBytes());
        QCOMPARE(stateFiles().size(), 2);
        recovery.settle();
        QVERIFY(stateFiles().isEmpty());
    }

    // Gone with the object (a window closed without the close question, as in tests), unless the
    // program is ending from outside: then it is a copy left behind, offered at the next start.
    void copyGoesWithTheObjectUnlessKept()
    {
        SourceEditor e;
        QString path;
        for (bool keep : {false, true}) {
            {
                Recovery recovery(&e.document());
                recovery.watch();
                insertAtCaret(e, QStringLiteral("unsaved"));
                recovery.writeNow();
                path = recovery.filePath();
                QVERIFY(QFile::exists(path));
                if (keep)
                    recovery.keepAtExit();
            }
            QCOMPARE(QFile::exists(path), keep);
        }
        const document::LeftBehind left = Recovery::leftBehind();
        QCOMPARE(offeredPaths(left), QStringList{path});
        QCOMPARE(readCopy(left.copies.front()), e.documentBytes());
        QVERIFY(!left.copies.front().isOlder());
    }

    // What lies in the state folder under a copy's name, and whether it is offered or named.
    void whatIsOffered_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("note"); // part of the message naming it; empty: not named
        QTest::newRow("a copy of an ended run") << "stale" << true << "";
        QTest::newRow("a copy its writer holds") << "locked" << false << "";
        QTest::newRow("a FIFO") << "fifo" << false << "管道";
        QTest::newRow("a link to a page outside") << "link" << false << "符号链接";
        QTest::newRow("a link to a FIFO") << "linkfifo" << false << "符号链接";
        QTest::newRow("a folder") << "dir" << false << "文件夹";
        QTest::newRow("a huge sparse file") << "huge" << false << "256 MB";
        QTest::newRow("another user's copy") << "theirs" << false << "另一个用户";
        QTest::newRow("a copy being written") << "hidden" << false << "";
    }
    void whatIsOffered()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        QFETCH(QString, note);
        const QString outside = m_root.filePath(QStringLiteral("outside.htm"));
        writeFile(outside, "SECRET");
        const QString path = copyPath(kind == QLatin1String("hidden") ? QStringLiteral(".recovery-1.htm.Ab12Cd")
                                                                      : QStringLiteral("recovery-999999990.htm"));
        int held = -1;
        if (kind == QLatin1String("stale") || kind == QLatin1String("locked") || kind == QLatin1String("hidden")) {
            writeFile(path, "left \x80");
            if (kind == QLatin1String("locked")) {
                held = ::open(enc(path).constData(), O_RDONLY);
                QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(enc(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, path));
        } else if (kind == QLatin1String("linkfifo")) {
            const QString fifo = m_root.filePath(QStringLiteral("fifo"));
            QFile::remove(fifo);
            QCOMPARE(::mkfifo(enc(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
        } else if (kind == QLatin1String("dir")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("huge")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(document::MaxDocumentBytes + 1));
        } else if (kind == QLatin1String("theirs")) {
            if (::geteuid() != 0)
                QSKIP("giving a file to another user needs root");
            writeFile(path, "theirs");
            QCOMPARE(::chown(enc(path).constData(), 1234, 1234), 0);
        }
        struct stat before {};
        QCOMPARE(::lstat(enc(path).constData(), &before), 0);

        {
            const document::LeftBehind left = Recovery::leftBehind();
            QCOMPARE(offeredPaths(left), offered ? QStringList{path} : QStringList());
            QCOMPARE(left.notOffered.size(), note.isEmpty() ? 0 : 1);
            if (!note.isEmpty()) {
                QVERIFY2(left.notOffered.first().contains(note), qPrintable(left.notOffered.first()));
                QVERIFY2(left.notOffered.first().contains(QFileInfo(path).fileName()),
                         qPrintable(left.notOffered.first()));
            }
            if (offered) {
                QCOMPARE(readCopy(left.copies.front()), QByteArray("left \x80"));
                // Held while offered: a second start meanwhile does not offer it too.
                QVERIFY(Recovery::leftBehind().copies.empty());
            }
        }
        if (held >= 0)
            ::close(held);
        // Left exactly as it was, and so was what a link points to.
        struct stat after {};
        QCOMPARE(::lstat(enc(path).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(readFile(outside), QByteArray("SECRET"));
        if (kind == QLatin1String("locked")) // its writer gone, it is a copy left behind
            QCOMPARE(offeredPaths(Recovery::leftBehind()), QStringList{path});
    }

    // A file of someone else's under the name this run would take (a reused process id) is never
    // written over: this run's copy takes the next name, and theirs is still offered.
    void aNameTakenIsNotWrittenOver()
    {
        const QString theirs = copyPath(QStringLiteral("recovery-%1.htm").arg(QCoreApplication::applicationPid()));
        writeFile(theirs, "an earlier run's work");
        SourceEditor e;
        Recovery recovery(&e.document());
        recovery.watch();
        insertAtCaret(e, QStringLiteral("this run's"));
        recovery.writeNow();
        QVERIFY(recovery.filePath() != theirs);
        QCOMPARE(copyBytes(recovery.filePath()), QByteArray("this run's"));
        QCOMPARE(readFile(theirs), QByteArray("an earlier run's work"));
        QCOMPARE(offeredPaths(Recovery::leftBehind()), QStringList{theirs});
        recovery.discard();
        QCOMPARE(readFile(theirs), QByteArray("an earlier run's work"));
    }

    // A state folder that takes no copy: said once (not at every write); a copy that could no
    // longer be brought up to date stays as it was and is offered as older.
    void unwritableStateFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file in its place") << "file"
                                             << "不是文件夹";
        QTest::newRow("read-only") << "readonly" << QStringLiteral("文件系统为只读（EROFS）");
        QTest::newRow("full") << "full" << QStringLiteral("磁盘空间不足（ENOSPC）");
    }
    void unwritableStateFolder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString home = m_root.filePath(kind);
        QDir(home).removeRecursively();
        useStateHome(home);
        std::unique_ptr<SmallFileSystem> fs;
        if (kind == QLatin1String("file")) {
            writeFile(Recovery::folder(), "in the way");
        } else {
            fs = std::make_unique<SmallFileSystem>(Recovery::folder(), "64k");
            if (!fs->mounted())
                QSKIP(qPrintable(fs->whyNot()));
            if (kind == QLatin1String("readonly"))
                QVERIFY(fs->makeReadOnly());
        }
        SourceEditor e;
        QString copy;
        {
            Recovery recovery(&e.document());
            QSignalSpy told(&recovery, &Recovery::copyFailed);
            recovery.watch();
            insertAtCaret(e, QStringLiteral("small"));
            recovery.writeNow();
            const bool full = kind == QLatin1String("full");
            QCOMPARE(told.size(), full ? 0 : 1);
            for (int i = 0; i < 2; ++i) {
                insertAtCaret(e, QString(300000, QLatin1Char('x')));
                recovery.writeNow();
            }
            QCOMPARE(told.size(), 1);
            const QString message = told.first().first().toString();
            QVERIFY2(message.contains(reason) && message.contains(Recovery::folder()), qPrintable(message));
            QCOMPARE(message.contains(QStringLiteral("比文档旧")), full);
            copy = recovery.filePath();
            if (full) {
                QCOMPARE(copyBytes(copy), QByteArray("small"));
                QCOMPARE(stateFiles(), QStringList{QFileInfo(copy).fileName()}); // no half-written file
            }
            recovery.keepAtExit(); // ended from outside: what there is stays
        }
        const document::LeftBehind left = Recovery::leftBehind();
        if (kind == QLatin1String("full")) {
            QCOMPARE(offeredPaths(left), QStringList{copy});
            QVERIFY(left.copies.front().isOlder());
            QCOMPARE(readCopy(left.copies.front()), QByteArray("small"));
        } else {
            QVERIFY(left.copies.empty());
        }
    }

    // Through the window at start-up: the question, and what each answer does. A restored copy
    // is loaded as 打开 loads a file (a big one behind the progress box) and becomes this run's
    // unsaved document with a copy of its own; files that only look like copies are named in the
    // strip over the editor.
    void offeredAtStartUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer"); // Platform::Answer
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("kept");
        const int yes = int(Platform::Answer::Yes), no = int(Platform::Answer::No),
                  cancel = int(Platform::Answer::Cancel);
        QTest::newRow("Yes restores") << "small" << yes << true << false;
        QTest::newRow("No deletes") << "small" << no << false << false;
        QTest::newRow("closing the question keeps it") << "small" << cancel << false << true;
        QTest::newRow("an older copy says so") << "older" << yes << true << false;
        QTest::newRow("a big copy behind a progress box") << "big" << yes << true << false;
        QTest::newRow("a FIFO is named, not offered") << "fifo" << yes << false << true;
        QTest::newRow("a UTF-8 copy comes back as UTF-8") << "utf8" << yes << true << false;
    }
    void offeredAtStartUp()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(bool, restored);
        QFETCH(bool, kept);
        const QString left = copyPath(QStringLiteral("recovery-999999991.htm"));
        QByteArray bytes = "<p>left \xd6\xd0\x80</p>";
        if (kind == QLatin1String("big"))
            bytes = QByteArray(document::Document::ProgressThreshold + 1, 'a') + bytes;
        // A copy names its document's encoding: ASCII alone would be taken for GB18030.
        const bool utf8 = kind == QLatin1String("utf8");
        if (utf8)
            bytes = "<p>ascii</p>";
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(enc(left).constData(), 0600), 0);
        else
            writeFile(left, (utf8 ? Recovery::copyHeader(codepage::Encoding::Utf8) : QByteArray()) + bytes);
        const qint64 leftSize = QFileInfo(left).size();
        if (kind == QLatin1String("older"))
            QCOMPARE(::chmod(enc(left).constData(), 0400), 0);

        ScriptedPlatform platform;
        platform.answers.enqueue(Platform::Answer(answer));
        MainWindow w(&platform);
        bool progressSeen = false;
        QTimer look; // runs while the progress box lets events through
        connect(&look, &QTimer::timeout, this,
                [&] { progressSeen = progressSeen || w.findChild<QProgressDialog *>("OpenProgress"); });
        look.start(0);
        w.startUp();
        look.stop();

        const QStringList asked = platform.calls.filter(QStringLiteral("ask:恢复:"));
        QCOMPARE(asked.size(), kind == QLatin1String("fifo") ? 0 : 1);
        if (!asked.isEmpty()) {
            QVERIFY2(asked.first().contains(QStringLiteral("%1 字节").arg(leftSize)), qPrintable(asked.first()));
            QCOMPARE(asked.first().contains(QStringLiteral("旧")), kind == QLatin1String("older"));
        }
        QCOMPARE(progressSeen, kind == QLatin1String("big"));
        if (restored) {
            QCOMPARE(w.sourceEditor()->documentBytes(), bytes);
            QCOMPARE(w.sourceEditor()->encoding(), utf8 ? codepage::Encoding::Utf8 : codepage::Encoding::Gb18030);
            QVERIFY(!w.sourceEditor()->isUndoAvailable()); // a new history, as after 打开
            QCOMPARE(w.fileDialog().fileName, QString());  // no file to save to
            const QStringList own = stateFiles().filter(QString::number(QCoreApplication::applicationPid()));
            QCOMPARE(own.size(), 1);
            QCOMPARE(copyBytes(copyPath(own.first())), bytes);
        } else {
            QVERIFY(w.sourceEditor()->documentBytes().startsWith("<html>"));
        }
        QCOMPARE(QFileInfo::exists(left) || QFileInfo(left).isSymLink() || kind == QLatin1String("fifo"), kept);
        if (kind == QLatin1String("fifo")) {
            const QStringList lines = strip(w, "EditorNoticeStrip");
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(QStringLiteral("管道")), qPrintable(lines.first()));
        }
    }

    // Through the window: a copy that cannot be written is said in the strip over the editor.
    void failedCopyInTheWindow()
    {
        const QString home = m_root.filePath(QStringLiteral("blocked"));
        QDir(home).removeRecursively();
        useStateHome(home);
        writeFile(Recovery::folder(), "in the way");
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.startUp();
        w.document().InsertAtCaret(QStringLiteral("typed"));
        w.findChild<Recovery *>()->writeNow();
        w.findChild<Recovery *>()->writeNow();
        const QStringList lines = strip(w, "EditorNoticeStrip");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("无法在“%1”写入恢复副本：").arg(Recovery::folder())),
                 qPrintable(lines.first()));
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
