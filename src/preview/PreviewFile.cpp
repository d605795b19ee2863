#include "preview/PreviewFile.h"

#include "encoding/FileNames.h"

#include <QDir>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace preview {

using platform::FileResult;

namespace {

QList<PreviewFile *> &alive()
{
    static QList<PreviewFile *> files;
    return files;
}

QString canonicalFolder(const QString &path)
{
    const QByteArray bytes = encoding::fileNameToBytes(path);
    char resolved[PATH_MAX];
    if (::realpath(bytes.constData(), resolved))
        return encoding::fileNameFromBytes(QByteArray(resolved));
    return QDir::cleanPath(encoding::absoluteFileName(path));
}

QByteArray fileIn(const QString &folder, const QString &name)
{
    return encoding::fileNameToBytes(folder + QLatin1Char('/') + name);
}

bool sameChangeTime(const struct stat &a, const struct stat &b)
{
    return a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The nanoseconds of the modification time the preview gives its file after each write: anyone
// else's write sets the time anew.
constexpr long MarkNs = 314159265;

// The preview's marks on its own file (see PreviewFile.h), on a file of this user with one name
// that nobody has written since.
bool markedAsPreview(const struct stat &st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
           st.st_mtim.tv_nsec == MarkNs;
}

// The number in a set-aside name: 1 for KeptName, n for KeptName-n, 0 for any other name.
int keptNumber(const QByteArray &name)
{
    const QByteArray kept = PreviewFile::KeptName.toLatin1();
    if (name == kept)
        return 1;
    if (!name.startsWith(kept + '-'))
        return 0;
    bool ok = false;
    const int n = name.mid(kept.size() + 1).toInt(&ok);
    return ok && n > 1 ? n : 0;
}

} // namespace

PreviewFile::PreviewFile()
{
    alive().append(this);
}

PreviewFile::~PreviewFile()
{
    alive().removeAll(this);
}

PreviewFile::Folder &PreviewFile::folder(const QString &path)
{
    const QString key = canonicalFolder(path);
    Folder &f = m_folders[key];
    f.path = path;
    f.key = key;
    return f;
}

bool PreviewFile::isOurs(const Folder &f, const struct stat &st) const
{
    // Anything done to the file by someone else (a write, a replacement, a new link, chmod)
    // changes its inode or its change time.
    return f.ours && S_ISREG(st.st_mode) && platform::sameFile(st, f.own) && sameChangeTime(st, f.own);
}

FileResult PreviewFile::write(const QString &folderPath, const QByteArray &bytes, qsizetype unchangedUpTo)
{
    return write(folderPath, QList<QByteArray>{bytes}, unchangedUpTo);
}

FileResult PreviewFile::write(const QString &folderPath, const QList<QByteArray> &pieces, qsizetype unchangedUpTo)
{
    if (m_ended)
        return FileResult::cancelled();
    Folder &f = folder(folderPath);
    const QByteArray path = fileIn(folderPath, Name);
    if (!f.seen) {
        f.seen = true;
        takeOverLeftovers(f, path);
    }
    // Each round either writes or changes what is at the path; a file that keeps coming back
    // under our feet is left alone after a few.
    for (int round = 0; round < 4; ++round) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return FileResult::fromErrno(errno);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                // The mark, on the mode the user's umask gave.
                struct stat made;
                if (::fstat(fd, &made) == 0)
                    ::fchmod(fd, (made.st_mode & 0777) | S_ISVTX);
                return finishWrite(fd, f, pieces, 0);
            }
            if (errno != EEXIST)
                return FileResult::fromErrno(errno);
            continue;
        }
        if (isOurs(f, st)) {
            // O_NONBLOCK: should a FIFO have taken the file's place since, opening it does not wait.
            const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return FileResult::fromErrno(errno);
            struct stat opened;
            if (::fstat(fd, &opened) == 0 && platform::sameFile(opened, st))
                return finishWrite(fd, f, pieces, f.whole && f.key == m_lastWritten ? unchangedUpTo : 0);
            ::close(fd);
            continue;
        }
        if (const int e = setAside(f, path))
            return FileResult::fromErrno(e);
    }
    return FileResult::fromErrno(EBUSY);
}

