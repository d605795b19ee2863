// A page that keeps the processor busy once loaded is paused with a notice, with the real view;
// a change of the document shows it again, and it is watched again; a page that is busy for a
// moment only is left alone, and is not taken for a hung one.
#include "editor/SourceEditor.h"
#include "preview/PreviewTestKit.h"

#include <QFile>
#include <QtTest>

using namespace previewtest;

namespace {

bool processGone(qint64 pid)
{
    // Gone, or a zombie about to be reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

const QString BusyNotice = QStringLiteral("持续占用处理器");

int busyNotices(MainWindow &w)
{
    int count = 0;
    for (const QString &line : notices(w))
        if (line.contains(BusyNotice))
            count += line.contains(QStringLiteral("（2 次）")) ? 2 : 1;
    return count;
}

} // namespace

class TestPreviewWatchdog : public QObject {
    Q_OBJECT

    ScratchCurrentDir m_dir;

private slots:
    void initTestCase() { privateStateFolder(); }
    void init() { QVERIFY(m_dir.enter()); }
    void cleanup() { m_dir.leave(); }

    void busyPageIsPaused_data()
    {
        QTest::addColumn<QString>("doc");
        // Each load works a moment before it reloads: a bare reload loop wants only about 60 % of a
        // processor on some machines, right at the limit, and would be found only now and then.
        QTest::newRow("reloads itself without pause")
            << QStringLiteral("<p>again</p><script>var t = Date.now() + 20; while (Date.now() < t) {}"
                              " setTimeout(() => location.reload(), 5)</script>");
        QTest::newRow("frame rewrites its parent")
            << QStringLiteral("<p>host</p><iframe srcdoc=\"<script>parent.document.body.innerHTML ="
                              " parent.document.body.innerHTML</script>\"></iframe>");
    }
    void busyPageIsPaused()
    {
        QFETCH(QString, doc);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        QWebEnginePage *busy = p->page();
        w.sourceEditor()->selectAll();
        w.document().InsertAtCaret(doc);
        QVERIFY(waitFor([&] { return busy->renderProcessPid() > 0; }));
        const qint64 pid = busy->renderProcessPid();

        QVERIFY(waitFor([&] { return p->page() != busy; }, 60000));
        QVERIFY2(busyNotices(w) == 1, qPrintable(notices(w).join('\n')));
        QVERIFY(waitFor([&] { return processGone(pid); }));
        QCOMPARE(previewBrowser(w)->page(), p->page());

        // A change shows the page again, once: still busy, it is paused again.
        QWebEnginePage *again = p->page();
        w.document().InsertAtCaret(QStringLiteral(" "));
        QVERIFY(waitFor([&] { return p->page() != again; }, 60000));
        QVERIFY2(busyNotices(w) == 2, qPrintable(notices(w).join('\n')));

        // A quiet page after it stays.
        QVERIFY(showDocument(w, QStringLiteral("<p>quiet</p>")));
        QCOMPARE(js(p->page(), QStringLiteral("document.body.innerText")).toString(), QStringLiteral("quiet"));
    }

    // A page busy for a moment, then quiet: several readings later it is still the same and
    // nothing was said. Busy in slices after loading (the renderer keeps answering); or quiet for
    // a few seconds (asked seldom then), then held for 1.2 s by a script: the wait for an answer
    // counts from the question asked while it is busy, not from the last answer before the quiet
    // time.
    void momentaryWorkIsLeftAlone_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::newRow("a short burst in slices")
            << QStringLiteral("<p>burst</p><script>var end = Date.now() + 2000;"
                              " var slice = setInterval(() => { var t = Date.now() + 40;"
                              " while (Date.now() < t) {} if (Date.now() > end) {"
                              " clearInterval(slice); document.title = 'done'; } }, 50);</script>");
        QTest::newRow("held for a moment after a quiet time")
            << QStringLiteral("<p>wait</p><script>setTimeout(() => { var t = Date.now() + 1200;"
                              " while (Date.now() < t) {} document.title = 'done'; }, 3000);</script>");
    }
    void momentaryWorkIsLeftAlone()
    {
        QFETCH(QString, doc);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        QVERIFY(showDocument(w, doc));
        QWebEnginePage *page = p->page();
        QVERIFY(waitFor([&] { return page->title() == QLatin1String("done"); }, 30000));
        int readings = 0;
        int busiest = 0;
        QObject context;
        connect(p->watchdog(), &preview::PreviewWatchdog::processorRead, &context, [&](int percent) {
            ++readings;
            busiest = std::max(busiest, percent);
        });
        const int enough = 2 * p->watchdog()->busyLimitMs() / preview::PreviewWatchdog::TickMs;
        QVERIFY(waitFor([&] { return readings >= enough; }, 60000));
        QCOMPARE(p->page(), page);
        // (A single reading may still be high on a loaded machine: threads waiting for a processor
        // count; what matters is that the page was taken neither for a busy nor for a hung one.)
        const QString said = notices(w).join('\n');
        QVERIFY2(busyNotices(w) == 0 && !said.contains(QStringLiteral("无响应")),
                 qPrintable(said + QLatin1String(" busiest reading ") + QString::number(busiest)));
    }
};

QTEST_MAIN(TestPreviewWatchdog)
#include "test_preview_watchdog.moc"
