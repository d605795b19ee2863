#include "document/Recovery.h"

#include "encoding/FileNames.h"
#include "text/TextDocument.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace document {

namespace {

const QByteArray FilePrefix = QByteArrayLiteral("recovery-");
const QByteArray FileSuffix = QByteArrayLiteral(".htm");
// A copy's first line: its encoding's name and a file's name of at most PATH_MAX bytes, each
// three when percent-encoded.
constexpr qsizetype MaxHeaderBytes = 64 + 3 * 4096;

QByteArray folderBytes()
{
    return encoding::fileNameToBytes(Recovery::folder());
}

// The n-th name this run may take: recovery-<pid>.htm, then recovery-<pid>-<n>.htm.
QByteArray copyName(int n)
{
    QByteArray name = folderBytes() + '/' + FilePrefix + QByteArray::number(QCoreApplication::applicationPid());
    if (n > 1)
        name += '-' + QByteArray::number(n);
    return name + FileSuffix;
}

// How many first bytes two texts given in pieces have in common. A piece both share is the same
// bytes without looking (pieces are shared, never changed).
qint64 sameStart(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    qint64 same = 0;
    qsizetype i = 0, j = 0, inA = 0, inB = 0;
    while (i < a.size() && j < b.size()) {
        if (inA == a[i].size()) {
            ++i, inA = 0;
            continue;
        }
        if (inB == b[j].size()) {
            ++j, inB = 0;
            continue;
        }
        const qsizetype n = std::min(a[i].size() - inA, b[j].size() - inB);
        const char *p = a[i].constData() + inA, *q = b[j].constData() + inB;
        if (p != q) {
            const qsizetype k = std::mismatch(p, p + n, q).first - p;
            if (k < n)
                return same + k;
        }
        same += n, inA += n, inB += n;
    }
    return same;
}

QString notOffered(const QByteArray &name, const QString &why)
{
    return QStringLiteral("恢复副本“%1”没有载入：%2")
        .arg(encoding::displayFileName(encoding::fileNameFromBytes(name)), why);
}

} // namespace

// ---- Copies of earlier runs ------------------------------------------------------------------

LeftCopy::LeftCopy(const QString &path, platform::Fd fd, const struct stat &st)
    : m_path(path), m_fd(std::move(fd)), m_stat(st)
{
}

QDateTime LeftCopy::written() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(m_stat.st_mtim.tv_sec) * 1000 + m_stat.st_mtim.tv_nsec / 1000000);
}

FileRead LeftCopy::read(const Progress &progress, std::optional<codepage::Encoding> &encoding, QString *file) const
{
    FileRead got = readOpenFile(m_fd.get(), progress);
    encoding = Recovery::takeCopyHeader(got.bytes, file);
    return got;
}

QString LeftCopy::belongsTo() const
{
    QByteArray head(MaxHeaderBytes + 1, '\0');
    const ssize_t got = ::pread(m_fd.get(), head.data(), head.size(), 0);
    head.truncate(std::max<ssize_t>(got, 0));
    QString file;
    Recovery::takeCopyHeader(head, &file);
    return file;
}

void LeftCopy::remove() const
{
    const QByteArray path = encoding::fileNameToBytes(m_path);
    struct stat now {};
    if (::lstat(path.constData(), &now) == 0 && platform::sameFile(now, m_stat))
        ::unlink(path.constData());
}

