// Find in files over a generated site, side by side with ripgrep and GNU grep in one run.
//
// The site: --pages pages (5,000 by default) of about 20 KB each, half GB18030, four in ten UTF-8
// and one in ten UTF-16LE with a byte-order mark, markup and Chinese text with CR LF lines; every
// tenth page holds the word "zebra" and every seventh the word 翡翠. The file cache is warmed by
// one untimed pass of each tool. Each search is run --runs times and the median is printed: the
// time until the search is complete, the time until its first file with matches is told, the
// peak memory of the process during the search (and how much of it the search added to what the
// process, Qt's libraries included, held before), and the matches found. rg (`--count-matches`)
// and grep (`-r -c`, lines) are started as child processes under /usr/bin/time, which tells their
// peak resident set. With --threads N both this search and rg (-j N) use N threads; 0 leaves each its default.
#include "app/FindInFilesPanel.h"
#include "encoding/CodePage.h"
#include "sitesearch/SiteSearch.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

const char *const Sentences[] = {
    "网页设计需要考虑用户的阅读习惯，", "本站提供最新的产品信息与技术支持。", "欢迎访问我们的公司主页，",
    "如有问题请与管理员联系。",         "这里是新闻中心，每天更新。",         "春天来了，花园里开满了鲜花；",
    "学校的图书馆藏书丰富，",           "我们的服务宗旨是客户至上。",         "点击这里下载完整的说明文档。",
};

QByteArray page(int i)
{
    QByteArray u = "<html>\r\n<head><meta charset=\"gb2312\"><title>第" + QByteArray::number(i) +
                   "页</title>\r\n<link rel=\"stylesheet\" href=\"style.css\"></head>\r\n<body>\r\n";
    int s = i;
    while (u.size() < 25000) {
        u += "<div class=\"item\"><a href=\"page" + QByteArray::number(s % 5000) + ".htm\">";
        for (int k = 0; k < 4; ++k)
            u += Sentences[(s + k) % std::size(Sentences)];
        u += "</a></div>\r\n";
        ++s;
    }
    if (i % 10 == 0)
        u += "<p>the zebra</p>\r\n";
    if (i % 7 == 0)
        u += "<p>翡翠</p>\r\n";
    u += "</body>\r\n</html>\r\n";
    const codepage::Encoding e = i % 10 < 5   ? codepage::Encoding::Gb18030
                                 : i % 10 < 9 ? codepage::Encoding::Utf8
                                              : codepage::Encoding::Utf16Le;
    if (e == codepage::Encoding::Utf16Le)
        u.prepend("\xEF\xBB\xBF"); // the byte-order mark, a character of the text
    if (e == codepage::Encoding::Utf8)
        u.replace("gb2312", "utf-8");
    return codepage::fromEditor(e, u.constData(), u.size());
}

