#include "preview/PreviewWatchdog.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <unistd.h>

namespace preview {

PreviewWatchdog::PreviewWatchdog(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &PreviewWatchdog::tick);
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
    ++m_questions;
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
    m_busyWallMs = m_busyCpuMs = 0;
}

bool PreviewWatchdog::busyFor(qint64 pid)
{
    const qint64 cpuMs = processorMs(pid);
    if (cpuMs < 0 || pid != m_busyPid || m_lastCpuMs < 0) { // a first reading of this renderer
        m_busyPid = pid;
        m_lastCpuMs = cpuMs;
        m_lastRead.start();
        m_busyWallMs = m_busyCpuMs = 0;
        return false;
    }
    const qint64 wallMs = m_lastRead.restart();
    const qint64 usedMs = cpuMs - m_lastCpuMs;
    m_lastCpuMs = cpuMs;
    if (!m_settled || wallMs <= 0)
        return false;
    emit processorRead(int(usedMs * 100 / wallMs));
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

qint64 PreviewWatchdog::processorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the command's name (in parentheses, which it may contain itself): the state, then
    // ten more fields, then the user and system time in clock ticks.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

qint64 PreviewWatchdog::residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace preview
