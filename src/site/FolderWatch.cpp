/*
 * Wraps one inotify descriptor, created with the object and closed with it. A socket notifier
 * calls readEvents() from the event loop when events wait, and each event becomes at most one
 * signal carrying its watch number.
 */
#include "site/FolderWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace site {

namespace {
// Changes to a file's content are not asked for. IN_ONLYDIR makes add() fail on anything but a
// folder.
constexpr uint32_t Events =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
}

FolderWatch::FolderWatch(QObject *parent) : QObject(parent), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatch::add(const QByteArray &folder)
{
    // Without a descriptor no notifier exists either; add() then fails with an errno like any
    // other refusal.
    if (m_fd < 0) {
        errno = ENOSYS;
        return -1;
    }
    return ::inotify_add_watch(m_fd, folder.constData(), Events);
}

void FolderWatch::remove(int watch)
{
    // The system answers with IN_IGNORED, so watchEnded() follows later, through readEvents().
    if (m_fd >= 0 && watch >= 0)
        ::inotify_rm_watch(m_fd, watch);
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    // The descriptor does not block, so reading goes on until nothing is left.
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof event;
            // len counts the padding after the name as well, which is why strnlen() finds the
            // name's end: "a.htm" with a len of 16 moves on by 32 bytes and yields 5.
            at += ssize_t(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                emit overflowed();
            else if (event.mask & IN_IGNORED)
                emit watchEnded(event.wd);
            else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))
                emit folderGone(event.wd);
            else if (event.len > 0)
                emit entryChanged(event.wd, QByteArray(name, qsizetype(::strnlen(name, event.len))));
        }
    }
}

} // namespace site
