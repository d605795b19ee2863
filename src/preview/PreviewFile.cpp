#include "preview/PreviewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace preview {

namespace {

QList<PreviewFile *> &alive()
{
    static QList<PreviewFile *> files;
    return files;
}

QString canonicalFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

QByteArray fileIn(const QString &folder, const QString &name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

// rename() that never replaces what is at the target.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first (a small window, on a folder we write to).
    struct stat st;
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

bool sameChangeTime(const struct stat &a, const struct stat &b)
{
    return a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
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
    return f.ours && S_ISREG(st.st_mode) && st.st_dev == f.own.st_dev && st.st_ino == f.own.st_ino &&
           sameChangeTime(st, f.own);
}

bool PreviewFile::write(const QString &folderPath, const QByteArray &bytes, qsizetype unchangedUpTo)
{
    return write(folderPath, QList<QByteArray>{bytes}, unchangedUpTo);
}

bool PreviewFile::write(const QString &folderPath, const QList<QByteArray> &pieces, qsizetype unchangedUpTo)
{
    if (m_ended)
        return false;
    Folder &f = folder(folderPath);
    const QByteArray path = fileIn(folderPath, Name);
    // Each round either writes or changes what is at the path; a file that keeps coming back
    // under our feet is left alone after a few.
    for (int round = 0; round < 4; ++round) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0)
                return finishWrite(fd, f, pieces, 0);
            if (errno != EEXIST)
                return false;
            continue;
        }
        if (isOurs(f, st)) {
            // O_NONBLOCK: should a FIFO have taken the file's place since, opening it does not wait.
            const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return false;
            struct stat opened;
            if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
                return finishWrite(fd, f, pieces, f.whole && f.key == m_lastWritten ? unchangedUpTo : 0);
            ::close(fd);
            continue;
        }
        if (!setAside(f, path))
            return false;
    }
    return false;
}

bool PreviewFile::finishWrite(int fd, Folder &f, const QList<QByteArray> &pieces, qsizetype from)
{
    // Overwritten in place from the first byte that changed and then cut to its new length.
    // Truncating first would hand the file's pages back only to allocate them again at once: for
    // a 10 MB page that costs about 9 ms a keystroke against under 1 ms here.
    f.whole = false;
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    from = qBound<qsizetype>(0, from, size);
    // The pieces from the one holding byte `from`, as one gathered write.
    std::vector<iovec> parts;
    qsizetype skip = from;
    for (const QByteArray &piece : pieces) {
        if (skip >= piece.size()) {
            skip -= piece.size();
            continue;
        }
        parts.push_back({const_cast<char *>(piece.constData()) + skip, size_t(piece.size() - skip)});
        skip = 0;
    }
    std::size_t next = 0;
    off_t at = off_t(from);
    bool ok = true;
    while (next < parts.size()) {
        const ssize_t n =
            ::pwritev(fd, parts.data() + next, int(std::min<std::size_t>(parts.size() - next, IOV_MAX)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += n;
        // Past the parts written whole; a part written in part goes on from where it stopped.
        for (size_t done = size_t(n); done > 0;) {
            iovec &part = parts[next];
            const size_t step = std::min(done, part.iov_len);
            part.iov_base = static_cast<char *>(part.iov_base) + step;
            part.iov_len -= step;
            done -= step;
            if (part.iov_len == 0)
                ++next;
        }
    }
    ok = ok && ::ftruncate(fd, off_t(size)) == 0;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        f.ours = true;
        f.own = st;
    }
    ok = ::close(fd) == 0 && ok;
    f.whole = ok;
    m_lastWritten = ok ? f.key : QString();
    return ok;
}

bool PreviewFile::setAside(Folder &f, const QByteArray &path)
{
    for (int i = 1; i <= 100; ++i) {
        const QString name = i == 1 ? KeptName : KeptName + QStringLiteral("-%1").arg(i);
        const QByteArray aside = fileIn(f.path, name);
        if (renameNoReplace(path, aside)) {
            f.kept.append(QFile::decodeName(aside));
            f.ours = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void PreviewFile::savedByUser(const QString &path)
{
    const QFileInfo info(path);
    if (info.fileName() != Name)
        return;
    const auto it = m_folders.find(canonicalFolder(info.absolutePath()));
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
    if (renameNoReplace(QFile::encodeName(f.kept.last()), path))
        f.kept.removeLast();
}

void PreviewFile::cleanUp()
{
    if (m_ended)
        return;
    m_ended = true;
    // The Part's deletion at exit: the file in the directory current now, if it is ours.
    const auto here = m_folders.find(canonicalFolder(QDir::currentPath()));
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
