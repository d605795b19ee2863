#include "document/DocumentFile.h"

#include "encoding/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace document {

using platform::Fd;

namespace {

FileResult refusedNotRegular(mode_t mode, const char *what)
{
    return FileResult::refused(platform::notRegularFile(mode) + QString::fromUtf8(what));
}

int writeInPlace(const QByteArray &target, const struct stat &st, const QByteArray &bytes, Durability durability)
{
    Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid())
        return errno;
    struct stat now {};
    if (::fstat(fd.get(), &now) < 0)
        return errno;
    if (!platform::sameFile(now, st))
        return EAGAIN; // replaced meanwhile
    if (bytes.size() > now.st_size)
        if (const int e = platform::reserve(fd.get(), bytes.size()))
            return e;
    if (const int e = platform::writePieces(fd.get(), {bytes}))
        return e;
    if (::ftruncate(fd.get(), off_t(bytes.size())) < 0 || (durability == Durability::OnDisk && ::fsync(fd.get()) < 0))
        return errno;
    return fd.close();
}

enum class Outcome { Written, UseInPlace, Failed };

// Writes a new file beside target and renames it over; UseInPlace when the folder takes no new
// file or the existing file's owner cannot be kept.
Outcome writeBeside(const QByteArray &target, const struct stat *existing, const QByteArray &bytes,
                    Durability durability, FileResult &result)
{
    platform::Replacement file(target);
    if (!file.created()) {
        const int e = file.created().error();
        result = file.created();
        return existing && (e == EACCES || e == EPERM || e == EROFS || e == ENAMETOOLONG) ? Outcome::UseInPlace
                                                                                          : Outcome::Failed;
    }
    if (existing) {
        if (::fchown(file.fd(), existing->st_uid, existing->st_gid) < 0)
            return Outcome::UseInPlace;
        if (::fchmod(file.fd(), existing->st_mode & 07777) < 0) {
            result = FileResult::fromErrno(errno);
            return Outcome::Failed;
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(file.fd(), 0666 & ~mask) < 0) {
            result = FileResult::fromErrno(errno);
            return Outcome::Failed;
        }
    }
    result = file.write({bytes}, durability);
    if (result)
        result = file.closeAndRename(true, durability);
    return result ? Outcome::Written : Outcome::Failed;
}

} // namespace

FileRead readDocumentFile(const QString &path, const Progress &progress)
{
    const QByteArray name = encoding::fileNameToBytes(path);
    struct stat st {};
    // A special file is refused before it is opened (opening a device may do something);
    // non-blocking, so that a pipe put in its place meanwhile does not hang the open.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return {refusedNotRegular(st.st_mode, "，不能打开"), {}, {}};
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid())
        return {FileResult::fromErrno(errno), {}, {}};
    return readOpenFile(fd.get(), progress);
}

FileRead readOpenFile(int fd, const Progress &progress)
{
    FileRead read;
    struct stat st {};
    if (::fstat(fd, &st) < 0) {
        read.result = FileResult::fromErrno(errno);
        return read;
    }
    if (!S_ISREG(st.st_mode)) {
        read.result = refusedNotRegular(st.st_mode, "，不能打开");
        return read;
    }
    if (st.st_size > MaxDocumentBytes) {
        read.result = FileResult::refused(platform::overSizeLimit(st.st_size, MaxDocumentBytes), EFBIG);
        return read;
    }
    read.stamp = platform::FileStamp::of(st);
    constexpr qint64 Piece = 4 << 20;
    const qint64 expected = st.st_size;
    QByteArray &bytes = read.bytes;
    bytes.reserve(expected);
    for (;;) {
        if (progress && !progress(bytes.size(), expected)) {
            bytes.clear();
            read.result = FileResult::cancelled();
            return read;
        }
        const qint64 old = bytes.size();
        if (old > MaxDocumentBytes) { // it grows while being read
            bytes.clear();
            read.result =
                FileResult::refused(QStringLiteral("文件超过了能打开的上限 %1 MB").arg(MaxDocumentBytes >> 20), EFBIG);
            return read;
        }
        // Pieces up to the size the file had; past it, small reads find the end.
        const qint64 want = expected > old ? qMin(Piece, expected - old) : 65536;
        bytes.resize(old + want);
        const ssize_t n = ::pread(fd, bytes.data() + old, size_t(want), off_t(old));
        if (n < 0) {
            const int e = errno;
            bytes.resize(old);
            if (e == EINTR)
                continue;
            bytes.clear();
            read.result = FileResult::fromErrno(e);
            return read;
        }
        bytes.resize(old + n);
        if (n == 0)
            break;
    }
    return read;
}

FileResult writeDocumentFile(const QString &path, const QByteArray &bytes, Durability durability)
{
    QByteArray target = encoding::fileNameToBytes(path);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0; // follows links
    if (!exists && errno != ENOENT)
        return FileResult::fromErrno(errno);
    if (exists && !S_ISREG(st.st_mode))
        return refusedNotRegular(st.st_mode, "，不能保存到这里");
    // A link is written through: the file it names is what the user opened.
    struct stat lst {};
    if (::lstat(target.constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (exists) {
            char resolved[PATH_MAX];
            if (!::realpath(target.constData(), resolved))
                return FileResult::fromErrno(errno);
            target = resolved;
        } else {
            // A dangling link: its target is made, relative to the link's folder.
            char link[PATH_MAX];
            const ssize_t n = ::readlink(target.constData(), link, sizeof link - 1);
            if (n <= 0)
                return FileResult::fromErrno(n < 0 ? errno : ENOENT);
            const QByteArray to(link, n);
            target = to.startsWith('/') ? to : platform::parentFolder(target) + '/' + to;
        }
    }
    // A save of this page that was killed before its rename left its hidden file here: gone now.
    platform::removeLeftoverReplacements(target);
    FileResult result;
    if (!exists || st.st_nlink <= 1) {
        switch (writeBeside(target, exists ? &st : nullptr, bytes, durability, result)) {
        case Outcome::Written:
            return FileResult();
        case Outcome::Failed:
            return result;
        case Outcome::UseInPlace:
            break;
        }
    }
    if (const int e = writeInPlace(target, st, bytes, durability))
        return FileResult::fromErrno(e);
    return FileResult();
}

} // namespace document
