/*
 * Walks a folder and searches its files on several threads, while the results come out in walk
 * order. The thread that calls searchSite checks the query and folder, queues the walk's entries
 * under one mutex, then joins the workers in taking them. Each entry keeps its queue index, and
 * finished outcomes wait under a second mutex until every earlier index is delivered. The run's
 * summary is filled during delivery, under that second mutex. SiteSearch runs the same blocking
 * search on a thread it owns, which must be joined before the next one starts.
 */
#include "sitesearch/SiteSearch.h"

#include "sitesearch/FileSearch.h"
#include "sitesearch/SiteWalk.h"

#include "document/DocumentFile.h"
#include "encoding/FileNames.h"

#include <QElapsedTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>

namespace sitesearch {

namespace {

// Hits kept in detail: per file, and over the whole search (the rest are counted only).
constexpr qsizetype KeptPerFile = 2000;
constexpr qsizetype KeptInAll = 200'000;

// What became of one entry of the walk.
struct Outcome {
    enum class Kind { Searched, Binary, TooLarge, Special, Problem, Cancelled };
    Kind kind = Kind::Searched;
    FileHits hits;
    Problem problem;
};

// The search's threads: the first walks the folder before it searches too; the outcomes are
// handed on in the order of the walk.
class Run {
public:
    // The scope, tab lookup, callbacks and cancel flag are held by reference and must outlive
    // every worker; go() joins them all before it returns.
    Run(const Query &query, const Scope &scope, const OpenTexts &openTexts, const Callbacks &callbacks,
        const std::atomic<bool> &cancel)
        : m_searcher(query), m_scope(scope), m_openTexts(openTexts), m_callbacks(callbacks), m_cancel(cancel)
    {
    }

    // Starts threads - 1 workers, as the calling thread is the remaining one: 8 threads mean 7
    // workers, and 1 means the walk completes before any file is searched.
    void go(int threads)
    {
        std::vector<std::thread> workers;
        for (int i = 1; i < threads; ++i)
            workers.emplace_back([this] { work(); });
        // Entries go to the searching threads a few at a time (and the first at once).
        std::vector<WalkEntry> batch;
        bool handed = false;
        auto hand = [this, &batch, &handed] {
            handed = true;
            {
                const std::lock_guard lock(m_queueMutex);
                for (WalkEntry &e : batch)
                    m_entries.push_back(std::move(e));
            }
            batch.clear();
            m_more.notify_all();
        };
        walkSite(m_scope, m_cancel, [&](WalkEntry &&entry) {
            batch.push_back(std::move(entry));
            // A walk of 70 entries is queued as 1, 32, 32 and, by the hand() after the walk, 5.
            if (batch.size() >= 32 || !handed)
                hand();
        });
        hand();
        {
            const std::lock_guard lock(m_queueMutex);
            // Set only after the last batch is queued: a worker that sees it with nothing left to
            // take ends for good. The lock keeps the change from slipping between a worker's test
            // and its sleep, where the notification would be lost.
            m_walked = true;
        }
        m_more.notify_all();
        work();
        for (std::thread &t : workers)
            t.join();
    }

    Summary &summary() { return m_summary; }

private:
    void work()
    {
        text::SearchControl control;
        control.alsoCancel = &m_cancel;
        for (;;) {
            WalkEntry entry;
            std::size_t index = 0;
            {
                std::unique_lock lock(m_queueMutex);
                m_more.wait(lock, [this] { return m_taken < m_entries.size() || m_walked || m_cancel.load(); });
                if (m_cancel.load() || m_taken == m_entries.size())
                    return;
                // The moved-from entry stays in the deque, so an index remains the entry's place
                // in the walk. The search itself happens after the lock is released.
                index = m_taken++;
                entry = std::move(m_entries[index]);
            }
            Outcome outcome;
            // Nothing that goes wrong with one file may end the program: that file is named.
            try {
                outcome = take(entry, control);
            } catch (const std::bad_alloc &) {
                // take() gets the entry by const reference, so its path is still there to name.
                // The outcome must reach deliver(): an index that never arrived would hold back
                // all later ones.
                outcome = Outcome{Outcome::Kind::Problem, {}, {entry.path, QStringLiteral("内存不足，没有查找")}};
            } catch (...) {
                outcome = Outcome{Outcome::Kind::Problem, {}, {entry.path, QStringLiteral("无法查找这个文件")}};
            }
            deliver(index, std::move(outcome));
        }
    }

