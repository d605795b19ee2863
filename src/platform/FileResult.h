#pragma once
// What a file operation came to, and the POSIX steps that the program's writers share (the
// document's file, the preview file, the recovery copy). Paths here are the system's bytes:
// callers turn their names into bytes once (encoding/FileNames.h) and hand those down to the
// system call unchanged.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Done, or why not: the system's reason (an errno) or one of the program's own (a pipe where a
// file was expected, a file over the size limit). A cancel by the user is neither done nor an
// error to show.
class FileResult {
public:
    FileResult() = default; // done
    static FileResult fromErrno(int error) { return FileResult(error ? error : EIO, QString()); }
    static FileResult refused(const QString &why, int error = EINVAL) { return FileResult(error, why); }
    static FileResult cancelled() { return FileResult(ECANCELED, QString()); }

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    bool isCancelled() const { return m_error == ECANCELED && m_why.isEmpty(); }
    int error() const { return m_error; }
    // What the user is told: the program's reason, else systemReason() of the errno; empty when
    // done.
    QString reason() const;

private:
    FileResult(int error, const QString &why) : m_error(error), m_why(why) {}
    int m_error = 0;
    QString m_why;
};

// The system's reason for an errno in the user's words, with the errno's name for whoever
// looks it up: "磁盘空间不足（ENOSPC）". A value without a wording of its own keeps the system's
// text beside its name: "系统错误（EXYZ：…）".
QString systemReason(int error);

// Which file, at which state: device, inode, size and modification time. Another program's
// write, a replacement (a checkout, a save by rename) or a removal changes it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    static FileStamp of(const struct stat &st);
    // The file at path now (a link is followed); exists is false when there is none.
    static FileStamp at(const QByteArray &path);
    bool operator==(const FileStamp &) const = default;
    // Both name one file that is there, by whatever names they were reached.
    bool sameFile(const FileStamp &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};

// The bytes of a file, or why they are not there, and which file they came from.
struct FileRead {
    FileResult result;
    QByteArray bytes;
    FileStamp stamp;
};

// How far a write goes before it counts as done: to the disk (it survives the machine), or to the
// system's cache (it survives this program, at a fraction of the cost).
enum class Durability { OnDisk, Cached };

// A file descriptor, closed with this object.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);
    // Closes now and returns the error that a delayed write may give only here (0 when none).
    int close();

private:
    int m_fd = -1;
};

// "这是一个管道，不是普通文件" and the like, for what is not a regular file.
QString notRegularFile(mode_t mode);
// Whether two stat results are of one file (device and inode).
inline bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// Whether path (itself, not a file a link there leads to) is the file open as fd.
bool pathHolds(const QByteArray &path, int fd);
// "文件有 300 MB，超过了能打开的上限 256 MB".
QString overSizeLimit(qint64 size, qint64 limit);

// Writes the bytes of pieces from byte `from` on at the same offset of the file, through short
// writes and interruptions. 0 or the errno.
int writePieces(int fd, const QList<QByteArray> &pieces, qint64 from = 0);
// Reserves room for size bytes, so that a full disk shows before anything is overwritten; file
// systems that cannot reserve are written without it. 0 or the errno.
int reserve(int fd, qint64 size);
// rename() that never replaces what is at `to`. 0 or the errno (EEXIST when something is there).
int renameNoReplace(const QByteArray &from, const QByteArray &to);
// Brings a rename in folder to the disk.
void syncFolder(const QByteArray &folder);
// Makes folder and the folders above it that are missing (mode for the ones made).
FileResult makeFolders(const QByteArray &folder, mode_t mode = 0777);
QByteArray parentFolder(const QByteArray &path);

// A new file written under a hidden name beside its target (".name.quillora-XXXXXX") and then
// renamed over it: what is at the target stays whole until the new file is complete. A
// replacement that is dropped before it is put in place is removed, and one that the program is
// ended in the middle of by a signal is removed by the signal handler. One left behind by a
// program that could not clean up (killed outright, a power cut) is removed by
// removeLeftoverReplacements(): the file is locked (flock) from its creation until it is in
// place, so a file of that name that can be locked has no writer any more.
class Replacement {
public:
    explicit Replacement(const QByteArray &target);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    // Whether the hidden file was made (the folder may refuse new files).
    const FileResult &created() const { return m_created; }
    int fd() const { return m_fd.get(); }
    const QByteArray &target() const { return m_target; }
    void retarget(const QByteArray &target) { m_target = target; }

    // Reserves the room, writes the bytes and, OnDisk, waits for the disk.
    FileResult write(const QList<QByteArray> &pieces, Durability durability);
    // Puts the file in place of the target (replacing what is there, or only where nothing is).
    // The descriptor stays open: take it, or it is closed with this object.
    FileResult rename(bool replace, Durability durability);
    // Closes the file first (a delayed write error shows there), then renames it.
    FileResult closeAndRename(bool replace, Durability durability);
    Fd takeFd() { return std::move(m_fd); }

    // Kept after an exchange, the file can be written again and swapped in once more, so that a
    // file written over and over needs no new one each time.
    // Swaps this file with the target's, which must be there: the target is this file then, and
    // the hidden name holds the one that was, whose descriptor `placed` gives this object for its
    // own. A file system that cannot swap has the target replaced instead (placed() then).
    FileResult exchange(Fd &placed, Durability durability);
    // Writes the bytes of pieces from byte `from` on (those before are the same already) and cuts
    // the file to their length.
    FileResult rewrite(const QList<QByteArray> &pieces, qint64 from, Durability durability);
    bool placed() const { return m_placed; }
    // Whether the hidden name still holds this object's file.
    bool holdsFile() const;

private:
    void forget();

    QByteArray m_target;
    QByteArray m_temp;
    Fd m_fd;
    Fd m_lock; // holds the lock while m_fd may be closed before the rename
    FileResult m_created;
    int m_scratch = -1; // the slot that the signal handler removes it by
    bool m_placed = false;
};

// The hidden name that a Replacement of target starts with, up to its random tail.
QByteArray replacementPrefix(const QByteArray &target);

// Removes the replacements of target that were left behind: in target's folder, the entries named
// as a Replacement of target names them that are regular files of this user with one name and
// that no one holds locked. Anything else that looks alike is left alone. How many went.
int removeLeftoverReplacements(const QByteArray &target);

} // namespace platform
