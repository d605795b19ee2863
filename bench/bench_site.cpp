// The site's tree on a big folder: 50,000 files in one folder ("flat", one in ten named in
// GB18030 bytes, some pictures) and the same number spread over folders of 100 ("spread"), read
// as the 站点 page reads them. For each: from opening the site until its rows are in the tree and
// until the tree has painted them, the longest time the GUI thread was held up meanwhile (a 1 ms
// timer's longest gap), a scroll to the last row, a burst of 1,000 files made on disk until the
// tree shows them, and the heap and resident memory the tree holds. Qt's own QFileSystemModel on
// the same folder, for comparison (it cannot name the GB18030 files).
#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "site/SiteModel.h"
#include "site/SitePanel.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

QByteArray fileName(int i)
{
    if (i % 10 == 0)
        return "\xd2\xb3\xc3\xe6" + QByteArray::number(i) + ".htm"; // 页面<i>.htm in GB18030
    if (i % 20 == 1)
        return "photo" + QByteArray::number(i) + ".jpg";
    return "page" + QByteArray::number(i) + ".html";
}

void makeFlat(const QByteArray &root, int files)
{
    ::mkdir(root.constData(), 0755);
    for (int i = 0; i < files; ++i)
        touch(root + '/' + fileName(i));
}

void makeSpread(const QByteArray &root, int files)
{
    ::mkdir(root.constData(), 0755);
    for (int i = 0; i < files; ++i) {
        const QByteArray folder = root + "/dir" + QByteArray::number(i / 100);
        if (i % 100 == 0)
            ::mkdir(folder.constData(), 0755);
        touch(folder + '/' + fileName(i));
    }
}

double heapMb()
{
    return double(mallinfo2().uordblks) / (1 << 20);
}

double rssMb()
{
    return double(bench::statusKb(QStringLiteral("self"), "VmRSS")) / 1024;
}

// Runs the event loop until done() holds (or 60 s): the time it took, and the longest gap of a
// 1 ms timer meanwhile, the time the GUI thread could not answer.
double waitFor(const std::function<bool()> &done, double *longestGap)
{
    QTimer tick;
    tick.setInterval(1);
    tick.setTimerType(Qt::PreciseTimer);
    auto last = bench::Clock::now();
    double gap = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gap = std::max(gap, bench::msSince(last));
        last = bench::Clock::now();
    });
    tick.start();
    const auto t0 = bench::Clock::now();
    while (!done() && bench::msSince(t0) < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    gap = std::max(gap, bench::msSince(last));
    if (longestGap)
        *longestGap = gap;
    return bench::msSince(t0);
}

void measureTree(const char *name, const QByteArray &root, int files, bool flat)
{
    ScriptedPlatform platform;
    const double heap0 = heapMb(), rss0 = rssMb();
    auto *panel = new site::SitePanel(&platform);
    panel->resize(160, 600);
    panel->show();
    site::SiteModel &model = *panel->model();
    QTreeView &tree = *panel->tree();

    const auto t0 = bench::Clock::now();
    panel->openFolder(QString::fromLocal8Bit(root));
    double stall = 0;
    waitFor([&] { return !model.isListing() && model.rowCount() > 0; }, &stall);
    const double listed = bench::msSince(t0);
    tree.viewport()->repaint();
    const double painted = bench::msSince(t0);

    const auto s0 = bench::Clock::now();
    tree.scrollToBottom();
    tree.viewport()->repaint();
    const double scrolled = bench::msSince(s0);

    // A burst on disk: 1,000 new files in the folder shown (the site itself, or its last folder
    // opened), until the tree has them all.
    QModelIndex folder;
    QByteArray burstFolder = root;
    if (!flat) {
        folder = model.index(model.rowCount() - 1, 0);
        tree.expand(folder);
        waitFor([&] { return !model.isListing() && model.rowCount(folder) > 0; }, nullptr);
        burstFolder = root + "/" + QFile::encodeName(folder.data().toString());
    }
    const int before = model.rowCount(folder);
    const auto b0 = bench::Clock::now();
    for (int i = 0; i < 1000; ++i)
        touch(burstFolder + "/burst" + QByteArray::number(i) + ".htm");
    double burstStall = 0;
    waitFor([&] { return model.rowCount(folder) == before + 1000; }, &burstStall);
    const double burst = bench::msSince(b0);
    for (int i = 0; i < 1000; ++i)
        ::unlink((burstFolder + "/burst" + QByteArray::number(i) + ".htm").constData());
    waitFor([&] { return model.rowCount(folder) == before; }, nullptr);

    const double heap = heapMb() - heap0, rss = rssMb() - rss0;
    std::printf("%-8s %6d files  rows in %7.1f ms  painted %7.1f ms  GUI held up at most %6.1f ms  "
                "to the last row %5.1f ms  1,000 more on disk shown in %6.1f ms (held up %5.1f ms)  "
                "heap +%5.1f MB  resident +%5.1f MB\n",
                name, files, listed, painted, stall, scrolled, burst, burstStall, heap, rss);
    delete panel;
}

void measureQtModel(const QByteArray &root, int files)
{
    const double heap0 = heapMb();
    QFileSystemModel model;
    QTreeView tree;
    tree.setModel(&model);
    tree.setUniformRowHeights(true);
    tree.resize(160, 600);
    tree.show();
    const auto t0 = bench::Clock::now();
    const QModelIndex index = model.setRootPath(QString::fromLocal8Bit(root));
    tree.setRootIndex(index);
    // It leaves out the names that are not UTF-8 (one in ten here): it is done with the rest.
    const int readable = files - (files + 9) / 10;
    double stall = 0;
    waitFor([&] { return model.rowCount(index) >= readable; }, &stall);
    std::printf("%-8s %6d files  rows in %7.1f ms  (QFileSystemModel, %d rows)  GUI held up at most %6.1f ms  "
                "heap +%5.1f MB\n",
                "flat", files, bench::msSince(t0), model.rowCount(index), stall, heapMb() - heap0);
}

} // namespace

//   bench_site [--files N] [--runs R]   (50,000 files, 3 runs by default)
int main(int argc, char **argv)
{
    int files = 50000, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--files")
            files = std::max(100, QByteArray(argv[i + 1]).toInt());
        else if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    bench::prepareEnvironment(true);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); // the site kept here, not in the user's
    const QByteArray flat = QFile::encodeName(dir.path()) + "/flat", spread = QFile::encodeName(dir.path()) + "/spread";
    makeFlat(flat, files);
    makeSpread(spread, files);
    for (int run = 0; run < runs; ++run) {
        measureTree("flat", flat, files, true);
        measureTree("spread", spread, files, false);
    }
    measureQtModel(flat, files);
    // The GB18030 names cannot be removed through Qt's names: by the system's, as they were made.
    for (int i = 0; i < files; ++i) {
        ::unlink((flat + '/' + fileName(i)).constData());
        ::unlink((spread + "/dir" + QByteArray::number(i / 100) + '/' + fileName(i)).constData());
        if (i % 100 == 99)
            ::rmdir((spread + "/dir" + QByteArray::number(i / 100)).constData());
    }
    return 0;
}
