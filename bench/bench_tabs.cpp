// Several documents in tabs, in the real MainWindow (the scripted platform of the tests):
//   switch   Ctrl+PgDn until the other document's editor has painted, with 20 documents open
//            (19 pages of 10 KB and one of 10 MB), round the tabs: p50 / p90 / max
//   memory   resident memory with one 10 KB page open, and after 19 more (each a tab of its own):
//            the difference, in total and per document
//   restore  a session of 20 tabs of 10 KB: from MainWindow's construction until the window is
//            exposed with every tab loaded and the one in front painted
//
//   bench_tabs [--switches N]
//
// Memory and restore run each in a fresh process (this program again with --child=KIND), so that
// no earlier phase's allocations count. UTF-8 pages as bench::page() writes them. Headless
// (offscreen) unless QT_QPA_PLATFORM or DISPLAY says otherwise. Runs in a temporary folder, which
// holds the session and the recovery copies too.
#include "BenchPage.h"
#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "app/MainWindow.h"
#include "editor/SourceEditor.h"
#include "session/OpenDocuments.h"
#include "session/Session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <malloc.h>

using namespace bench;

namespace {

QStringList writePages(const QString &folder, int count, qsizetype bigSize)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString file = folder + QStringLiteral("/page%1.htm").arg(i, 2, 10, QLatin1Char('0'));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write("<html><head><meta charset=\"utf-8\"></head><body>\r\n");
        out.write(page(i == 0 && bigSize > 0 ? bigSize : 10 << 10));
        out.write("</body></html>\r\n");
        files << file;
    }
    return files;
}

// Paints of one widget, counted.
class PaintWatch : public QObject {
public:
    QWidget *watched = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

qint64 rssKb()
{
    malloc_trim(0);
    return statusKb(QStringLiteral("self"), "VmRSS");
}

bool settle(MainWindow &window)
{
    window.show();
    for (int i = 0; i < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

int switches(int rounds)
{
    const QStringList files = writePages(QDir::currentPath(), 20, qsizetype(10) << 20);
    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp(files);
    if (!settle(window) || window.openDocuments().count() != 20)
        return 1;
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> all, toBig;
    for (int i = 0; i < rounds; ++i) {
        const int next = (window.openDocuments().currentIndex() + 1) % 20;
        watch.watched = window.openDocuments().at(next).editor->viewport();
        watch.painted = false;
        const Clock::time_point t0 = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
        QApplication::sendEvent(window.sourceEditor(), &press);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = msSince(t0);
        all.push_back(ms);
        if (next == 0)
            toBig.push_back(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::printf("switch  %d switches among 20 documents (one of 10 MB): p50 %.2f ms, p90 %.2f ms, max %.2f ms;"
                " to the 10 MB one p50 %.2f ms\n",
                rounds, percentile(all, 50), percentile(all, 90), percentile(all, 100), percentile(toBig, 50));
    return 0;
}

int memory()
{
    const QStringList files = writePages(QDir::currentPath(), 20, 0);
    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp({files.first()});
    if (!settle(window))
        return 1;
    const qint64 one = rssKb();
    for (const QString &file : files.mid(1))
        window.openInTab(file);
    settle(window);
    const qint64 twenty = rssKb();
    std::printf("memory  one 10 KB page %lld KB; 20 pages %lld KB: +%.1f MB for 19 more, %.0f KB each\n",
                (long long)one, (long long)twenty, double(twenty - one) / 1024, double(twenty - one) / 19);
    return window.openDocuments().count() == 20 ? 0 : 1;
}

int restore()
{
    session::SessionState state;
    for (const QString &file : writePages(QDir::currentPath(), 20, 0))
        state.tabs << session::SessionTab{file, 100};
    state.current = 19;
    if (!session::writeSession(state))
        return 1;
    const Clock::time_point t0 = Clock::now();
    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp({}, true);
    PaintWatch watch;
    watch.watched = window.sourceEditor()->viewport();
    qApp->installEventFilter(&watch);
    for (int i = 0; i < 500 && !watch.painted; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = msSince(t0);
    std::printf("restore a session of 20 tabs of 10 KB: %.1f ms until the window shows the one in front\n", ms);
    return window.openDocuments().count() == 20 && watch.painted ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    prepareEnvironment(qEnvironmentVariableIsEmpty("DISPLAY"));
    int rounds = 100;
    const char *child = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--switches") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strncmp(argv[i], "--child=", 8))
            child = argv[i] + 8;
    }
    QTemporaryDir dir;
    if (!enterScratchFolder(dir))
        return 1;
    if (child) {
        QApplication app(argc, argv);
        return !std::strcmp(child, "memory") ? memory() : restore();
    }
    for (const char *kind : {"memory", "restore"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child=") + QLatin1String(kind)});
        if (!run.waitForFinished(600000) || run.exitCode() != 0)
            return 1;
    }
    QApplication app(argc, argv);
    return switches(rounds);
}
