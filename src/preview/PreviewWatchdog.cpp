#include "preview/PreviewWatchdog.h"

#include "markup/Markup.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace preview {

PreviewWatchdog::PreviewWatchdog(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &PreviewWatchdog::tick);
}

bool PreviewWatchdog::runsScripts(QByteArrayView page)
{
    const markup::Markup walk(page);
    for (const markup::Element &e : walk.elements())
        if (e.name == "script")
            return true;
    for (const markup::Attribute &a : walk.attributes()) {
        const QByteArrayView name = page.sliced(a.name.start, a.name.size());
        if (name.size() > 2 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'n')
            return true;
        const QByteArrayView value =
            a.value.isNull() ? QByteArrayView() : page.sliced(a.value.start, a.value.size()).trimmed();
        if (value.size() >= 11 && qstrnicmp(value.data(), "javascript:", 11) == 0)
            return true;
    }
    return false;
}

int PreviewWatchdog::hangLimitMs() const
{
    return m_limits.hangMs + int(m_pageSize * m_limits.hangMsPerMegabyte / (1 << 20));
}

qint64 PreviewWatchdog::memoryLimit() const
{
    return m_limits.memoryBytes + m_pageSize * m_limits.memoryPerPageByte;
}

int PreviewWatchdog::busyLimitMs() const
{
    return m_limits.busyMs + int(m_pageSize * m_limits.busyMsPerMegabyte / (1 << 20));
}

void PreviewWatchdog::setPageSize(qint64 bytes)
{
    m_pageSize = bytes;
    m_settled = false;
    restartBusy();
}

void PreviewWatchdog::watch(QWebEnginePage *page)
{
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    m_loaded = false;
    alive();
    if (!page)
        return;
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        if (!m_loaded)
            alive(); // the clock starts with the first load
        m_loaded = true;
    });
    // A finished load, or a new renderer, is as good as an answer.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            alive();
        m_settled = true;
    });
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this] {
        alive();
        restartBusy();
    });
    m_settled = false;
    restartBusy();
}

void PreviewWatchdog::setActive(bool active)
{
    m_active = active;
    alive();
    restartBusy();
    if (active)
        m_timer.start();
    else
        m_timer.stop();
}

void PreviewWatchdog::alive()
{
    m_lastAnswer.start();
    m_questions = 0;
    ++m_round;
}

void PreviewWatchdog::tick()
{
    if (!m_active || !m_page || !m_loaded)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    const qint64 memory = residentBytes(pid);
    if (memory > memoryLimit()) {
        emit failed(Failure::Memory, memory);
        return;
    }
    if (m_questions > 0 && m_lastAnswer.elapsed() > hangLimitMs()) {
        emit failed(Failure::Hung, m_lastAnswer.elapsed());
        return;
    }
    if (busyFor(pid))
        return;
    if (m_questions >= 8) // enough are waiting for a renderer that answers none
        return;
    // A question costs both processes a few wake-ups. None is needed when the page has just
    // answered something else (a patch); a renderer that has been quiet since the last round (no
    // endless loop spins in it) is asked only now and then, so that one stuck without spinning is
    // still found.
    if (m_questions == 0 && (m_lastAnswer.elapsed() < TickMs || (m_lastShare >= 0 && m_lastShare < QuietShare &&
                                                                 m_lastAnswer.elapsed() < QuietQuestionMs)))
        return;
    if (m_questions++ == 0)
        m_lastAnswer.start(); // (the wait for an answer begins now, however quiet it was before)
    // Asked in a world of its own, so that nothing the page defines is involved.
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [self = QPointer(this), round = m_round](const QVariant &) {
                              if (self && round == self->m_round)
                                  self->alive();
                          });
}

void PreviewWatchdog::restartBusy()
{
    m_busyPid = 0;
    m_lastCpuMs = -1;
    m_lastShare = -1;
    m_busyWallMs = m_busyCpuMs = 0;
}

bool PreviewWatchdog::busyFor(qint64 pid)
{
    const qint64 cpuMs = processorDemandMs(pid);
    if (cpuMs < 0 || pid != m_busyPid || m_lastCpuMs < 0) { // a first reading of this renderer
        m_busyPid = pid;
        m_lastCpuMs = cpuMs;
        m_lastRead.start();
        m_busyWallMs = m_busyCpuMs = 0;
        m_lastShare = -1;
        return false;
    }
    const qint64 wallMs = m_lastRead.restart();
    const qint64 usedMs = cpuMs - m_lastCpuMs;
    m_lastCpuMs = cpuMs;
    m_lastShare = wallMs > 0 ? int(usedMs * 100 / wallMs) : -1;
    if (!m_settled || wallMs <= 0)
        return false;
    emit processorRead(m_lastShare);
    if (usedMs < wallMs * m_limits.busyShare) {
        m_busyWallMs = m_busyCpuMs = 0;
        return false;
    }
    m_busyWallMs += wallMs;
    m_busyCpuMs += usedMs;
    if (m_busyWallMs < busyLimitMs())
        return false;
    emit failed(Failure::Busy, m_busyCpuMs * 100 / m_busyWallMs);
    return true;
}

namespace {

// The first line of a small file under /proc, or empty. (Read twice a second while the page is
// shown: plain system calls, no file objects.)
QByteArray procLine(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return QByteArray();
    const QByteArray text(buffer, n);
    const qsizetype end = text.indexOf('\n');
    return end < 0 ? text : text.left(end);
}

} // namespace

qint64 PreviewWatchdog::processorDemandMs(qint64 pid)
{
    // Each thread's schedstat: the time it ran, then the time it waited to run, in nanoseconds.
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR *dir = ::opendir(tasks.constData());
    if (!dir)
        return -1;
    qint64 ns = 0;
    bool any = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        any = true;
        const QList<QByteArray> fields = procLine(tasks + '/' + entry->d_name + "/schedstat").split(' ');
        if (fields.size() > 1) // (a thread that ended meanwhile has none)
            ns += fields[0].toLongLong() + fields[1].toLongLong();
    }
    ::closedir(dir);
    return any ? ns / 1000000 : -1;
}

qint64 PreviewWatchdog::residentBytes(qint64 pid)
{
    const QList<QByteArray> fields = procLine("/proc/" + QByteArray::number(pid) + "/statm").split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace preview
