/*
 * Turns failed system calls into reasons for the user, and replaces a file's contents by way of a
 * second, hidden file. A Replacement makes that file beside its target, fills it with write(),
 * then puts it in place with rename(), closeAndRename() or exchange(); after a swap, rewrite() can
 * fill the hidden file for the next one. If the hidden file could not be made, each of these steps
 * returns that first error. A lock held meanwhile tells removeLeftoverReplacements() which hidden
 * files are still in use. The helpers that write, reserve and rename return 0 or an errno, which
 * the class wraps in a FileResult.
 */
#include "platform/FileResult.h"

#include "platform/Signals.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

// A text given to refused() wins over its errno, so the errno then serves only callers that ask
// for error().
QString FileResult::reason() const
{
    if (ok())
        return QString();
    return m_why.isEmpty() ? systemReason(m_error) : m_why;
}

QString systemReason(int error)
{
    struct Wording {
        int error;
        const char *text;
    };
    // The values a file operation meets in practice; EAGAIN is also what a save says when the
    // file was replaced while it was being written in place.
    static constexpr Wording Wordings[] = {
        {ENOSPC, "磁盘空间不足"},
        {EDQUOT, "超出磁盘配额"},
        {EROFS, "文件系统为只读"},
        {ENAMETOOLONG, "文件名太长"},
        {EACCES, "没有权限"},
        {EPERM, "没有权限"},
        {ENOENT, "文件或文件夹不存在"},
        {EISDIR, "是一个文件夹"},
        {ENOTDIR, "路径中有一项不是文件夹"},
        {ELOOP, "符号链接太多或形成了循环"},
        {EEXIST, "文件已存在"},
        {EFBIG, "文件太大"},
        {EIO, "输入/输出错误"},
        {EMFILE, "本程序打开的文件太多"},
        {ENFILE, "系统打开的文件太多"},
        {ETXTBSY, "文件正被执行，不能写入"},
        {EBUSY, "文件或设备正忙"},
        {EXDEV, "不能跨文件系统移动"},
        {ENXIO, "设备不存在或未连接"},
        {ENODEV, "设备不存在"},
        {EAGAIN, "文件暂时不可用，请重试"},
        {EINTR, "操作被中断"},
        {EINVAL, "参数无效"},
        {ENOMEM, "内存不足"},
        {EMLINK, "链接太多"},
        {ENOTEMPTY, "文件夹不是空的"},
        {ESTALE, "网络文件句柄已失效"},
        {ETIMEDOUT, "操作超时"},
        {EOPNOTSUPP, "文件系统不支持此操作"},
        {ECANCELED, "操作已取消"},
    };
    const char *name = ::strerrorname_np(error);
    // A number that has no errno name stands for itself in the message.
    const QString code = name ? QString::fromLatin1(name) : QString::number(error);
    for (const Wording &w : Wordings)
        if (w.error == error)
            return QStringLiteral("%1（%2）").arg(QString::fromUtf8(w.text), code);
    // Both values go into one arg() call, so a percent sign in the system's text is not taken for
    // a place marker.
    return QStringLiteral("系统错误（%1：%2）").arg(code, QString::fromLocal8Bit(std::strerror(error)));
}

