#pragma once
// What the preview tests share: waiting on the real event loop (QTest::qWaitFor sleeps between
// rounds, which slows the web engine's own tasks down to a crawl), scripts run in the shown page,
// and the preview's parts found in a MainWindow.
#include "app/AppFixture.h"
#include "preview/Preview.h"
#include "preview/PreviewNotices.h"
#include "preview/PreviewOutline.h"

#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace previewtest {

// Recovery copies go to a folder of the test's own, so that none of an earlier run is offered.
inline void privateStateFolder()
{
    static QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
}

// Runs the event loop until done() holds or ms have passed; whether it holds.
inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

// Lets the event loop run for ms.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The value of a script in the page's own world (or another), or "<no answer>" as a string.
inline QVariant js(QWebEnginePage *page, const QString &script, int ms = 10000, quint32 world = 0)
{
    auto result = std::make_shared<QVariant>(QStringLiteral("<no answer>"));
    auto done = std::make_shared<bool>(false);
    page->runJavaScript(script, world, [result, done](const QVariant &v) {
        *result = v;
        *done = true;
    });
    waitFor([done] { return *done; }, ms);
    return *result;
}

inline preview::Preview *previewOf(MainWindow &w)
{
    return w.findChild<preview::Preview *>();
}

inline QTabWidget *editPreviewTabs(MainWindow &w)
{
    return w.findChild<QTabWidget *>(QStringLiteral("EditPreviewTabs"));
}

// The view lives in a window of its own, embedded in the 预览 page.
inline QWebEngineView *previewBrowser(MainWindow &w)
{
    return previewOf(w)->view();
}

inline QStringList notices(MainWindow &w)
{
    preview::NoticeStrip *strip = previewOf(w)->notices();
    return strip ? strip->lines() : QStringList();
}

// The page shows the preview file (under the page's own address) and has finished loading it.
inline bool pageAtRest(MainWindow &w)
{
    QWebEnginePage *page = previewOf(w)->page();
    return page && !page->isLoading() && page->url() == previewOf(w)->guest()->filter()->pageUrl();
}

// A started window with its view, 预览 in front (or, with QUILLORA_PREVIEW_BESIDE set, beside the
// editor), showing the document text once loaded.
inline bool showPreview(MainWindow &w)
{
    w.startUp();
    if (qEnvironmentVariableIsSet("QUILLORA_PREVIEW_BESIDE"))
        w.setSideBySide(true);
    else
        editPreviewTabs(w)->setCurrentIndex(1); // the view comes with the first showing
    return previewBrowser(w) != nullptr && waitFor([&] { return pageAtRest(w); });
}

// The shown page holds the editor's text (loaded or patched) and is mapped.
inline bool pageCaughtUp(MainWindow &w)
{
    preview::PreviewOutline *outline = previewOf(w)->outline();
    return pageAtRest(w) && outline->isCurrent() && outline->hasPageMap();
}

// Replaces the whole document (one change) and waits for the shown page to show it: loaded anew,
// or patched when the change allows.
inline bool showDocument(MainWindow &w, const QString &text)
{
    w.sourceEditor()->selectAll();
    w.document().InsertAtCaret(text);
    return waitFor([&] { return pageCaughtUp(w); });
}

} // namespace previewtest