    Outcome take(const WalkEntry &entry, text::SearchControl &control)
    {
        Outcome out;
        switch (entry.kind) {
        case WalkEntry::Kind::TooLarge:
            out.kind = Outcome::Kind::TooLarge;
            return out;
        case WalkEntry::Kind::Special:
            out.kind = Outcome::Kind::Special;
            return out;
        case WalkEntry::Kind::Problem:
            out.kind = Outcome::Kind::Problem;
            out.problem = {entry.path, entry.reason};
            return out;
        case WalkEntry::Kind::File:
            break;
        }
        // With 199,500 hits kept so far, this file may keep 500; with 200,000 or more it keeps
        // none and its matches are only counted.
        const qsizetype keep = std::clamp<qsizetype>(KeptInAll - m_kept.load(), 0, KeptPerFile);
        if (m_openTexts)
            if (const std::optional<OpenText> open = m_openTexts(entry.path)) {
                out.hits = m_searcher.search(*open, control, keep);
                out.hits.path = entry.path;
                return finish(out);
            }
        const platform::FileRead read =
            document::readDocumentFile(entry.path, [this](qint64, qint64) { return !m_cancel.load(); });
        // Tested before the failure branch, so that a read stopped by the callback above is not
        // listed as a problem.
        if (read.result.isCancelled()) {
            out.kind = Outcome::Kind::Cancelled;
        } else if (!read.result) {
            out.kind = read.result.error() == EFBIG ? Outcome::Kind::TooLarge : Outcome::Kind::Problem;
            out.problem = {entry.path, read.result.reason()};
        } else if (looksBinary(read.bytes)) {
            out.kind = Outcome::Kind::Binary;
        } else {
            out.hits = m_searcher.search(read.bytes, control, keep);
            out.hits.path = entry.path;
            out.hits.stamp = read.stamp;
            return finish(out);
        }
        return out;
    }

    Outcome &finish(Outcome &out)
    {
        m_kept += out.hits.hits.size();
        // Tested after the search, since a cancel may have cut it short and left an incomplete
        // count.
        if (m_cancel.load())
            out.kind = Outcome::Kind::Cancelled;
        return out;
    }

    // If outcomes 1 and 2 come before 0, both wait in m_done; 0 then releases all three in order.
    // The file callback runs on whichever thread filled the gap, with m_doneMutex held, so its
    // calls never overlap and a slow one delays the other threads' deliveries.
    void deliver(std::size_t index, Outcome &&outcome)
    {
        const std::lock_guard lock(m_doneMutex);
        m_done.emplace(index, std::move(outcome));
        for (auto next = m_done.begin(); next != m_done.end() && next->first == m_delivered;
             next = m_done.erase(next), ++m_delivered) {
            // continue still runs the loop's own step, so the outcome is erased and m_delivered
            // moves on.
            if (m_cancel.load())
                continue; // stopped: nothing more is told
            Outcome &o = next->second;
            switch (o.kind) {
            case Outcome::Kind::Searched:
                ++m_summary.searched;
                if (!o.hits.problem.isEmpty())
                    m_summary.problems.append({o.hits.path, o.hits.problem});
                if (o.hits.count > 0) {
                    ++m_summary.filesWithHits;
                    m_summary.hits += o.hits.count;
                    if (m_callbacks.file)
                        m_callbacks.file(o.hits);
                }
                break;
            case Outcome::Kind::Binary:
                ++m_summary.binary;
                break;
            case Outcome::Kind::TooLarge:
                ++m_summary.tooLarge;
                break;
            case Outcome::Kind::Special:
                ++m_summary.special;
                break;
            case Outcome::Kind::Problem:
                m_summary.problems.append(o.problem);
                break;
            case Outcome::Kind::Cancelled:
                break;
            }
        }
    }

    FileSearcher m_searcher;
    const Scope &m_scope;
    const OpenTexts &m_openTexts;
    const Callbacks &m_callbacks;
    const std::atomic<bool> &m_cancel;

    std::mutex m_queueMutex;
    std::condition_variable m_more;
    std::deque<WalkEntry> m_entries;
    std::size_t m_taken = 0;
    bool m_walked = false;

