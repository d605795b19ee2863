/*
 * Polls a web page's renderer process on a timer and emits failed() when it holds too much memory
 * or leaves a question unanswered too long. A tick checks memory first, then either looks at the
 * age of the open question or asks a new one with a trivial script. Page changes, activation
 * switches, successful loads and new renderers all drop the open question through alive().
 */
#include "editor/PreviewWatchdog.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <unistd.h>

namespace editor {

PreviewWatchdog::PreviewWatchdog(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &PreviewWatchdog::tick);
}

int PreviewWatchdog::hangLimitMs() const
{
    // Multiplied before dividing, so part of a megabyte counts: 512 KiB adds half of
    // hangMsPerMegabyte.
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
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_loaded = true; });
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
    // Time spent switched off must not count towards a hang.
    alive();
    if (active)
        m_timer.start();
    else
        m_timer.stop();
}

void PreviewWatchdog::alive()
{
    m_asking = false;
    // An answer still on its way to an older question no longer matches, so it cannot clear a
    // newer one.
    ++m_question;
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
    if (m_asking) {
        if (m_askedAt.elapsed() > hangLimitMs())
            emit failed(Failure::Hung, m_askedAt.elapsed());
        return;
    }
    m_asking = true;
    m_askedAt.start();
    // Asked in a world of its own, so that nothing the page defines is involved.
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [self = QPointer(this), question = m_question](const QVariant &) {
                              if (self && question == self->m_question)
                                  self->m_asking = false;
                          });
}

qint64 PreviewWatchdog::residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MiB.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace editor
