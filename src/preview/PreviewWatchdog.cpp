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
    });
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, &PreviewWatchdog::alive);
}

void PreviewWatchdog::setActive(bool active)
{
    m_active = active;
    alive();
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

qint64 PreviewWatchdog::residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace preview