void PreviewFile::takeOverLeftovers(Folder &f, const QByteArray &path)
{
    // The files an earlier run set aside and did not put back, in the order it set them aside.
    QList<std::pair<int, QByteArray>> found;
    if (DIR *dir = ::opendir(fileIn(f.path, QStringLiteral(".")).constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (const int n = keptNumber(QByteArray(entry->d_name)))
                found.append({n, QByteArray(entry->d_name)});
        ::closedir(dir);
    }
    if (found.isEmpty())
        return; // a left-over browse.htm alone is set aside and put back like any other file
    std::sort(found.begin(), found.end());
    for (const auto &[n, name] : found)
        f.kept.append(encoding::fileNameFromBytes(fileIn(f.path, QString()) + name));
    // That run's preview, marked as such and untouched since, is this run's to write over and
    // remove.
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && markedAsPreview(st)) {
        f.ours = true;
        f.own = st;
        f.whole = false;
    }
}

FileResult PreviewFile::finishWrite(int fd, Folder &f, const QList<QByteArray> &pieces, qsizetype from)
{
    // Overwritten in place from the first byte that changed and then cut to its new length.
    // Truncating first would hand the file's pages back only to allocate them again at once: for
    // a 10 MB page that costs about 9 ms a keystroke against under 1 ms here.
    f.whole = false;
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    from = qBound<qsizetype>(0, from, size);
    int error = platform::writePieces(fd, pieces, from);
    if (!error && ::ftruncate(fd, off_t(size)) != 0)
        error = errno;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec, MarkNs}};
    ::futimens(fd, times);
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        f.ours = true;
        f.own = st;
    }
    if (::close(fd) != 0 && !error)
        error = errno;
    f.whole = !error;
    m_lastWritten = error ? QString() : f.key;
    return error ? FileResult::fromErrno(error) : FileResult();
}

int PreviewFile::setAside(Folder &f, const QByteArray &path)
{
    for (int i = 1; i <= 100; ++i) {
        const QString name = i == 1 ? KeptName : KeptName + QStringLiteral("-%1").arg(i);
        const QByteArray aside = fileIn(f.path, name);
        const int e = platform::renameNoReplace(path, aside);
        if (e == 0) {
            f.kept.append(encoding::fileNameFromBytes(aside));
            f.ours = false;
            return 0;
        }
        if (e != EEXIST)
            return e;
    }
    return EEXIST;
}

void PreviewFile::savedByUser(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (path.mid(slash + 1) != Name)
        return;
    const QString folderPath = slash < 0 ? encoding::currentDirectory() : path.left(slash);
    const auto it = m_folders.find(canonicalFolder(folderPath));
    if (it != m_folders.end())
        it->ours = false;
}

void PreviewFile::putBack(Folder &f)
{
    const QByteArray path = fileIn(f.path, Name);
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        if (!isOurs(f, st))
            return; // someone put a file there since: theirs stays, ours stay aside under their names
        ::unlink(path.constData());
    }
    f.ours = false;
    if (platform::renameNoReplace(encoding::fileNameToBytes(f.kept.last()), path) == 0)
        f.kept.removeLast();
}

void PreviewFile::cleanUp()
{
    if (m_ended)
        return;
    m_ended = true;
    // The deletion at exit: the file in the directory current now, if it is ours.
    const auto here = m_folders.find(canonicalFolder(encoding::currentDirectory()));
    if (here != m_folders.end() && here->kept.isEmpty()) {
        const QByteArray path = fileIn(here->path, Name);
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && isOurs(*here, st))
            ::unlink(path.constData());
    }
    for (Folder &f : m_folders)
        if (!f.kept.isEmpty())
            putBack(f);
}

void PreviewFile::cleanUpAll()
{
    for (PreviewFile *file : alive())
        file->cleanUp();
}

QStringList PreviewFile::kept(const QString &folderPath) const
{
    return m_folders.value(canonicalFolder(folderPath)).kept;
}

} // namespace preview
