#pragma once
// Small helpers shared by the benchmarks: the environment a headless run needs, percentiles,
// and the memory of this process and of its web engine helpers.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <unistd.h>

namespace bench {

// Headless unless a display is asked for; the web engine refuses to run as root with its sandbox.
inline void prepareEnvironment(bool headless)
{
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

// Works in a scratch folder: the preview file goes into it, and so does the recovery copy (the
// user's own state folder is never touched). False when there is no scratch folder.
inline bool enterScratchFolder(const QTemporaryDir &dir)
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return false;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    return true;
}

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest-rank percentile (p in 0..100) of a sample; sorts it.
inline double percentile(std::vector<double> &ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * double(ms.size())));
    return ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
}

// A field of /proc/<pid>/status in kilobytes ("VmRSS", "VmHWM"), 0 if unreadable.
inline qint64 statusKb(const QString &pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The fields of /proc/<pid>/stat after the command name (the state first: the parent is [1],
// utime and stime [11] and [12]); empty when the process is gone.
inline QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// Every process descended from this one: the web engine's helpers, among them the page's
// renderer. The parent of every process, then a walk down from ours.
inline QList<qint64> descendantPids()
{
    QList<QPair<qint64, qint64>> parentOf; // (pid, ppid)
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1)
            parentOf.append({pid, fields[1].toLongLong()});
    }
    QList<qint64> found;
    QList<qint64> frontier{qint64(getpid())};
    while (!frontier.isEmpty()) {
        const qint64 parent = frontier.takeLast();
        for (const auto &[pid, ppid] : parentOf)
            if (ppid == parent) {
                frontier.append(pid);
                found.append(pid);
            }
    }
    return found;
}

// Resident memory of every process descended from this one (the web engine's helpers).
inline qint64 descendantsRssKb(int *count = nullptr)
{
    const QList<qint64> pids = descendantPids();
    qint64 total = 0;
    for (const qint64 pid : pids)
        total += statusKb(QString::number(pid), "VmRSS");
    if (count)
        *count = int(pids.size());
    return total;
}

} // namespace bench