LeftBehind Recovery::leftBehind()
{
    LeftBehind found;
    DIR *dir = ::opendir(folderBytes().constData());
    if (!dir) {
        // No folder, or a file in its place: nothing to offer (the first copy says why it cannot
        // be written there).
        if (errno != ENOENT && errno != ENOTDIR)
            found.notOffered << QStringLiteral("无法读取恢复副本的文件夹“%1”：%2")
                                    .arg(encoding::displayFileName(folder()), FileResult::fromErrno(errno).reason());
        return found;
    }
    const int at = ::dirfd(dir);
    // The copies kept to be written over by runs that are gone (".recovery-….htm.quillora-…").
    const QByteArray hiddenTag = platform::replacementPrefix("x").mid(2);
    QList<QByteArray> spareTargets;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (const qsizetype tag = name.lastIndexOf(hiddenTag); name.startsWith('.' + FilePrefix) && tag > 0) {
            const QByteArray target = folderBytes() + '/' + name.mid(1, tag - 1);
            if (!spareTargets.contains(target))
                spareTargets << target;
        }
        if (!name.startsWith(FilePrefix) || !name.endsWith(FileSuffix))
            continue; // a hidden file being written, or not a copy
        // Looked at before it is opened (opening a device may do something), and never through a
        // link: a copy is a regular file of this user, within the size limit.
        struct stat st {};
        if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        auto refused = [&](const struct stat &s) -> QString {
            if (!S_ISREG(s.st_mode))
                return platform::notRegularFile(s.st_mode);
            if (s.st_uid != ::geteuid())
                return QStringLiteral("它属于另一个用户（uid %1）").arg(s.st_uid);
            if (s.st_size > MaxDocumentBytes)
                return platform::overSizeLimit(s.st_size, MaxDocumentBytes);
            return QString();
        };
        if (const QString why = refused(st); !why.isEmpty()) {
            found.notOffered << notOffered(name, why);
            continue;
        }
        platform::Fd fd(::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0) {
            found.notOffered << notOffered(name, FileResult::fromErrno(errno).reason());
            continue;
        }
        if (const QString why = refused(opened); !why.isEmpty()) {
            found.notOffered << notOffered(name, why);
            continue;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) // a live copy is its writer's; no lock at all cannot be told from one
                found.notOffered << notOffered(name, FileResult::fromErrno(errno).reason());
            continue;
        }
        // Locked, and still the copy at that name: its writer has ended (a live writer holds the
        // lock of whatever copy it has put there).
        struct stat now {};
        if (::fstatat(at, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !platform::sameFile(now, opened))
            continue;
        found.copies.emplace_back(encoding::fileNameFromBytes(folderBytes() + '/' + name), std::move(fd), opened);
    }
    ::closedir(dir);
    for (const QByteArray &target : std::as_const(spareTargets))
        platform::removeLeftoverReplacements(target); // only those no one holds locked
    std::sort(found.copies.begin(), found.copies.end(),
              [](const LeftCopy &a, const LeftCopy &b) { return a.written() > b.written(); });
    return found;
}

// ---- This run's copy ------------------------------------------------------------------------

namespace {
const QByteArray CopyHeaderStart = "QUILLORA-COPY ";
} // namespace

QByteArray Recovery::copyHeader(codepage::Encoding encoding, const QString &file)
{
    QByteArray header = CopyHeaderStart + codepage::encodingName(encoding).toLatin1();
    if (!file.isEmpty())
        header += ' ' + encoding::fileNameToBytes(file).toPercentEncoding("/");
    return header + '\n';
}

std::optional<codepage::Encoding> Recovery::takeCopyHeader(QByteArray &bytes, QString *file)
{
    if (!bytes.startsWith(CopyHeaderStart))
        return std::nullopt;
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0 || end > MaxHeaderBytes)
        return std::nullopt;
    QByteArray name = bytes.mid(CopyHeaderStart.size(), end - CopyHeaderStart.size());
    QByteArray path;
    if (const qsizetype blank = name.indexOf(' '); blank >= 0) {
        path = QByteArray::fromPercentEncoding(name.mid(blank + 1));
        name.truncate(blank);
    }
    for (codepage::Encoding e : {codepage::Encoding::Gb18030, codepage::Encoding::Utf8, codepage::Encoding::Utf16Le,
                                 codepage::Encoding::Utf16Be})
        if (codepage::encodingName(e).toLatin1() == name) {
            bytes.remove(0, end + 1);
            if (file)
                *file = path.isEmpty() ? QString() : encoding::fileNameFromBytes(path);
            return e;
        }
    return std::nullopt;
}

Recovery::Recovery(text::TextDocument *document, QObject *parent) : QObject(parent), m_document(document)
{
    m_writer.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Recovery::writeLater);
}

Recovery::~Recovery()
{
    m_writer.waitForDone();
    if (!m_keep)
        settle();
}

QString Recovery::folder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            if (const passwd *user = ::getpwuid(::geteuid()))
                home = QByteArray(user->pw_dir);
        state = home + "/.local/state";
    }
    return encoding::fileNameFromBytes(state + "/quillora");
}

QString Recovery::filePath() const
{
    QMutexLocker lock(&m_fileLock);
    return encoding::fileNameFromBytes(m_name.isEmpty() ? copyName(1) : m_name);
}

void Recovery::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    connect(m_document, &text::TextDocument::changed, this, [this] {
        m_dirty = true;
        if (!m_timer.isActive())
            m_timer.start(delayMs(m_document->length()));
    });
}

bool Recovery::copyInPlace() const
{
    return platform::pathHolds(m_name, m_copy.get());
}

void Recovery::settle()
{
    m_timer.stop();
    m_dirty = false;
    QMutexLocker lock(&m_fileLock);
    ++m_generation;
    if (copyInPlace())
        ::unlink(m_name.constData());
    m_copy.reset();
    m_copyPieces.clear();
    m_spare.reset();
}