// A field of /proc/self/status in KB ("VmHWM", "VmRSS").
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field) && line.mid(qstrlen(field)).startsWith(':'))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figure {
    double ms = 0, firstMs = -1;
    qint64 kb = 0;
    qint64 ownKb = -1; // ours: above what the process held before the search
    qint64 hits = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One of ours.
Figure ours(const QString &folder, const sitesearch::Query &query, int threads, int runs)
{
    std::vector<double> all, first;
    Figure f;
    for (int r = 0; r <= runs; ++r) { // the first run warms the cache and is not counted
        resetPeak();
        const qint64 before = statusKb("VmRSS");
        std::atomic<bool> cancel{false};
        const auto t0 = Clock::now();
        double firstAt = -1;
        const sitesearch::Summary s = sitesearch::searchSite(query, {folder, QStringLiteral("*.htm"), true}, {},
                                                             {[&](const sitesearch::FileHits &) {
                                                                  if (firstAt < 0)
                                                                      firstAt = msSince(t0);
                                                              },
                                                              {}},
                                                             cancel, threads);
        const double ms = msSince(t0);
        if (r == 0)
            continue;
        all.push_back(ms);
        first.push_back(firstAt);
        f.hits = s.hits;
        const qint64 peak = statusKb("VmHWM");
        f.kb = std::max(f.kb, peak);
        f.ownKb = std::max(f.ownKb, peak - before);
    }
    f.ms = median(all);
    f.firstMs = median(first);
    return f;
}

// A child process: wall time, peak memory, and the sum of the numbers at the end of its lines
// (rg --count-matches and grep -c print "file:count").
Figure tool(const std::vector<std::string> &args, int runs)
{
    std::vector<double> all;
    Figure f;
    for (int r = 0; r <= runs; ++r) {
        int pipeFd[2];
        if (::pipe(pipeFd) != 0)
            return f;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
        // The child's own peak memory, as /usr/bin/time reads it from its wait.
        QTemporaryDir timeDir;
        const std::string timeFile = timeDir.filePath(QStringLiteral("m")).toStdString();
        std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", timeFile};
        timed.insert(timed.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (const std::string &a : timed)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const auto t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ::close(pipeFd[0]);
            ::close(pipeFd[1]);
            return f;
        }
        ::close(pipeFd[1]);
        QByteArray out;
        char buffer[65536];
        for (ssize_t n; (n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        ::close(pipeFd[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const double ms = msSince(t0);
        posix_spawn_file_actions_destroy(&actions);
        if (r == 0)
            continue;
        all.push_back(ms);
        QFile memory(QString::fromStdString(timeFile));
        if (memory.open(QIODevice::ReadOnly))
            f.kb = std::max(f.kb, memory.readAll().trimmed().toLongLong());
        f.hits = 0;
        for (const QByteArray &line : out.split('\n'))
            if (const qsizetype colon = line.lastIndexOf(':'); colon >= 0)
                f.hits += line.mid(colon + 1).toLongLong();
    }
    f.ms = median(all);
    return f;
}

void print(const char *what, const Figure &f)
{
    if (f.firstMs >= 0)
        std::printf("  %-44s %8.1f ms  first %6.1f ms  %7lld KB  %6lld   (the search's own: %lld KB)\n", what, f.ms,
                    f.firstMs, static_cast<long long>(f.kb), static_cast<long long>(f.hits),
                    static_cast<long long>(f.ownKb));
    else
        std::printf("  %-44s %8.1f ms                  %7lld KB  %6lld\n", what, f.ms, static_cast<long long>(f.kb),
                    static_cast<long long>(f.hits));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pages = 5000, runs = 5, threads = 2;
    bool tools = true;
    QString folder;
    QStringList only; // row numbers, from 0
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pages") && i + 1 < args.size())
            pages = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--threads") && i + 1 < args.size())
            threads = args[++i].toInt();
        else if (args[i] == QLatin1String("--folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            only = args[++i].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--no-tools"))
            tools = false;
    }
    QTemporaryDir scratch;
    if (folder.isEmpty())
        folder = scratch.path();
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int i = 0; i < pages; ++i) {
        QFile f(QDir(folder).filePath(QStringLiteral("d%1/page%2.htm").arg(i / 500).arg(i)));
        QDir().mkpath(QFileInfo(f).path());
        const QByteArray b = page(i);
        if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        bytes += b.size();
    }
    std::printf("site: %d pages, %.1f MB (GB18030 5, UTF-8 4, UTF-16LE 1 in 10), threads %d, median of %d runs\n",
                pages, double(bytes) / (1 << 20), threads, runs);
    std::printf("  %-44s %11s  %14s  %10s  %6s\n", "", "complete", "first result", "peak memory", "matches");

    const std::string dir = folder.toStdString();
    const std::string j = threads > 0 ? "-j" + std::to_string(threads) : "-j0";
    auto rg = [&](std::vector<std::string> extra) {
        std::vector<std::string> a{"rg", "--count-matches", "--no-messages"};
        if (threads > 0)
            a.push_back(j);
        a.insert(a.end(), extra.begin(), extra.end());
        a.push_back(dir);
        return tool(a, runs);
    };
    struct Row {
        const char *name;
        sitesearch::Query query;
        std::vector<std::string> rgArgs;
        std::vector<std::string> grepArgs;
    };
    auto q = [](const char *p, bool matchCase, bool regex) {
        sitesearch::Query query;
        query.pattern = QString::fromUtf8(p);
        query.matchCase = matchCase;
        query.regex = regex;
        return query;
    };
    const std::vector<Row> rows = {
        {"ASCII literal \"zebra\"", q("zebra", true, false), {"-F", "zebra"}, {"-F", "zebra"}},
        {"ASCII literal \"zebra\", ignoring case",
         q("zebra", false, false),
         {"-i", "-F", "zebra"},
         {"-i", "-F", "zebra"}},
        {"Chinese literal \"翡翠\"", q("翡翠", true, false), {"-F", "翡翠"}, {"-F", "翡翠"}},
        {"expression \"ze[a-z]+a|page4999\\.htm\"",
         q("ze[a-z]+a|page4999\\.htm", true, true),
         {"ze[a-z]+a|page4999\\.htm"},
         {"-E", "ze[a-z]+a|page4999\\.htm"}},
    };
    int status = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        if (!only.isEmpty() && !only.contains(QString::number(i)))
            continue;
        std::printf("%s\n", row.name);
        const Figure mine = ours(folder, row.query, threads, runs);
        print("quillora", mine);
        if (mine.hits == 0)
            status = 1;
        if (!tools)
            continue;
        const Figure r = rg(row.rgArgs);
        print("rg", r);
        if (row.rgArgs.back() == "翡翠") {
            std::vector<std::string> gb{"-E", "gb18030"};
            gb.insert(gb.end(), row.rgArgs.begin(), row.rgArgs.end());
            print("rg -E gb18030", rg(gb));
            std::printf("  rg misses %lld of %lld matches of 翡翠 (the pages not in UTF-8)\n",
                        static_cast<long long>(mine.hits - r.hits), static_cast<long long>(mine.hits));
        }
        std::vector<std::string> g{"grep", "-r", "-c"};
        g.insert(g.end(), row.grepArgs.begin(), row.grepArgs.end());
        g.push_back(dir);
        print("grep -r (lines)", tool(g, runs));
        if (mine.ms > 0 && r.ms > 0)
            std::printf("  quillora / rg: %.2f\n", mine.ms / r.ms);
    }
    // The panel: the first row painted, and the summary.
    app::FindInFilesPanel panel;
    panel.resize(1000, 500);
    panel.show();
    panel.findChild<QLineEdit *>(QStringLiteral("FindInFilesPattern"))->setText(QStringLiteral("翡翠"));
    panel.findChild<QLineEdit *>(QStringLiteral("FindInFilesTypes"))->setText(QStringLiteral("*.htm"));
    panel.prepare(folder);
    std::vector<double> firstRow, complete;
    for (int r = 0; r <= runs; ++r) {
        bool done = false;
        const QMetaObject::Connection c =
            QObject::connect(&panel, &app::FindInFilesPanel::finished, [&] { done = true; });
        QElapsedTimer timer;
        timer.start();
        panel.findChild<QPushButton *>(QStringLiteral("FindInFilesFindAll"))->click();
        double first = -1;
        while (!done) {
            app.processEvents();
            if (first < 0 && panel.results()->topLevelItemCount() > 0) {
                panel.results()->viewport()->repaint();
                first = double(timer.nsecsElapsed()) / 1e6;
            }
        }
        QObject::disconnect(c);
        if (r == 0)
            continue;
        firstRow.push_back(first);
        complete.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("panel, \"翡翠\": first row painted %.1f ms, summary %.1f ms (%s)\n", median(firstRow),
                median(complete), qPrintable(panel.summary()));
    return status;
}
