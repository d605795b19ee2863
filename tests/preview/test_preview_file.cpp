// The preview file never destroys a user's file: whatever is at browse.htm when the preview first
// writes to a folder (a page, a link, a hard-linked twin, a FIFO, a folder) is set aside untouched
// and put back at exit, also by the next run after one that was killed; a link is never written
// through; a file the user saved as browse.htm is theirs. The preview's own file still holds the document's bytes after
// every write.
#include "SmallFileSystem.h"
#include "app/AppFixture.h"
#include "editor/SourceEditor.h"
#include "preview/Preview.h"
#include "preview/PreviewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using preview::PreviewFile;

namespace {

// What a path is, without following a link: "file:<bytes>", "link:<target>", "fifo", "dir",
// "none".
QString whatIs(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link:") + QFile::symLinkTarget(path);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("dir");
    return QStringLiteral("file:") + QString::fromLatin1(readFile(path));
}

ino_t inode(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Writes bytes into the existing file at path, keeping its inode, as a save over it does.
void writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

} // namespace

class TestPreviewFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_root; // root/page is the preview's folder, root/outside beyond it
    QString m_oldDir;

    QString folder() const { return m_root.filePath(QStringLiteral("page")); }
    QString browse() const { return m_root.filePath(QStringLiteral("page/browse.htm")); }
    QString outside(const QString &name) const { return m_root.filePath(QStringLiteral("outside/") + name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_oldDir = QDir::currentPath();
    }
    void init()
    {
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()) && QDir().mkpath(outside(QString())));
        QVERIFY(QDir::setCurrent(folder()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }

    // What was at browse.htm before the first write is there again, unchanged, after cleanUp().
    void whatWasThereComesBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing") << "none";
        QTest::newRow("a user's page") << "page";
        QTest::newRow("a link to a file outside") << "link";
        QTest::newRow("a link to nothing yet") << "dangling";
        QTest::newRow("a hard-linked twin") << "hardlink";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "dir";
    }
    void whatWasThereComesBack()
    {
        QFETCH(QString, kind);
        const QString target = outside(QStringLiteral("target.htm"));
        const QString twin = m_root.filePath(QStringLiteral("page/twin.htm"));
        if (kind == QLatin1String("page")) {
            writeFile(browse(), "USER PAGE");
            QVERIFY(QFile::setPermissions(browse(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (kind == QLatin1String("link")) {
            writeFile(target, "TARGET");
            QVERIFY(QFile::link(target, browse()));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(target, browse()));
        } else if (kind == QLatin1String("hardlink")) {
            writeFile(twin, "TWIN");
            QVERIFY(::link(QFile::encodeName(twin).constData(), QFile::encodeName(browse()).constData()) == 0);
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(browse()).constData(), 0600) == 0);
        } else if (kind == QLatin1String("dir")) {
            writeFile(browse() + QStringLiteral("/inside.txt"), "IN");
        }
        const QString before = whatIs(browse());
        const ino_t beforeInode = inode(browse());
        const QString targetBefore = whatIs(target);

        {
            PreviewFile file;
            for (const QByteArray &bytes : {QByteArray("<p>first</p>"), QByteArray("<p>\xd6\xd0</p>"), QByteArray()}) {
                QVERIFY(file.write(folder(), bytes));
                QCOMPARE(whatIs(browse()), QStringLiteral("file:") + QString::fromLatin1(bytes));
            }
            QCOMPARE(whatIs(target), targetBefore); // never written through the link
            if (kind == QLatin1String("hardlink"))
                QCOMPARE(readFile(twin), QByteArray("TWIN"));
            QCOMPARE(file.kept(folder()).size(), kind == QLatin1String("none") ? 0 : 1);
            file.cleanUp();
            file.cleanUp(); // the window's destruction after the signal path: nothing more happens
            QVERIFY(!file.write(folder(), "late")); // a late change finds the preview ended
        }
        QCOMPARE(whatIs(browse()), before);
        QCOMPARE(inode(browse()), beforeInode);
        QCOMPARE(whatIs(target), targetBefore);
        struct stat st;
        if (kind == QLatin1String("page"))
            QVERIFY(::lstat(QFile::encodeName(browse()).constData(), &st) == 0 && (st.st_mode & 07777) == 0600);
        const QStringList left = QDir(folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(left.filter(PreviewFile::KeptName).isEmpty(), qPrintable(left.join(',')));
    }

    // A browse.htm the user saved (told by the documents, or written by another program) is
    // theirs: the next preview write sets it aside, and at exit it is back with their bytes.
    void savedFileIsTheUsers_data()
    {
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("written");
        QTest::newRow("saved as browse.htm") << true << true;
        QTest::newRow("saved unchanged") << true << false;
        QTest::newRow("written by another program") << false << true;
    }
    void savedFileIsTheUsers()
    {
        QFETCH(bool, told);
        QFETCH(bool, written);
        PreviewFile file;
        QVERIFY(file.write(folder(), "draft"));
        const QByteArray saved = written ? QByteArray("SAVED") : QByteArray("draft");
        if (written)
            writeInPlace(browse(), saved);
        if (told)
            file.savedByUser(browse());
        QVERIFY(file.write(folder(), "draft, edited after the save"));
        QCOMPARE(readFile(browse()), QByteArray("draft, edited after the save"));
        QCOMPARE(file.kept(folder()).size(), 1);
        QCOMPARE(readFile(file.kept(folder()).first()), saved);
        file.cleanUp();
        QCOMPARE(readFile(browse()), saved);
    }

    // Through the window: the user saves the document as browse.htm beside the preview and goes
    // on typing without saving again; at exit browse.htm holds what was saved.
    void documentSavedAsPreviewFile()
    {
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.document().InsertAtCaret(QStringLiteral("saved text"));
            platform.files.enqueue(browse());
            trigger(w, "文件 > 保存");
            QCOMPARE(readFile(browse()), QByteArray("saved text"));
            w.document().InsertAtCaret(QStringLiteral(", not saved"));
            QCOMPARE(readFile(browse()), QByteArray("saved text, not saved"));
        }
        QCOMPARE(readFile(browse()), QByteArray("saved text"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("browse.htm")});
    }

    // Through the window: a page of the user's at browse.htm is set aside while the program runs
    // and comes back at exit, also when the signal path cleaned up first.
    void windowKeepsUsersPage_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::newRow("closed") << false;
        QTest::newRow("ended by a signal") << true;
    }
    void windowKeepsUsersPage()
    {
        QFETCH(bool, signal);
        writeFile(browse(), "USER PAGE");
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.document().InsertAtCaret(QStringLiteral("doc"));
            QCOMPARE(readFile(browse()), QByteArray("doc"));
            if (signal) {
                preview::Preview::deletePreviewFile();
                QCOMPARE(readFile(browse()), QByteArray("USER PAGE"));
            }
        }
        QCOMPARE(readFile(browse()), QByteArray("USER PAGE"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("browse.htm")});
    }

    // A run that ended without cleaning up (kill -9) while the user's browse.htm was set aside:
    // the next run in that folder gives the user's file back at its exit. The stale preview is
    // that run's to replace, unless someone wrote to it since: then it is kept like any user's
    // file, and so is everything else.
    void usersFileBackAfterACrash_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QByteArray>("back");       // browse.htm after the next run
        QTest::addColumn<QStringList>("stillKept"); // what stays set aside, oldest first
        QTest::newRow("nothing") << "" << QByteArray("USER PAGE") << QStringList();
        QTest::newRow("the stale preview removed") << "removed" << QByteArray("USER PAGE") << QStringList();
        QTest::newRow("the stale preview edited by the user")
            << "edited" << QByteArray("EDITED PREVIEW") << QStringList{QStringLiteral("USER PAGE")};
    }
    void usersFileBackAfterACrash()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QByteArray, back);
        QFETCH(QStringList, stillKept);
        writeFile(browse(), "USER PAGE");
        {
            PreviewFile crashed; // never cleaned up, as after kill -9
            QVERIFY(crashed.write(folder(), "stale preview"));
            QVERIFY(crashed.write(folder(), "stale preview, later"));
        }
        QCOMPARE(readFile(browse()), QByteArray("stale preview, later"));
        QCOMPARE(readFile(folder() + QStringLiteral("/") + PreviewFile::KeptName), QByteArray("USER PAGE"));
        if (meanwhile == QLatin1String("removed"))
            QVERIFY(QFile::remove(browse()));
        else if (meanwhile == QLatin1String("edited"))
            writeInPlace(browse(), "EDITED PREVIEW");

        PreviewFile next;
        QVERIFY(next.write(folder(), "next run"));
        QCOMPARE(readFile(browse()), QByteArray("next run"));
        next.cleanUp();
        QCOMPARE(readFile(browse()), back);
        QStringList kept;
        for (const QString &name :
             QDir(folder()).entryList({PreviewFile::KeptName + QStringLiteral("*")}, QDir::Files, QDir::Name))
            kept << QString::fromLatin1(readFile(folder() + QLatin1Char('/') + name));
        QCOMPARE(kept, stillKept);
    }

    // A write that cannot be done says why, in the system's words, and leaves nothing behind.
    void failedWriteSaysWhy()
    {
        SmallFileSystem fs(folder() + QStringLiteral("/ro"), "64k");
        if (!fs.mounted())
            QSKIP(qPrintable(fs.whyNot()));
        QVERIFY(fs.makeReadOnly());
        PreviewFile file;
        const platform::FileResult written = file.write(folder() + QStringLiteral("/ro"), "page");
        QVERIFY(!written);
        QCOMPARE(written.reason(), QStringLiteral("文件系统为只读（EROFS）"));
        const platform::FileResult missing = file.write(folder() + QStringLiteral("/missing"), "page");
        QCOMPARE(missing.reason(), QStringLiteral("文件或文件夹不存在（ENOENT）"));
        file.cleanUp();
        QVERIFY(file.write(folder(), "late").isCancelled()); // ended: nothing to say
    }

    // Written from the first byte that changed, the file still holds exactly the bytes; where it
    // may not hold the last write (another folder, a failed write, someone else's touch) the whole
    // is written. A wrong "unchanged" offset shows as a wrong file here.
    void onlyTheChangeIsWritten()
    {
        PreviewFile file;
        QVERIFY(file.write(folder(), "0123456789", 5)); // the first write: whole, whatever is said
        QCOMPARE(readFile(browse()), QByteArray("0123456789"));
        QVERIFY(file.write(folder(), "01234abc", 5));
        QCOMPARE(readFile(browse()), QByteArray("01234abc"));
        writeInPlace(browse(), "XXXXXXXX"); // someone else: the file is theirs now, and set aside
        QVERIFY(file.write(folder(), "01234abd", 7));
        QCOMPARE(readFile(browse()), QByteArray("01234abd"));
        QVERIFY(file.write(folder(), "AAAAAAAA", 0));
        const QString other = m_root.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(file.write(other, "01234abe", 3)); // a folder not written before: whole
        QCOMPARE(readFile(other + QStringLiteral("/browse.htm")), QByteArray("01234abe"));
        QVERIFY(file.write(folder(), "01234abf", 7)); // back: the file there holds an older write
        QCOMPARE(readFile(browse()), QByteArray("01234abf"));
        QVERIFY(file.write(folder(), "01234abfg", 8));
        QCOMPARE(readFile(browse()), QByteArray("01234abfg"));
        // In pieces, as the editor keeps its bytes: more of them than one gathered write takes,
        // and the change inside the third, so every later piece moves by a byte.
        QList<QByteArray> pieces;
        for (int i = 0; i < 3000; ++i)
            pieces.append(QByteArray::number(i % 10) + "ab");
        QVERIFY(file.write(folder(), pieces));
        pieces[2] = "2aXY";
        QVERIFY(file.write(folder(), pieces, 7));
        QCOMPARE(readFile(browse()), pieces.join());
        file.cleanUp();
    }
};

QTEST_MAIN(TestPreviewFile)
#include "test_preview_file.moc"
