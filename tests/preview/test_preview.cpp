// The live preview: "browse.htm" in the current directory follows every change and every
// switch to the 预览 page and is removed at exit; PreviewBrowser loads it only while 预览 is
// shown, shows its current content, idles while hidden and keeps its scroll position.
#include "EditorInput.h"
#include "SmallFileSystem.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewTestKit.h"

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

#include <csignal>
#include <cstring>

using namespace previewtest;

namespace {

QString bodyText(QWebEnginePage *page)
{
    return js(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// Main-frame requests the guest's filter has seen: one per load of the preview file.
struct LoadCounter {
    explicit LoadCounter(preview::Preview *p)
    {
        QObject::connect(p->guest()->filter(), &preview::GuestRequestFilter::decided, &context,
                         [this](const QUrl &, int type, bool) {
                             if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
                                 ++loads;
                         });
    }
    QObject context;
    int loads = 0;
};

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    ScratchCurrentDir m_dir;

private slots:
    void initTestCase() { privateStateFolder(); }
    void init() { QVERIFY(m_dir.enter()); }
    void cleanupTestCase() { m_dir.leave(); }

    // A current folder where the preview file cannot be written (read-only): said once in the
    // strip inside the preview, not a blank page without a word.
    void unwritableFolderIsSaid()
    {
        SmallFileSystem fs(m_dir.filePath(QStringLiteral("ro")), "64k");
        if (!fs.mounted())
            QSKIP(qPrintable(fs.whyNot()));
        QVERIFY(fs.makeReadOnly());
        QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("ro"))));
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.show();
            w.startUp();
            editPreviewTabs(w)->setCurrentIndex(1);
            w.document().InsertAtCaret(QStringLiteral("more"));
            QCOMPARE(notices(w), QStringList{QStringLiteral("无法写入预览文件“%1/browse.htm”：%2；预览没有更新")
                                                 .arg(QDir::currentPath(), QStringLiteral("文件系统为只读（EROFS）"))});
        }
        QVERIFY(m_dir.enter());
    }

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

        insertAtCaret(*ed, QStringLiteral("<p>中文</p>"));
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

    // A large page out of sight: its file is not rewritten at every key but follows a moment after
    // the last one, and at once when 预览 comes into sight.
    void largePageFileFollowsAtRest()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        w.show();
        SourceEditor *ed = w.sourceEditor();
        ed->setDocumentBytes(QByteArray("<p>\xd6\xd0\xce\xc4</p>\r\n").repeated(100000)); // 1.7 MB
        QTRY_COMPARE(readFile(QStringLiteral("browse.htm")), ed->documentBytes());
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("ab"));
        QTRY_COMPARE(readFile(QStringLiteral("browse.htm")), ed->documentBytes());
        QTest::keyClick(ed, Qt::Key_Backspace);
        QTest::keyClicks(ed, QStringLiteral("c"));
        editPreviewTabs(w)->setCurrentIndex(1);
        QCOMPARE(readFile(QStringLiteral("browse.htm")), ed->documentBytes());
    }

    // The path is built from the current directory of the moment; at exit only the file in
    // the directory current then is removed. A browse.htm already there when the preview first
    // writes is not the preview's: it is set aside and comes back at exit.
    void pathFollowsCurrentDirectory()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString first = m_dir.filePath(QStringLiteral("browse.htm"));
        const QString second = other.filePath(QStringLiteral("browse.htm"));
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.document().InsertAtCaret(QStringLiteral("one"));
            QCOMPARE(readFile(first), QByteArray("one"));
            QDir::setCurrent(other.path());
            w.document().InsertAtCaret(QStringLiteral("two"));
            QCOMPARE(readFile(second), QByteArray("onetwo"));
            QCOMPARE(readFile(first), QByteArray("one"));
        }
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(first));
        QVERIFY(m_dir.enter());
        {
            ScriptedPlatform platform;
            MainWindow w(&platform);
            w.document().InsertAtCaret(QStringLiteral("x"));
            QCOMPARE(readFile(first), QByteArray("x"));
        }
        QCOMPARE(readFile(first), QByteArray("one"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("browse.htm")});
        QVERIFY(QFile::remove(first));
    }

    // The real view loads the file only while 预览 is shown: once on showing, then at every
    // change; hidden, the page is discarded (no script runs) and nothing loads, while the file
    // still follows every change.
    void viewLoadsOnlyWhileShown()
    {
        ScriptedPlatform platform;
        const QString file = m_dir.filePath(QStringLiteral("browse.htm"));
        {
            MainWindow w(&platform);
            w.startUp();
            preview::Preview *p = previewOf(w);
            QTabWidget *tabs = editPreviewTabs(w);
            QCOMPARE(tabs->tabText(1), QStringLiteral("预览"));
            SourceEditor *ed = w.sourceEditor();

            // 编辑 in front from the start: the start-up document is in the file; no view, no
            // web engine yet.
            ed->selectAll();
            ed->setFocus();
            QTest::keyClicks(ed, QStringLiteral("one"));
            QCOMPARE(readFile(file), QByteArray("one"));
            runFor(300);
            QVERIFY(previewBrowser(w) == nullptr);
            QVERIFY(p->page() == nullptr);

            // Showing 预览 makes the view, writes the file (even with nothing changed) and loads
            // it once.
            QVERIFY(QFile::remove(file));
            tabs->setCurrentIndex(1);
            QVERIFY(previewBrowser(w) != nullptr);
            QCOMPARE(previewBrowser(w)->page(), p->page());
            LoadCounter counter(p);
            QCOMPARE(readFile(file), QByteArray("one"));
            QVERIFY(waitFor([&] { return pageAtRest(w); }));
            QCOMPARE(bodyText(p->page()), QStringLiteral("one"));
            QCOMPARE(counter.loads, 1);
            QVERIFY(!p->page()->isAudioMuted());

            // Shown, every change loads the same address anew, never from a cache.
            ed->setFocus();
            QTest::keyClicks(ed, QStringLiteral(" two"));
            QVERIFY(waitFor([&] { return bodyText(p->page()) == QStringLiteral("one two"); }));
            QVERIFY(counter.loads >= 2);
            QCOMPARE(previewBrowser(w)->url(), p->guest()->filter()->pageUrl());

            // A menu command while 预览 is shown; Chinese text through the page's own charset; a
            // page that keeps a script running.
            ed->selectAll();
            insertAtCaret(*ed, QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                              "charset=gb2312\"><script>var n = 0; setInterval(function () { "
                                              "document.title = 'tick' + ++n; }, 20);</script></head><body>中文"));
            trigger(w, "插入 > 时间标签");
            QVERIFY(waitFor([&] { return bodyText(p->page()) == QStringLiteral("中文2005-05-31 21:31"); }));
            QSignalSpy ticks(p->page(), &QWebEnginePage::titleChanged);
            QVERIFY(ticks.wait());

            // Back to 编辑: the page is discarded and stays silent; changes reach the file only.
            tabs->setCurrentIndex(0);
            QVERIFY(waitFor([&] { return p->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded; }));
            QVERIFY(p->page()->isAudioMuted());
            const int loadsHidden = counter.loads;
            ticks.clear();
            ed->setFocus();
            QTest::keyClicks(ed, QStringLiteral("ab"));
            QVERIFY(readFile(file).endsWith("ab"));
            runFor(500);
            QCOMPARE(ticks.count(), 0);
            QCOMPARE(counter.loads, loadsHidden);

            // Shown again: the current file, loaded once.
            tabs->setCurrentIndex(1);
            QVERIFY(waitFor([&] { return pageAtRest(w) && bodyText(p->page()).endsWith(QStringLiteral("ab")); }));
            runFor(300);
            QCOMPARE(counter.loads, loadsHidden + 1);
            QCOMPARE(readFile(file), ed->documentBytes());
            QVERIFY2(notices(w).isEmpty(), qPrintable(notices(w).join('\n'))); // nothing went wrong on the way
        }
        QVERIFY(!QFile::exists(file));
    }

    // A write that fails leaves the view on its last page, reports nothing, and the status
    // bar and DocumentModified still follow the change.
    void failedWriteLeavesView()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        QVERIFY(showDocument(w, QStringLiteral("shown")));
        QWebEngineView *view = previewBrowser(w);
        QCOMPARE(bodyText(view->page()), QStringLiteral("shown"));
        const QUrl shownUrl = view->url();
        QSignalSpy started(view, &QWebEngineView::loadStarted);
        QSignalSpy urlChanged(view, &QWebEngineView::urlChanged);

        QVERIFY(QDir::setCurrent(QStringLiteral("/proc"))); // no file can be created here
        SourceEditor *ed = w.sourceEditor();
        ed->selectAll();
        insertAtCaret(*ed, QString(600, QLatin1Char('x')));
        QCOMPARE(panel(w, 7), QStringLiteral("0.59k"));
        QCOMPARE(w.document().DocumentModified(), 1);
        runFor(300);
        QCOMPARE(bodyText(view->page()), QStringLiteral("shown"));
        QCOMPARE(started.count(), 0);
        QCOMPARE(urlChanged.count(), 0);
        QCOMPARE(view->url(), shownUrl);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/browse.htm")));
        QVERIFY2(platform.calls.isEmpty(), qPrintable(platform.calls.join(QLatin1Char('\n'))));
        QVERIFY(m_dir.enter());
    }

    // The page keeps its scroll position when the same document is reloaded: after a change,
    // after 预览 was hidden, and in the fresh page that replaces a dead one. A new document
    // starts at the top.
    void scrollPositionKept()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        const QString tall = QStringLiteral("<body style=\"height: 6000px\">top");
        QVERIFY(showDocument(w, tall));
        auto scrollY = [&] { return js(p->page(), QStringLiteral("window.scrollY")).toInt(); };
        js(p->page(), QStringLiteral("window.scrollTo(0, 1500)"));
        QVERIFY(waitFor([&] { return p->page()->scrollPosition().y() == 1500; }));

        SourceEditor *ed = w.sourceEditor();
        QString expected = QStringLiteral("top");
        auto typeAndWait = [&](const QString &keys) {
            expected += keys;
            ed->setFocus();
            QTest::keyClicks(ed, keys);
            return waitFor([&] { return pageAtRest(w) && bodyText(p->page()) == expected; });
        };
        ed->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QVERIFY(typeAndWait(QStringLiteral("a")));
        QVERIFY(waitFor([&] { return scrollY() == 1500; }));

        editPreviewTabs(w)->setCurrentIndex(0);
        QVERIFY(waitFor([&] { return p->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded; }));
        editPreviewTabs(w)->setCurrentIndex(1);
        QVERIFY(waitFor([&] { return pageAtRest(w) && bodyText(p->page()) == QStringLiteral("topa"); }));
        QVERIFY(waitFor([&] { return scrollY() == 1500; }));

        // A renderer that dies: the next change loads a fresh page, at the same place.
        QWebEnginePage *before = p->page();
        QVERIFY(::kill(pid_t(before->renderProcessPid()), SIGKILL) == 0);
        QVERIFY(waitFor([&] { return p->page() != before; }));
        QVERIFY(typeAndWait(QStringLiteral("b")));
        QVERIFY(waitFor([&] { return scrollY() == 1500; }));

        p->documentReplaced(QString());
        QVERIFY(showDocument(w, tall + QStringLiteral(" again")));
        QVERIFY(waitFor([&] { return scrollY() == 0; }));
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
