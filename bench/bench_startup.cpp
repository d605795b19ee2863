// Start-up of the real program, built as main() builds it: the time until the main window is
// exposed (visible), until PreviewBrowser has finished loading the start-up document, and the
// memory afterwards (this process, and the web engine's helper processes). The preview loads only
// while 预览 is shown: the run switches to it as soon as the view exists, as a user who opens
// 预览 at once would, and also reports the helpers' memory just before, with nothing loaded.
//
//   bench_startup [--runs N]
//
// Each run is a fresh process (this program started again with --child). Times count from the
// process's creation (the kernel's start time, to 10 ms) and from main(). Headless (offscreen)
// unless QT_QPA_PLATFORM or DISPLAY says otherwise. Runs in a temporary folder.
#include "BenchSupport.h"
#include "app/EngineSetup.h"
#include "app/MainWindow.h"
#include "preview/Preview.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace bench;

namespace {

// Milliseconds this process has existed, from the kernel's start time (10 ms resolution).
double processAgeMs()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

class Watcher : public QObject {
public:
    Clock::time_point main;
    double exposedMs = -1, paintedMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && exposedMs < 0) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed())
                exposedMs = msSince(main);
        } else if (event->type() == QEvent::Paint && paintedMs < 0 &&
                   watched->objectName() == QLatin1String("MainWindow")) {
            paintedMs = msSince(main);
        }
        return false;
    }
};

int child(int argc, char **argv)
{
    const double ageAtMain = processAgeMs();
    Watcher watcher;
    watcher.main = Clock::now();
    prepareEnvironment(qEnvironmentVariableIsEmpty("DISPLAY"));

    app::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setDesktopFileName(QStringLiteral("quillora"));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QTemporaryDir dir;
    if (!enterScratchFolder(dir))
        return 1;

    QtPlatform platform;
    MainWindow window(&platform);
    app.installEventFilter(&watcher); // the first exposure and paint of any of its windows
    const double constructedMs = msSince(watcher.main);
    window.startUp();
    const double startUpMs = msSince(watcher.main);

    double loadedMs = -1;
    bool loadOk = false;
    qint64 idleHelpersKb = 0;
    // Leaves the event loop without closing the window: quit() would close it, which asks
    // whether to save the start-up document.
    const auto leave = [] { QCoreApplication::exit(0); };
    // The preview view is created when 预览 is first shown: show it once the window is on
    // screen, and catch the view when it comes.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("EditPreviewTabs"));
        if (tabs && tabs->currentIndex() != 1) {
            idleHelpersKb = descendantsRssKb();
            tabs->setCurrentIndex(1);
        }
        if (QWebEngineView *view = window.findChild<preview::Preview *>()->view()) {
            poll.stop();
            QObject::connect(view, &QWebEngineView::loadFinished, [&, view](bool ok) {
                if (loadedMs < 0 && view->url().fileName() == QLatin1String("browse.htm")) {
                    loadedMs = msSince(watcher.main);
                    loadOk = ok;
                    QTimer::singleShot(1000, &app, leave); // let the helpers settle
                }
            });
        }
    });
    poll.start();
    QTimer::singleShot(20000, &app, leave);
    app.exec();

    int helpers = 0;
    const qint64 helpersKb = descendantsRssKb(&helpers);
    std::printf("age-at-main %.1f constructed %.1f startup-returned %.1f exposed %.1f painted %.1f loaded %.1f ok %d "
                "rss-kb %lld hwm-kb %lld helpers %d helpers-rss-kb %lld idle-helpers-rss-kb %lld\n",
                ageAtMain, constructedMs, startUpMs, watcher.exposedMs, watcher.paintedMs, loadedMs, int(loadOk),
                statusKb(QStringLiteral("self"), "VmRSS"), statusKb(QStringLiteral("self"), "VmHWM"), helpers,
                helpersKb, idleHelpersKb);
    return loadOk ? 0 : 1;
}

double median(std::vector<double> v)
{
    return percentile(v, 50);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "--child"))
        return child(argc, argv);
    int runs = 5;
    if (argc > 2 && !std::strcmp(argv[1], "--runs"))
        runs = std::max(1, std::atoi(argv[2]));

    std::vector<double> age, exposed, painted, loaded, rss, helpersRss;
    bool allLoaded = true;
    std::printf("Start-up benchmark: %d fresh processes, platform %s\n", runs,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                    ? (qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb")
                    : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));
    for (int i = 0; i < runs; ++i) {
        const QByteArray command = QByteArray("'") + argv[0] + "' --child 2>/dev/null";
        FILE *pipe = popen(command.constData(), "r");
        if (!pipe)
            return 1;
        char line[1024] = {};
        QByteArray out;
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        allLoaded = pclose(pipe) == 0 && allLoaded;
        const QList<QByteArray> f = out.trimmed().split(' ');
        auto value = [&](const char *key) {
            const qsizetype at = f.indexOf(QByteArray(key));
            return at >= 0 ? f.value(at + 1).toDouble() : -1.0;
        };
        const double a = value("age-at-main");
        std::printf("  run %d: before main %5.0f ms, window exposed %6.1f ms, first paint %6.1f ms, "
                    "preview loaded %6.1f ms (ok %d), RSS %.0f MB (peak %.0f MB), %d helpers %.0f MB "
                    "(before 预览: %.0f MB)\n",
                    i + 1, a, a + value("exposed"), a + value("painted"), a + value("loaded"), int(value("ok")),
                    value("rss-kb") / 1024, value("hwm-kb") / 1024, int(value("helpers")),
                    value("helpers-rss-kb") / 1024, value("idle-helpers-rss-kb") / 1024);
        age.push_back(a);
        exposed.push_back(a + value("exposed"));
        painted.push_back(a + value("painted"));
        loaded.push_back(a + value("loaded"));
        rss.push_back(value("rss-kb") / 1024);
        helpersRss.push_back(value("helpers-rss-kb") / 1024);
    }
    std::printf("median: window exposed %.0f ms (target 400), first paint %.0f ms, preview loaded %.0f ms "
                "(target 1200), program RSS %.0f MB, web engine helpers %.0f MB\n",
                median(exposed), median(painted), median(loaded), median(rss), median(helpersRss));
    return allLoaded ? 0 : 1;
}
