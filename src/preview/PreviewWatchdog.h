#pragma once
// The preview's watchdog. While the 预览 page is shown it asks the page's renderer for a sign of
// life every half second and reads the renderer's resident memory. A renderer that has given no
// sign of life for too long (an endless loop in the page, a hung or dead process) or that holds
// more memory than its bound is reported, so that the page can be torn down. A question is asked
// at every round, not only once the last one is answered: the engine drops the question of a
// document that a new load replaces. Nothing here waits: questions and answers go through the
// event loop.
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
    };
    enum class Failure { Hung, Memory };
    Q_ENUM(Failure)

    static constexpr int TickMs = 500;

    explicit PreviewWatchdog(QObject *parent = nullptr);

    void setLimits(const Limits &limits) { m_limits = limits; }
    // The size of the page being loaded, in bytes.
    void setPageSize(qint64 bytes) { m_pageSize = bytes; }
    int hangLimitMs() const;
    qint64 memoryLimit() const;

    // Watches this page from now on (nullptr: none), from its next load on.
    void watch(QWebEnginePage *page);
    // Watches only while the page is shown.
    void setActive(bool active);

    // The resident memory of a process, 0 when it cannot be read.
    static qint64 residentBytes(qint64 pid);

signals:
    // detail: the milliseconds without an answer, or the bytes held.
    void failed(preview::PreviewWatchdog::Failure failure, qint64 detail);

private:
    void tick();
    void alive();

    QPointer<QWebEnginePage> m_page;
    QTimer m_timer;
    Limits m_limits;
    qint64 m_pageSize = 0;
    bool m_active = false;
    bool m_loaded = false;      // the page has begun a load: there is a renderer to ask
    int m_questions = 0;        // questions out, unanswered
    QElapsedTimer m_lastAnswer; // the renderer's last sign of life
    quint64 m_round = 0;        // answers meant for an earlier page or renderer do not count
};

} // namespace preview