bool Recovery::keepDocument()
{
    m_dirty = true;
    return writeNow();
}

void Recovery::writeLater()
{
    if (!m_dirty)
        return;
    // The bytes are taken here, between keystrokes, as the editor's own pieces (shared, not
    // copied: joining 100 MB would hold the keys up for tens of milliseconds); the worker writes
    // them to the disk as they are, in one gathered write (joined first, a 10 MB page would cost
    // as much again in the copy and the memory it takes).
    QList<QByteArray> pieces = m_document->pieces();
    pieces.prepend(copyHeader(m_document->encoding(), m_file));
    quint64 generation;
    {
        QMutexLocker lock(&m_fileLock);
        generation = m_generation;
    }
    // While the program runs, the system's cache is enough for a copy that is to outlive it; the
    // disk is not waited for (for a page of 10 MB that is four times the cost, every 2 s of typing).
    m_writer.start([this, pieces, generation] { write(pieces, generation, Durability::Cached); });
}

bool Recovery::write(const QList<QByteArray> &pieces, quint64 generation, Durability durability)
{
    QString message;
    {
        QMutexLocker lock(&m_fileLock);
        if (generation != m_generation)
            return false; // settled meanwhile
        const FileResult written = writeCopy(pieces, durability);
        if (written) {
            m_failing = false;
            return true;
        }
        // The copy in place stays as it was, whole, and says that it is older than the document.
        const bool older = m_copy.valid() && ::fchmod(m_copy.get(), 0400) == 0;
        if (m_failing)
            return false;
        m_failing = true;
        message =
            QStringLiteral("无法在“%1”写入恢复副本：%2").arg(encoding::displayFileName(folder()), written.reason());
        if (older)
            message += QStringLiteral("；那里的副本比文档旧");
    }
    emit copyFailed(message);
    return false;
}

FileResult Recovery::writeCopy(const QList<QByteArray> &pieces, Durability durability)
{
    if (FileResult made = platform::makeFolders(folderBytes(), 0700); !made)
        return made;
    // Over this run's own copy while it is in place; else under the first free name.
    const bool inPlace = copyInPlace();
    const qint64 sameAsCopy = inPlace ? sameStart(m_copyPieces, pieces) : 0;
    if (inPlace && m_spare && m_spare->holdsFile()) {
        // The copy before the one in place, brought up to date and swapped in: no new file.
        const qint64 from = std::min(m_spareSame, sameAsCopy);
        m_spareSame = 0;               // until it is whole again
        ::fchmod(m_spare->fd(), 0600); // not older than the document any more
        if (FileResult written = m_spare->rewrite(pieces, from, durability); !written)
            return written;
        if (FileResult placed = m_spare->exchange(m_copy, durability); !placed)
            return placed;
        if (m_spare->placed())
            m_spare.reset();
        m_spareSame = sameAsCopy;
        m_copyPieces = pieces;
        return FileResult();
    }
    m_spare.reset();
    auto file = std::make_unique<platform::Replacement>(inPlace ? m_name : copyName(1));
    if (!file->created())
        return file->created();
    if (FileResult written = file->write(pieces, durability); !written)
        return written;
    // Locked before it is in place: no start can take it for a copy left behind.
    if (::flock(file->fd(), LOCK_EX | LOCK_NB) != 0)
        return FileResult::fromErrno(errno);
    if (inPlace) {
        if (FileResult placed = file->exchange(m_copy, durability); !placed)
            return placed;
        if (!file->placed()) {
            m_spare = std::move(file);
            m_spareSame = sameAsCopy;
        }
        m_copyPieces = pieces;
        return FileResult();
    }
    FileResult placed;
    for (int n = 1; n <= 100; ++n) {
        file->retarget(copyName(n));
        placed = file->rename(false, durability);
        if (placed.error() != EEXIST)
            break;
    }
    if (!placed)
        return placed;
    m_name = file->target();
    m_copy = file->takeFd(); // the previous copy's lock goes with it
    m_copyPieces = pieces;
    return FileResult();
}

bool Recovery::writeNow()
{
    m_timer.stop();
    if (!m_dirty)
        return true;
    m_writer.waitForDone();
    QList<QByteArray> pieces = m_document->pieces();
    pieces.prepend(copyHeader(m_document->encoding(), m_file));
    return write(pieces, m_generation, Durability::OnDisk);
}

void Recovery::discard()
{
    m_writer.waitForDone();
    settle();
}

} // namespace document