FileStamp FileStamp::of(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Widened before multiplying, so that the product is 64-bit whatever time_t is: 2 s and 5 ns
    // give 2000000005.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Any failure of stat, a folder that may not be searched as much as a missing file, gives the
// stamp with exists false.
FileStamp FileStamp::at(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? of(st) : FileStamp();
}

Fd &Fd::operator=(Fd &&other) noexcept
{
    // Moving an Fd onto itself must keep its descriptor. Otherwise other lets go of its own first,
    // so that only one object ever closes it.
    if (this != &other)
        reset(other.release());
    return *this;
}

int Fd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Fd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int Fd::close()
{
    if (m_fd < 0)
        return 0;
    const int r = ::close(m_fd);
    // Forgotten even when close fails: Linux has freed the number by then, and closing it again
    // could hit a file opened since.
    m_fd = -1;
    return r < 0 ? errno : 0;
}

// Expects a mode already known not to be regular; a regular one would end up as the last, general
// kind. The link case needs a mode from lstat, since stat follows links.
QString notRegularFile(mode_t mode)
{
    const char *kind = S_ISDIR(mode)                    ? "文件夹"
                       : S_ISFIFO(mode)                 ? "管道"
                       : S_ISSOCK(mode)                 ? "套接字"
                       : S_ISLNK(mode)                  ? "符号链接"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "设备"
                                                        : "特殊文件";
    return QStringLiteral("这是一个%1，不是普通文件").arg(QString::fromUtf8(kind));
}

QString overSizeLimit(qint64 size, qint64 limit)
{
    // The size is rounded up and the limit down, so a file just over does not seem to fit:
    // 268435457 bytes against 268435456 reads as 257 MB over 256 MB.
    return QStringLiteral("文件有 %1 MB，超过了能打开的上限 %2 MB").arg((size + (1 << 20) - 1) >> 20).arg(limit >> 20);
}

int writePieces(int fd, const QList<QByteArray> &pieces, qint64 from)
{
    // The pieces from the one holding byte `from`, as one gathered write.
    std::vector<iovec> parts;
    qint64 skip = std::max<qint64>(0, from);
    for (const QByteArray &piece : pieces) {
        // With pieces of 5 and 10 bytes and from 7, the first is passed over and the second starts
        // at its byte 2. Empty pieces are dropped here too; a list of nothing but those would
        // write 0 bytes and be taken for an error below.
        if (skip >= piece.size()) {
            skip -= piece.size();
            continue;
        }
        parts.push_back({const_cast<char *>(piece.constData()) + skip, size_t(piece.size() - skip)});
        skip = 0;
    }
    std::size_t next = 0;
    off_t at = off_t(std::max<qint64>(0, from));
    while (next < parts.size()) {
        const ssize_t n =
            ::pwritev(fd, parts.data() + next, int(std::min<std::size_t>(parts.size() - next, IOV_MAX)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // No progress without an errno would loop forever, so it is reported as an I/O error.
        if (n == 0)
            return EIO;
        at += n;
        // Past the parts written whole; a part written in part goes on from where it stopped.
        for (size_t done = size_t(n); done > 0;) {
            // If parts of 4 and 6 bytes got 7 written, the first is finished and the second goes
            // on 3 bytes in, with 3 left.
            iovec &part = parts[next];
            const size_t step = std::min(done, part.iov_len);
            part.iov_base = static_cast<char *>(part.iov_base) + step;
            part.iov_len -= step;
            done -= step;
            if (part.iov_len == 0)
                ++next;
        }
    }
    return 0;
}

int reserve(int fd, qint64 size)
{
    // posix_fallocate refuses a length of 0, and an empty file needs no room.
    if (size <= 0)
        return 0;
    const int r = ::posix_fallocate(fd, 0, off_t(size));
    // posix_fallocate returns its error and does not set errno. It can lengthen the file but never
    // shortens it, which is why rewrite() cuts afterwards.
    return r == EOPNOTSUPP || r == EINVAL || r == ENOSYS ? 0 : r;
}

int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: look first (a small window, in a folder of our own).
    struct stat st;
    // lstat makes a dangling link count as something there. A lookup that fails for another reason
    // than absence also refuses the rename.
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Best effort: the rename has already happened, so a failure here is not reported.
void syncFolder(const QByteArray &folder)
{
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".". The root is its own parent, which
// makeFolders() checks for to end its recursion.
QByteArray parentFolder(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

FileResult makeFolders(const QByteArray &folder, mode_t mode)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FileResult();
        // Reuses the sentence of notRegularFile() by swapping its last words, so the two wordings
        // must be changed together.
        const QString what =
            S_ISREG(st.st_mode)
                ? QStringLiteral("这是一个文件，不是文件夹")
                : QString(notRegularFile(st.st_mode)).replace(QStringLiteral("普通文件"), QStringLiteral("文件夹"));
        return FileResult::refused(what, ENOTDIR);
    }
    if (errno != ENOENT)
        return FileResult::fromErrno(errno);
    const QByteArray parent = parentFolder(folder);
    // Folders above are made first, with 0777 less the umask; mode applies to the last folder
    // only.
    if (parent != folder && parent != "/" && parent != ".")
        if (FileResult above = makeFolders(parent, 0777); !above)
            return above;
    // EEXIST is fine: another program may have made the folder since the stat, or, for a path
    // ending in a slash, the recursion just did.
    if (::mkdir(folder.constData(), mode) != 0 && errno != EEXIST)
        return FileResult::fromErrno(errno);
    return FileResult();
}

namespace {

// Shared by creation and cleanup through replacementPrefix(). Files left under a different tag
// would no longer be recognised.
constexpr char ReplacementTag[] = ".quillora-";
constexpr int RandomLength = 6; // mkostemp's XXXXXX

bool isRandomTail(const QByteArray &tail)
{
    return tail.size() == RandomLength && std::all_of(tail.begin(), tail.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

} // namespace

// "/a/b.html" gives "/a/.b.html.quillora-". Without a slash, lastIndexOf's -1 makes the folder
// part empty and the name part the whole target.
QByteArray replacementPrefix(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ReplacementTag;
}

int removeLeftoverReplacements(const QByteArray &target)
{
    const QByteArray prefix = replacementPrefix(target);
    const QByteArray namePrefix = prefix.mid(prefix.lastIndexOf('/') + 1);
    Fd dir(::open(parentFolder(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return 0;
    // closedir closes the descriptor it was given, so the listing gets a duplicate; dir is still
    // needed for the openat calls below.
    DIR *listing = ::fdopendir(::dup(dir.get()));
    if (!listing)
        return 0;
    // Names are gathered first, so that nothing is removed from the folder while it is being read.
    std::vector<QByteArray> candidates;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(namePrefix) && isRandomTail(name.mid(namePrefix.size())))
            candidates.push_back(name);
    }
    ::closedir(listing);

    int removed = 0;
    for (const QByteArray &name : candidates) {
        // Never through a link, never a pipe or a device (opening one must not block or act).
        Fd fd(::openat(dir.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid())
            continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        // A writer holds the lock until its file is in place: locked by someone, it is in use.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file at that name (not renamed into place or replaced meanwhile).
        struct stat now {};
        if (::fstatat(dir.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, st))
            continue;
        // The lock is still held here, as fd lives to the end of this round.
        if (::unlinkat(dir.get(), name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

Replacement::Replacement(const QByteArray &target) : m_target(target)
{
    // mkostemp needs the six X at the end and writes the real name over them in m_temp.
    m_temp = replacementPrefix(target) + "XXXXXX";
    const int fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_created = FileResult::fromErrno(errno);
        return;
    }
    m_fd.reset(fd);
    m_scratch = addScratchFile(m_temp);
    // Locked from the start: a cleanup in another program never takes a file being written. The
    // second descriptor keeps the lock when the first is closed before the rename.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_lock.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

Replacement::~Replacement()
{
    // After an exchange m_placed is still false, so this removes the target's former file from the
    // hidden name. The scratch slot is given up only after the unlink, so a signal in between
    // still finds the file registered.
    if (!m_placed && m_created) {
        m_fd.reset();
        ::unlink(m_temp.constData());
    }
    m_lock.reset();
    forget();
}

void Replacement::forget()
{
    if (m_scratch >= 0)
        removeScratchFile(m_scratch);
    // Cleared so that the destructor's call after a rename does not release the slot twice.
    m_scratch = -1;
}

// Meant for the newly made file: nothing here cuts off old bytes beyond the new length, as
// rewrite() does.
FileResult Replacement::write(const QList<QByteArray> &pieces, Durability durability)
{
    if (!m_created)
        return m_created;
    qint64 size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    if (const int e = reserve(m_fd.get(), size))
        return FileResult::fromErrno(e);
    if (const int e = writePieces(m_fd.get(), pieces))
        return FileResult::fromErrno(e);
    // The bytes must reach the disk before the rename, or a power cut could leave the new name on
    // incomplete contents.
    if (durability == Durability::OnDisk && ::fsync(m_fd.get()) < 0)
        return FileResult::fromErrno(errno);
    return FileResult();
}

FileResult Replacement::rename(bool replace, Durability durability)
{
    if (!m_created)
        return m_created;
    const int e = replace ? (::rename(m_temp.constData(), m_target.constData()) == 0 ? 0 : errno)
                          : renameNoReplace(m_temp, m_target);
    if (e)
        return FileResult::fromErrno(e);
    // From here the hidden name is no longer this object's, so neither the destructor nor the
    // signal handler may unlink it. After a failed rename both still can.
    m_placed = true;
    forget();
    if (durability == Durability::OnDisk)
        syncFolder(parentFolder(m_target));
    return FileResult();
}

FileResult Replacement::exchange(Fd &placed, Durability durability)
{
    if (!m_created)
        return m_created;
    if (::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return FileResult::fromErrno(errno);
        if (FileResult renamed = rename(true, durability); !renamed)
            return renamed;
        // The caller gets the new file's descriptor; its old one is closed, since that file was
        // replaced and not kept for another round.
        std::swap(m_fd, placed);
        m_fd.reset();
        return FileResult();
    }
    // The lock of each file stays with its own descriptor.
    std::swap(m_fd, placed);
    // Drops only the duplicate. The new file's lock lasts as long as the descriptor now in placed
    // is open.
    m_lock.reset();
    if (durability == Durability::OnDisk)
        syncFolder(parentFolder(m_target));
    return FileResult();
}

FileResult Replacement::rewrite(const QList<QByteArray> &pieces, qint64 from, Durability durability)
{
    if (!m_created)
        return m_created;
    qint64 size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    // A from beyond the new end writes nothing: with 100 bytes in pieces, 120 becomes 100 and only
    // the cut below takes effect.
    from = std::clamp<qint64>(from, 0, size);
    if (const int e = reserve(m_fd.get(), size))
        return FileResult::fromErrno(e);
    if (const int e = writePieces(m_fd.get(), pieces, from))
        return FileResult::fromErrno(e);
    // The file may have been longer: 300 bytes written over 500 would otherwise keep 200 old ones
    // at the end.
    if (::ftruncate(m_fd.get(), off_t(size)) != 0)
        return FileResult::fromErrno(errno);
    if (durability == Durability::OnDisk && ::fsync(m_fd.get()) < 0)
        return FileResult::fromErrno(errno);
    return FileResult();
}

bool pathHolds(const QByteArray &path, int fd)
{
    struct stat open {
    }, there{};
    return fd >= 0 && ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &there) == 0 && sameFile(open, there);
}

// After an exchange, m_fd is the descriptor that came in through placed, so this checks the hidden
// name against the target's former file.
bool Replacement::holdsFile() const
{
    return m_created && !m_placed && pathHolds(m_temp, m_fd.get());
}

FileResult Replacement::closeAndRename(bool replace, Durability durability)
{
    if (!m_created)
        return m_created;
    // A close error stops before the rename, leaving the target as it was. m_lock keeps the file
    // locked in between.
    if (const int e = m_fd.close())
        return FileResult::fromErrno(e);
    return rename(replace, durability);
}

} // namespace platform
