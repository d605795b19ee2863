// What a file operation tells the user: the system's reasons in Chinese with the errno's name, the
// program's own reasons as they are. The hidden files that a killed save leaves beside its page:
// removed at the next save when they are provably ours and their writer is gone (a writer that
// died in the middle, and one that holds its lock), and nothing that only looks like one.
#include "platform/FileResult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileResult;

namespace {

QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFileResult : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void systemReasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("磁盘空间不足（ENOSPC）");
        QTest::newRow("EROFS") << EROFS << QStringLiteral("文件系统为只读（EROFS）");
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("文件名太长（ENAMETOOLONG）");
        QTest::newRow("EACCES") << EACCES << QStringLiteral("没有权限（EACCES）");
        QTest::newRow("EPERM") << EPERM << QStringLiteral("没有权限（EPERM）");
        QTest::newRow("ENOENT") << ENOENT << QStringLiteral("文件或文件夹不存在（ENOENT）");
        QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("超出磁盘配额（EDQUOT）");
        QTest::newRow("EIO") << EIO << QStringLiteral("输入/输出错误（EIO）");
        QTest::newRow("0 is still a failure") << 0 << QStringLiteral("输入/输出错误（EIO）");
    }
    void systemReasons()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(FileResult::fromErrno(error).reason(), reason);
    }

    // A value without a wording of its own: a Chinese sentence, the name and the system's text.
    void otherReasonsKeepTheSystemText()
    {
        const QString reason = FileResult::fromErrno(EHWPOISON).reason();
        QVERIFY2(reason.startsWith(QStringLiteral("系统错误（EHWPOISON：")), qPrintable(reason));
        QCOMPARE(FileResult::refused(QStringLiteral("这是一个管道，不是普通文件"), EINVAL).reason(),
                 QStringLiteral("这是一个管道，不是普通文件"));
        QCOMPARE(FileResult().reason(), QString());
    }

    // A save killed in the middle: its hidden file stays, nobody holds it, and the next cleanup
    // for that page removes it. One still being written (its lock held) and everything that only
    // looks like one stay.
    void leftoverReplacements()
    {
        const QString folder = m_dir.filePath(QStringLiteral("left"));
        QVERIFY(QDir().mkdir(folder));
        const QByteArray target = enc(folder + QStringLiteral("/t.htm"));
        put(folder + QStringLiteral("/t.htm"), "page");

        // A writer killed outright: no destructor, no signal handling.
        const pid_t child = ::fork();
        if (child == 0) {
            platform::Replacement file(target);
            if (!file.created() || !file.write({QByteArray(1 << 16, 'x')}, platform::Durability::Cached))
                ::_exit(2);
            ::kill(::getpid(), SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        const QStringList killed =
            QDir(folder).entryList({QStringLiteral(".t.htm.quillora-*")}, QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(killed.size(), 1);

        // A writer at work in this very program: a replacement not yet in place.
        platform::Replacement live(target);
        QVERIFY(live.created());
        // And a file that a writer of another program holds locked.
        const QString held = folder + QStringLiteral("/.t.htm.quillora-held00");
        put(held, "held");
        const int heldFd = ::open(enc(held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(heldFd >= 0);
        QCOMPARE(::flock(heldFd, LOCK_EX | LOCK_NB), 0);

        // Look-alikes that are not ours to remove.
        const QStringList others = {
            QStringLiteral(".t.htm.AbC123"),           // another program's hidden name
            QStringLiteral(".u.htm.quillora-AbC123"),  // another page's
            QStringLiteral(".t.htm.quillora-AbC1234"), // not the random tail
            QStringLiteral(".t.htm.quillora-AbC12."),  QStringLiteral("t.htm.quillora-AbC123"),
        };
        for (const QString &name : others)
            put(folder + QLatin1Char('/') + name, "not ours");
        QCOMPARE(::symlink(enc(m_dir.filePath(QStringLiteral("elsewhere"))).constData(),
                           enc(folder + QStringLiteral("/.t.htm.quillora-link00")).constData()),
                 0);
        put(m_dir.filePath(QStringLiteral("elsewhere")), "linked");
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/.t.htm.quillora-dir000")));
        QCOMPARE(::mkfifo(enc(folder + QStringLiteral("/.t.htm.quillora-fifo00")).constData(), 0600), 0);
        put(folder + QStringLiteral("/.t.htm.quillora-twin00"), "two names");
        QCOMPARE(::link(enc(folder + QStringLiteral("/.t.htm.quillora-twin00")).constData(),
                        enc(folder + QStringLiteral("/twin.htm")).constData()),
                 0);
        QString foreign;
        if (::geteuid() == 0) { // another user's file
            foreign = QStringLiteral(".t.htm.quillora-other0");
            put(folder + QLatin1Char('/') + foreign, "theirs");
            QCOMPARE(::chown(enc(folder + QLatin1Char('/') + foreign).constData(), 65534, 65534), 0);
        }

        const QStringList before = entries(folder);
        QCOMPARE(platform::removeLeftoverReplacements(target), 1);
        QStringList expected = before;
        expected.removeOne(killed.front());
        QCOMPARE(entries(folder), expected);
        QCOMPARE(QFile(m_dir.filePath(QStringLiteral("elsewhere"))).exists(), true);

        // Its writer gone, the held file is a leftover too; the live replacement still writes.
        ::close(heldFd);
        QCOMPARE(platform::removeLeftoverReplacements(target), 1);
        QVERIFY(!QFile::exists(held));
        QVERIFY(live.write({"new page"}, platform::Durability::Cached));
        QVERIFY(live.closeAndRename(true, platform::Durability::Cached));
        QFile page(folder + QStringLiteral("/t.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), QByteArray("new page"));
    }
};

QTEST_MAIN(TestFileResult)
#include "test_file_result.moc"
