// Reading and writing a document's file: what is not a regular file is refused and left alone,
// an existing file keeps its owner, group, mode and other names, a full disk leaves the old file
// whole and says why, and a pipe, a device or an over-size file never hangs or swamps the reader.
#include "document/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using document::readDocumentFile;
using document::writeDocumentFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

// Only the folder's own files, dot files (a left-over temporary) included.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A Unix socket bound at path; returns its descriptor.
int bindSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, enc(path).constData(), sizeof addr.sun_path - 1);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    return fd;
}

} // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void newFileTakesTheUsualMode()
    {
        const QString p = path("new.htm");
        QCOMPARE(writeDocumentFile(p, QByteArray("<p>\x80\x00</p>", 9)).reason(), QString());
        QCOMPARE(readAll(p), QByteArray("<p>\x80\x00</p>", 9));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(statOf(p).st_mode & 07777, 0666 & ~mask);
        QCOMPARE(entries(m_dir.path()).filter(QStringLiteral("new.htm")), QStringList{QStringLiteral("new.htm")});
    }

    // Owner, group and mode of the file saved over stay; so do its other names.
    void existingFileKeepsWhatItWas()
    {
        const QString p = path("theirs.htm");
        put(p, "old");
        QCOMPARE(::chmod(enc(p).constData(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(enc(p).constData(), 1234, 2345), 0);
        const struct stat before = statOf(p);
        QCOMPARE(writeDocumentFile(p, "new text").reason(), QString());
        const struct stat after = statOf(p);
        QCOMPARE(readAll(p), QByteArray("new text"));
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);

        const QString twin = path("twin.htm");
        QCOMPARE(::link(enc(p).constData(), enc(twin).constData()), 0);
        QCOMPARE(writeDocumentFile(p, "both names").reason(), QString());
        QCOMPARE(readAll(twin), QByteArray("both names"));
        QCOMPARE(statOf(twin).st_ino, statOf(p).st_ino);
        QCOMPARE(writeDocumentFile(p, "x").reason(), QString()); // shorter: cut to length
        QCOMPARE(readAll(twin), QByteArray("x"));

        // A link is written through; it stays a link.
        const QString link = path("link.htm");
        QCOMPARE(::symlink("theirs.htm", enc(link).constData()), 0);
        QCOMPARE(writeDocumentFile(link, "through").reason(), QString());
        QVERIFY(S_ISLNK(statOf(link).st_mode));
        QCOMPARE(readAll(p), QByteArray("through"));
        QCOMPARE(readAll(twin), QByteArray("through"));
    }

    // A save killed before its rename leaves its hidden file beside the page; the next save of
    // that page removes it, and leaves alone what only looks like one (another program's hidden
    // name, another page's leftover).
    void killedSaveIsClearedAtTheNextSave()
    {
        const QString folder = path("killed");
        QVERIFY(QDir().mkdir(folder));
        const QString p = folder + QStringLiteral("/t.htm");
        put(p, "old page");
        const pid_t child = ::fork();
        if (child == 0) {
            platform::Replacement file(enc(p));
            if (!file.created() || !file.write({QByteArray(1 << 16, 'x')}, platform::Durability::Cached))
                ::_exit(2);
            ::kill(::getpid(), SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        const QStringList others = {QStringLiteral(".t.htm.AbC123"), QStringLiteral(".u.htm.quillora-AbC123")};
        for (const QString &name : others)
            put(folder + QLatin1Char('/') + name, "not ours");
        QCOMPARE(entries(folder).size(), 4);

        QCOMPARE(writeDocumentFile(p, "new page").reason(), QString());
        QCOMPARE(readAll(p), QByteArray("new page"));
        QCOMPARE(entries(folder), QStringList(others) << QStringLiteral("t.htm"));
    }

    // Pipes, devices, sockets and folders are refused with a message and left as they are.
    void specialFilesAreRefused()
    {
        const QString fifo = path("fifo");
        QCOMPARE(::mkfifo(enc(fifo).constData(), 0600), 0);
        const QString socket = path("socket");
        const int sock = bindSocket(socket);
        const QString folder = path("folder.htm");
        QVERIFY(QDir().mkdir(folder));
        QStringList targets = {fifo, socket, folder};
        const QString device = path("device");
        // A character device of our own (the "null" numbers), made in the temporary folder.
        if (::mknod(enc(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
            targets << device;
        else
            qInfo("no device node: %s", std::strerror(errno));
        for (const QString &target : targets) {
            const mode_t type = statOf(target).st_mode & S_IFMT;
            const QString error = writeDocumentFile(target, "text").reason();
            QVERIFY2(error.contains(QStringLiteral("不是普通文件")), qPrintable(target + QStringLiteral(": ") + error));
            QCOMPARE(statOf(target).st_mode & S_IFMT, type);
            const document::FileRead read = readDocumentFile(target);
            QVERIFY2(read.result.reason().contains(QStringLiteral("不是普通文件")),
                     qPrintable(target + QStringLiteral(": ") + read.result.reason()));
            QVERIFY(read.bytes.isEmpty());
        }
        ::close(sock);
    }

    // A writable file in a folder that takes no new files is written in place.
    void writableFileInReadOnlyFolder()
    {
        const QString folder = path("readonly");
        QVERIFY(QDir().mkdir(folder));
        const QString p = folder + QStringLiteral("/page.htm");
        put(p, "old");
        QCOMPARE(::chmod(enc(p).constData(), 0666), 0);
        QCOMPARE(::chmod(enc(folder).constData(), 0555), 0);
        // Root writes into any folder: the save runs as another user in a child process.
        QCOMPARE(::chmod(enc(m_dir.path()).constData(), 0711), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            ::_exit(writeDocumentFile(p, "saved in place").ok() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(enc(folder).constData(), 0755);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readAll(p), QByteArray("saved in place"));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("page.htm")});
    }

    // A full disk: the system's reason, the old file whole, nothing left beside it.
    void fullDisk()
    {
        if (::geteuid() != 0)
            QSKIP("a small file system needs root to mount");
        const QString small = path("small");
        QVERIFY(QDir().mkdir(small));
        if (::mount("tmpfs", enc(small).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs: ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
        const QString p = small + QStringLiteral("/page.htm");
        put(p, "old page");
        const QString twin = small + QStringLiteral("/twin.htm");
        const bool linked = ::link(enc(p).constData(), enc(twin).constData()) == 0;
        const QByteArray big(1 << 20, 'x');
        const QString error = writeDocumentFile(p, big).reason();
        const QByteArray left = readAll(p);
        const QStringList files = entries(small);
        ::umount(enc(small).constData());
        QCOMPARE(error, QStringLiteral("磁盘空间不足（ENOSPC）"));
        QCOMPARE(left, QByteArray("old page"));
        QCOMPARE(files, linked ? QStringList({QStringLiteral("page.htm"), QStringLiteral("twin.htm")})
                               : QStringList{QStringLiteral("page.htm")});
    }

    void readingRefusesWhatWouldNotEnd()
    {
        // Over the limit, sparse: refused from its size, nothing read.
        const QString huge = path("huge.htm");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(document::MaxDocumentBytes + 1));
        }
        document::FileRead read = readDocumentFile(huge);
        QVERIFY2(read.result.reason().contains(QStringLiteral("256 MB")), qPrintable(read.result.reason()));
        QVERIFY(read.bytes.isEmpty());

        read = readDocumentFile(path("missing.htm"));
        QCOMPARE(read.result.reason(), QStringLiteral("文件或文件夹不存在（ENOENT）"));

        // Read in pieces, with progress; a cancel gives nothing.
        const QString page = path("page.htm");
        const QByteArray bytes = QByteArray(9 << 20, 'a') + "\x80\x00z";
        put(page, bytes);
        QList<qint64> seen;
        read = readDocumentFile(page, [&](qint64 done, qint64 total) {
            seen << done;
            return total == bytes.size();
        });
        QCOMPARE(read.bytes, bytes);
        QVERIFY(seen.size() >= 3);
        read = readDocumentFile(page, [](qint64 done, qint64) { return done == 0; });
        QVERIFY(read.result.isCancelled());
        QVERIFY(read.bytes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "test_document_file.moc"
