// The live preview: "browse.htm" in the current directory follows every change and every
// switch to the 预览 page, is removed at exit, and PreviewBrowser shows its current content.
#include "AppFixture.h"
#include "editor/Document.h"
#include "editor/SourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

QTabWidget *editPreviewTabs(MainWindow &w)
{
    return w.findChild<QTabWidget *>(QStringLiteral("EditPreviewTabs"));
}

QWebEngineView *previewBrowser(MainWindow &w)
{
    return w.findChild<QWebEngineView *>(QStringLiteral("PreviewBrowser"));
}

// The text of the page the view shows now (or "<no answer>").
QString pageText(QWebEngineView *view)
{
    auto result = std::make_shared<QString>(QStringLiteral("<no answer>"));
    auto done = std::make_shared<bool>(false);
    view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                [result, done](const QVariant &v) {
                                    *result = v.toString();
                                    *done = true;
                                });
    if (!QTest::qWaitFor([done] { return *done; }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    ScratchCurrentDir m_dir;

private slots:
    void init() { QVERIFY(m_dir.enter()); }
    void cleanupTestCase() { m_dir.leave(); }

    // After every change, whatever made it, the file holds the document's bytes.
    void fileFollowsEveryChange()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.show();
        SourceEditor *ed = w.sourceEditor();
        int changes = 0;
        QStringList stale;
        // Connected after the window's own change handling, so it sees the state after the refresh.
        connect(ed, &SourceEditor::documentChanged, this, [&] {
            ++changes;
            if (readFile(QStringLiteral("browse.htm")) != ed->documentBytes())
                stale << QString::fromLatin1(ed->documentBytes().toHex());
        });

        ed->insertAtCaret(QStringLiteral("<p>中文</p>"));
        QCOMPARE(readFile(QStringLiteral("browse.htm")), QByteArray("<p>\xd6\xd0\xce\xc4</p>"));
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("ab"));
        QTest::keyClick(ed, Qt::Key_Return);
        QTest::keyClick(ed, Qt::Key_Backspace);
        QTest::keyClick(ed, Qt::Key_Return);
        trigger(w, "插入 > 水平线");
        trigger(w, "java特效 > 检测浏览器"); // a block of many pieces: one change each
        QApplication::clipboard()->setText(QStringLiteral("粘"));
        trigger(w, "编辑 > 粘贴");
        trigger(w, "编辑 > 全选");
        trigger(w, "编辑 > 删除");
        QCOMPARE(readFile(QStringLiteral("browse.htm")), QByteArray()); // an empty document, an empty file
        trigger(w, "编辑 > 撤消");
        platform.answers.enqueue(Platform::Answer::No);
        trigger(w, "文件 > 新建 > 新建css文件");

        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
        QVERIFY2(changes >= 14, qPrintable(QString::number(changes)));
        QCOMPARE(readFile(QStringLiteral("browse.htm")), QByteArray("<Style Type=text/css>\r\n\r\n</Style>"));
        QVERIFY(platform.calls.size() == 1); // only the discard question: nothing is ever reported
    }

    // The path is built from the current directory of the moment; at exit only the file in
    // the directory current then is removed.
    void pathFollowsCurrentDirectory()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString first = m_dir.filePath(QStringLiteral("browse.htm"));
        const QString second = other.filePath(QStringLiteral("browse.htm"));
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.sourceEditor()->insertAtCaret(QStringLiteral("one"));
            QCOMPARE(readFile(first), QByteArray("one"));
            QDir::setCurrent(other.path());
            w.sourceEditor()->insertAtCaret(QStringLiteral("two"));
            QCOMPARE(readFile(second), QByteArray("onetwo"));
            QCOMPARE(readFile(first), QByteArray("one"));
        }
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(first));
        QVERIFY(m_dir.enter());
        {
            ScriptedPlatform platform;
            MainWindow w(&platform); // a file left behind is simply overwritten, then removed
            w.sourceEditor()->insertAtCaret(QStringLiteral("x"));
            QCOMPARE(readFile(first), QByteArray("x"));
        }
        QVERIFY(!QFile::exists(first));
    }

    // The real view: every change and every switch to 预览 loads the file anew, and the page
    // shows what was just typed, also when the address stays the same.
    void viewShowsCurrentContent()
    {
        ScriptedPlatform platform;
        const QString file = m_dir.filePath(QStringLiteral("browse.htm"));
        {
            MainWindow w(&platform);
            w.startUp();
            QTRY_VERIFY_WITH_TIMEOUT(previewBrowser(w), 20000);
            QWebEngineView *view = previewBrowser(w);
            QTabWidget *tabs = editPreviewTabs(w);
            QCOMPARE(tabs->tabText(1), QStringLiteral("预览"));
            SourceEditor *ed = w.sourceEditor();
            QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl::fromLocalFile(file), 20000);
            QSignalSpy started(view, &QWebEngineView::loadStarted);
            // A load started while another is still going on reports no start of its own:
            // each step below begins with the view at rest.
            auto settle = [view] { return !view->page()->isLoading(); };

            ed->selectAll();
            ed->setFocus();
            QTest::keyClicks(ed, QStringLiteral("one"));
            QCOMPARE(readFile(file), QByteArray("one"));
            QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("one"), 20000);

            // The same address again: the view must not show the old file from its cache.
            QTRY_VERIFY_WITH_TIMEOUT(settle(), 20000);
            started.clear();
            QTest::keyClicks(ed, QStringLiteral(" two"));
            QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("one two"), 20000);
            QCOMPARE(view->url(), QUrl::fromLocalFile(file));

            // Switching to 预览 rewrites the file and reloads, even with nothing changed.
            QTRY_VERIFY_WITH_TIMEOUT(settle(), 20000);
            writeFile(file, "stale");
            started.clear();
            tabs->setCurrentIndex(1);
            QCOMPARE(readFile(file), QByteArray("one two"));
            QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("one two"), 20000);

            // A menu command while 预览 is shown; Chinese text through the page's own charset.
            ed->selectAll();
            ed->insertAtCaret(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                             "content=\"text/html; charset=gb2312\"></head><body>中文"));
            trigger(w, "插入 > 时间标签");
            QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("中文2005-05-31 21:31"), 20000);

            // Switching back to 编辑 does nothing.
            writeFile(file, "stale");
            tabs->setCurrentIndex(0);
            QCOMPARE(readFile(file), QByteArray("stale"));
        }
        QVERIFY(!QFile::exists(file));
    }

    // A write that fails leaves the view on its last page, reports nothing, and the status
    // bar and DocumentModified still follow the change.
    void failedWriteLeavesView()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(previewBrowser(w), 20000);
        QWebEngineView *view = previewBrowser(w);
        SourceEditor *ed = w.sourceEditor();
        ed->selectAll();
        ed->insertAtCaret(QStringLiteral("shown"));
        QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("shown"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), 20000);
        const QUrl shownUrl = view->url();
        QSignalSpy started(view, &QWebEngineView::loadStarted);
        QSignalSpy urlChanged(view, &QWebEngineView::urlChanged);

        QVERIFY(QDir::setCurrent(QStringLiteral("/proc"))); // no file can be created here
        ed->selectAll();
        ed->insertAtCaret(QString(600, QLatin1Char('x')));
        QCOMPARE(panel(w, 7), QStringLiteral("0.59k"));
        QCOMPARE(w.document().DocumentModified(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(view), QStringLiteral("shown"), 20000); // a round trip to the page
        QCOMPARE(started.count(), 0);
        QCOMPARE(urlChanged.count(), 0);
        QCOMPARE(view->url(), shownUrl);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/browse.htm")));
        QVERIFY(platform.calls.isEmpty());
        QVERIFY(m_dir.enter());
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