    std::mutex m_doneMutex;
    std::map<std::size_t, Outcome> m_done;
    std::size_t m_delivered = 0;
    std::atomic<qsizetype> m_kept{0};
    Summary m_summary;
};

} // namespace

QString queryProblem(const Query &query)
{
    if (query.pattern.isEmpty())
        return QStringLiteral("请输入要查找的内容");
    text::SearchOptions options;
    options.pattern = query.pattern;
    options.regex = query.regex;
    options.matchCase = query.matchCase;
    options.wholeWord = query.wholeWord;
    const text::Matcher matcher(codepage::fromText(query.pattern, codepage::Encoding::Gb18030), options);
    if (!matcher.isValid())
        return QStringLiteral("正则表达式有误：%1").arg(matcher.describedError());
    // With two groups in the pattern, a reference to group 2 passes and one to group 3 is refused.
    if (query.regex)
        for (const text::ReplacementPiece &piece : text::parseReplacement(query.replacement, true))
            if (piece.group > matcher.groupCount())
                return QStringLiteral("替换内容中的“\\%1”引用了不存在的分组").arg(piece.group);
    return QString();
}

QString Summary::text() const
{
    if (!error.isEmpty())
        return error;
    QString out = QStringLiteral("在 %1 个文件中找到 %2 处").arg(filesWithHits).arg(hits);
    QStringList parts{QStringLiteral("共查找 %1 个文件").arg(searched)};
    if (binary)
        parts << QStringLiteral("跳过图片等二进制文件 %1 个").arg(binary);
    if (tooLarge)
        parts << QStringLiteral("跳过超过 256 MB 的文件 %1 个").arg(tooLarge);
    if (special)
        parts << QStringLiteral("跳过管道、设备等特殊文件 %1 个").arg(special);
    if (!problems.isEmpty())
        parts << QStringLiteral("%1 个无法读取或没有查找完").arg(problems.size());
    out += QStringLiteral("（%1），用时 %2 秒")
               .arg(parts.join(QStringLiteral("，")))
               .arg(double(milliseconds) / 1000, 0, 'f', 2);
    if (cancelled)
        out += QStringLiteral("，已停止");
    return out;
}

Summary searchSite(const Query &query, const Scope &scope, const OpenTexts &openTexts, const Callbacks &callbacks,
                   const std::atomic<bool> &cancel, int threads)
{
    QElapsedTimer timer;
    timer.start();
    Summary summary;
    summary.error = queryProblem(query);
    if (summary.error.isEmpty())
        summary.error = folderProblem(scope);
    if (summary.error.isEmpty()) {
        // hardware_concurrency() may return 0 when the number of cores is unknown; taking the
        // larger of it and 2 covers that.
        if (threads <= 0)
            threads = int(std::max(2u, std::thread::hardware_concurrency()));
        Run run(query, scope, openTexts, callbacks, cancel);
        run.go(threads);
        // The move overwrites the whole summary, so cancelled and milliseconds are set after it.
        summary = std::move(run.summary());
        summary.cancelled = cancel.load();
    }
    summary.milliseconds = timer.elapsed();
    if (callbacks.finished)
        callbacks.finished(summary);
    return summary;
}

// The thread uses this object's flags, and destroying a joinable std::thread would end the
// program.
SiteSearch::~SiteSearch()
{
    cancel();
    wait();
}

bool SiteSearch::start(const Query &query, const Scope &scope, const OpenTexts &openTexts, const Callbacks &callbacks,
                       int threads)
{
    if (m_running.load())
        return false;
    // The previous thread may have finished its search yet still be unjoined, and assigning over a
    // joinable std::thread ends the program. m_cancel is cleared only after the join, so no old
    // search can miss its stop.
    wait();
    m_cancel = false;
    m_running = true;
    m_thread = std::thread([this, query, scope, openTexts, callbacks, threads] {
        Callbacks told = callbacks;
        told.finished = [this, &callbacks](const Summary &summary) {
            // Cleared before the callback, so running() is already false inside it.
            m_running = false;
            if (callbacks.finished)
                callbacks.finished(summary);
        };
        searchSite(query, scope, openTexts, told, m_cancel, threads);
    });
    return true;
}

void SiteSearch::cancel()
{
    m_cancel = true;
}

// Neither this nor start() may be called from the finished callback, since that runs on m_thread
// and a thread cannot join itself.
void SiteSearch::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace sitesearch
