#include "document/DocumentFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace document {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegular(const struct stat &st)
{
    const char *kind = S_ISDIR(st.st_mode)                          ? "文件夹"
                       : S_ISFIFO(st.st_mode)                       ? "管道"
                       : S_ISSOCK(st.st_mode)                       ? "套接字"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "设备"
                                                                    : "特殊文件";
    return QStringLiteral("这是一个%1，不是普通文件").arg(QString::fromUtf8(kind));
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the error a delayed write may give only here.
    int close()
    {
        const int r = ::close(m_fd);
        m_fd = -1;
        return r < 0 ? errno : 0;
    }

private:
    int m_fd;
};

// Writes everything at offset 0; 0 or errno.
int writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

// Reserves room for size bytes: a full disk shows here, before the file is touched. File
// systems that cannot reserve are written without it.
int reserve(int fd, qint64 size)
{
    if (size == 0)
        return 0;
    const int r = ::posix_fallocate(fd, 0, off_t(size));
    return r == EOPNOTSUPP || r == EINVAL || r == ENOSYS ? 0 : r;
}

int writeInPlace(const QByteArray &target, const struct stat &st, const QByteArray &bytes, Durability durability)
{
    Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno;
    struct stat now {};
    if (::fstat(fd.get(), &now) < 0)
        return errno;
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return EAGAIN; // replaced meanwhile
    if (bytes.size() > now.st_size)
        if (const int e = reserve(fd.get(), bytes.size()))
            return e;
    if (const int e = writeAll(fd.get(), bytes))
        return e;
    if (::ftruncate(fd.get(), off_t(bytes.size())) < 0 || (durability == Durability::OnDisk && ::fsync(fd.get()) < 0))
        return errno;
    return fd.close();
}

enum class Outcome { Written, UseInPlace, Failed };

// Writes a new file beside target and renames it over; UseInPlace when the folder takes no new
// file or the existing file's owner cannot be kept.
Outcome writeBeside(const QByteArray &target, const struct stat *existing, const QByteArray &bytes,
                    Durability durability, int &error)
{
    const QFileInfo info(QFile::decodeName(target));
    QByteArray tmpl = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (raw < 0) {
        error = errno;
        return existing && (error == EACCES || error == EPERM || error == EROFS) ? Outcome::UseInPlace
                                                                                 : Outcome::Failed;
    }
    Fd fd(raw);
    auto fail = [&](int e) {
        ::unlink(tmpl.constData());
        error = e;
        return Outcome::Failed;
    };
    if (existing) {
        if (::fchown(fd.get(), existing->st_uid, existing->st_gid) < 0) {
            ::unlink(tmpl.constData());
            return Outcome::UseInPlace;
        }
        if (::fchmod(fd.get(), existing->st_mode & 07777) < 0)
            return fail(errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd.get(), 0666 & ~mask) < 0)
            return fail(errno);
    }
    if (const int e = reserve(fd.get(), bytes.size()))
        return fail(e);
    if (const int e = writeAll(fd.get(), bytes))
        return fail(e);
    if (durability == Durability::OnDisk && ::fsync(fd.get()) < 0)
        return fail(errno);
    if (const int e = fd.close())
        return fail(e);
    if (::rename(tmpl.constData(), target.constData()) < 0)
        return fail(errno);
    if (durability != Durability::OnDisk)
        return Outcome::Written;
    // The rename itself reaches the disk with the folder.
    Fd dir(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return Outcome::Written;
}

} // namespace

ReadResult readDocumentFile(const QString &path, const std::function<bool(qint64, qint64)> &progress)
{
    ReadResult result;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A special file is refused before it is opened (opening a device may do something);
    // non-blocking, so that a pipe put in its place meanwhile does not hang the open.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result.error = notRegular(st) + QStringLiteral("，不能打开");
        return result;
    }
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) < 0) {
        result.error = reason(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = notRegular(st) + QStringLiteral("，不能打开");
        return result;
    }
    if (st.st_size > MaxDocumentBytes) {
        result.error = QStringLiteral("文件有 %1 MB，超过了能打开的上限 %2 MB")
                           .arg((st.st_size + (1 << 20) - 1) >> 20)
                           .arg(MaxDocumentBytes >> 20);
        return result;
    }
    constexpr qint64 Piece = 4 << 20;
    const qint64 expected = st.st_size;
    result.bytes.reserve(expected);
    for (;;) {
        if (progress && !progress(result.bytes.size(), expected)) {
            result.bytes.clear();
            result.cancelled = true;
            return result;
        }
        const qint64 old = result.bytes.size();
        if (old > MaxDocumentBytes) { // it grows while being read
            result.bytes.clear();
            result.error = QStringLiteral("文件超过了能打开的上限 %1 MB").arg(MaxDocumentBytes >> 20);
            return result;
        }
        // Pieces up to the size the file had; past it, small reads find the end.
        const qint64 want = expected > old ? qMin(Piece, expected - old) : 65536;
        result.bytes.resize(old + want);
        const ssize_t n = ::read(fd.get(), result.bytes.data() + old, size_t(want));
        if (n < 0) {
            const int e = errno;
            result.bytes.resize(old);
            if (e == EINTR)
                continue;
            result.bytes.clear();
            result.error = reason(e);
            return result;
        }
        result.bytes.resize(old + n);
        if (n == 0)
            break;
    }
    return result;
}

QString writeDocumentFile(const QString &path, const QByteArray &bytes, Durability durability)
{
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0; // follows links
    if (!exists && errno != ENOENT)
        return reason(errno);
    if (exists && !S_ISREG(st.st_mode))
        return notRegular(st) + QStringLiteral("，不能保存到这里");
    // A link is written through: the file it names is what the user opened.
    struct stat lst {};
    if (::lstat(target.constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (exists) {
            char resolved[PATH_MAX];
            if (!::realpath(target.constData(), resolved))
                return reason(errno);
            target = resolved;
        } else {
            const QString link = QFileInfo(path).symLinkTarget(); // a dangling link: create its target
            if (link.isEmpty())
                return reason(ENOENT);
            target = QFile::encodeName(link);
        }
    }
    int error = 0;
    if (!exists || st.st_nlink <= 1) {
        switch (writeBeside(target, exists ? &st : nullptr, bytes, durability, error)) {
        case Outcome::Written:
            return QString();
        case Outcome::Failed:
            return reason(error);
        case Outcome::UseInPlace:
            break;
        }
    }
    if (const int e = writeInPlace(target, st, bytes, durability))
        return reason(e);
    return QString();
}

} // namespace document
