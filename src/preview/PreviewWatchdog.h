#pragma once
// The preview's watchdog. While the 预览 page is shown it asks the page's renderer for a sign of
// life every half second (every few seconds while the renderer is quiet and has answered) and
// reads its resident memory and the processor time it has used or waited for. A renderer that has
// given no sign of life for too long (an endless loop in the page, a hung or dead process), that
// holds more memory than its bound, or that keeps a processor busy for seconds once its page has
// loaded (a page that reloads itself without pause, a frame that rewrites its parent for ever) is
// reported, so that the page can be torn down. Once a question waits for its answer, one is asked
// at every round: the engine drops the question of a document that a new load replaces. Nothing
// here waits: questions and answers go through the event loop.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEnginePage;

namespace preview {

class PreviewWatchdog : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Silent this long, a renderer is hung; big pages parse and lay out in long steps, so
        // every megabyte of the page gives it more.
        int hangMs = 2000;
        int hangMsPerMegabyte = 4000;
        // The memory bound: a base, and a share for the page's size (a 10 MB page keeps its
        // renderer near 1 GB).
        qint64 memoryBytes = qint64(1) << 30;
        qint64 memoryPerPageByte = 64;
        // Busy: the renderer wanted at least this share of one processor (processorDemandMs)
        // over every round for this long, counted from the end of the page's load. Loading and
        // laying out a big page is not busy; every megabyte of the page gives it more time all
        // the same. (A page that reloads itself without pause wants from about 60 % of a processor
        // to more than a whole one, by the machine; a page with a few animations a fifth to a half
        // of one.)
        double busyShare = 0.6;
        int busyMs = 4000;
        int busyMsPerMegabyte = 4000;
    };
    enum class Failure { Hung, Memory, Busy };
    Q_ENUM(Failure)

    static constexpr int TickMs = 500;
    // A renderer below this share of a processor since the last round, with every question
    // answered, is asked again only QuietQuestionMs after its last sign of life.
    static constexpr int QuietShare = 25;
    static constexpr int QuietQuestionMs = 5000;

    explicit PreviewWatchdog(QObject *parent = nullptr);

    void setLimits(const Limits &limits) { m_limits = limits; }
    // The size of the page being loaded, in bytes: given for every new text of the page, from
    // which a busy renderer counts afresh (typing into a big page keeps it loading).
    void setPageSize(qint64 bytes);
    int hangLimitMs() const;
    qint64 memoryLimit() const;
    int busyLimitMs() const;

    // Watches this page from now on (nullptr: none), from its next load on.
    void watch(QWebEnginePage *page);
    // Watches only while the page is shown.
    void setActive(bool active);

    // The page's renderer has answered (a script of the program's): a sign of life.
    void alive();

    // Whether a page (its text) can run a script of its own: a script element, an event handler
    // attribute (on...), a javascript: address. A silent renderer of a page that runs none is
    // busy with a page too large or too deep to lay out, not in an endless loop.
    static bool runsScripts(QByteArrayView page);

    // The resident memory of a process, 0 when it cannot be read.
    static qint64 residentBytes(qint64 pid);
    // The processor time a process's threads have used or waited for (ready to run while others
    // ran), in milliseconds; -1 when it cannot be read. A page that keeps its renderer busy wants
    // the processor whether or not it gets it: on a loaded machine, or with the renderer's lower
    // priority, the time used alone would hide it.
    static qint64 processorDemandMs(qint64 pid);

signals:
    // detail: the milliseconds without an answer, the bytes held, or the share of one processor
    // wanted while busy, in percent.
    void failed(preview::PreviewWatchdog::Failure failure, qint64 detail);
    // Each round's reading of the renderer's processor demand (percent of one processor) once the
    // page has loaded.
    void processorRead(int percent);

private:
    void tick();
    bool busyFor(qint64 pid);
    void restartBusy();

    QPointer<QWebEnginePage> m_page;
    QTimer m_timer;
    Limits m_limits;
    qint64 m_pageSize = 0;
    bool m_active = false;
    bool m_loaded = false;      // the page has begun a load: there is a renderer to ask
    int m_questions = 0;        // questions out, unanswered
    QElapsedTimer m_lastAnswer; // the renderer's last sign of life, or the first question since
    quint64 m_round = 0;        // answers meant for an earlier page or renderer do not count
    // The renderer's processor use: read at every round once the page has loaded.
    bool m_settled = false;   // the page's load has finished since its text last changed
    qint64 m_busyPid = 0;     // whose time is read
    qint64 m_lastCpuMs = -1;  // its time at the last round
    int m_lastShare = -1;     // its share of a processor since the round before, in percent
    QElapsedTimer m_lastRead; // and when that was
    qint64 m_busyWallMs = 0;  // the busy stretch so far (0: not busy)
    qint64 m_busyCpuMs = 0;   // and the time used in it
};

} // namespace preview
