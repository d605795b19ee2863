// Documents in tabs: each typed into and saved through its own tab in its own code page, the
// preview following the one in front, a file open once, the close questions, the keys that step
// through the tabs from the editor.
#include "TabsKit.h"
#include "document/Document.h"
#include "document/Recovery.h"
#include "editor/SourceEditor.h"
#include "site/SitePanel.h"
#include "text/TextDocument.h"

#include <Qsci/qscilexerhtml.h>

#include <QSignalSpy>
#include <QtTest>

using namespace tabs;

class TestTabs : public QObject, WindowFixture {
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }
    session::OpenDocuments &open() { return tabsOf(window()); }

    // Two pages, gb.htm and utf8.htm, each in its tab (utf8.htm in front).
    void openBoth()
    {
        writeFile(path(QStringLiteral("gb.htm")), GbPage);
        writeFile(path(QStringLiteral("utf8.htm")), Utf8Page);
        window().startUp({path(QStringLiteral("gb.htm")), path(QStringLiteral("utf8.htm"))});
        QCOMPARE(open().count(), 2);
        QCOMPARE(open().currentIndex(), 1);
    }

private slots:
    void initTestCase()
    {
        // Copies and the session of this test alone.
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void eachTabTypedAndSavedInItsOwnCodePage()
    {
        openBoth();
        QCOMPARE(open().tabBar()->tabText(0), QStringLiteral("gb.htm"));
        QVERIFY(open().tabBar()->tabToolTip(1).contains(QStringLiteral("UTF-8")));
        type(window().sourceEditor(), QStringLiteral("中"));
        QCOMPARE(open().tabBar()->tabText(1), QStringLiteral("utf8.htm *"));
        QCOMPARE(readFile(QStringLiteral("browse.htm")), "\xe4\xb8\xad" + Utf8Page);

        open().setCurrentIndex(0);
        QCOMPARE(window().document().file(), path(QStringLiteral("gb.htm")));
        // The preview is the document in front, whole.
        QCOMPARE(readFile(QStringLiteral("browse.htm")), GbPage);
        type(window().sourceEditor(), QStringLiteral("中"));
        QCOMPARE(readFile(QStringLiteral("browse.htm")), "\xd6\xd0" + GbPage);

        // 保存 of each, in front, writes its own file in its own code page.
        for (int tab : {1, 0}) {
            open().setCurrentIndex(tab);
            const QString file = window().document().file();
            m_platform.files.enqueue(file);
            trigger(window(), QStringLiteral("文件 > 保存"));
            QVERIFY(m_platform.calls.last().endsWith(QLatin1Char(':') + file)); // proposed its own name
        }
        QCOMPARE(readFile(path(QStringLiteral("gb.htm"))), "\xd6\xd0" + GbPage);
        QCOMPARE(readFile(path(QStringLiteral("utf8.htm"))), "\xe4\xb8\xad" + Utf8Page);
        QCOMPARE(open().tabBar()->tabText(1), QStringLiteral("utf8.htm"));
        // Each kept its own undo history.
        open().setCurrentIndex(1);
        window().sourceEditor()->undo();
        QCOMPARE(window().document().text().bytes(), Utf8Page);
        open().setCurrentIndex(0);
        QCOMPARE(window().document().text().bytes(), "\xd6\xd0" + GbPage);
    }

    // A file open in a tab is brought to the front, whichever way it is asked for again.
    void aFileIsOpenOnce()
    {
        openBoth();
        QVERIFY(window().openInTab(path(QStringLiteral("gb.htm"))));
        QCOMPARE(open().count(), 2);
        QCOMPARE(open().currentIndex(), 0);
        m_platform.files.enqueue(path(QStringLiteral("utf8.htm")));
        m_platform.answers.enqueue(Platform::Answer::No);
        trigger(window(), QStringLiteral("文件 > 在新标签页中打开..."));
        QCOMPARE(open().count(), 2);
        QCOMPARE(open().currentIndex(), 1);
        // 打开 asks about the one in front, then brings the other's tab forward.
        type(window().sourceEditor(), QStringLiteral("x"));
        m_platform.answers.enqueue(Platform::Answer::No);
        m_platform.files.enqueue(path(QStringLiteral("gb.htm")));
        trigger(window(), QStringLiteral("文件 > 打开"));
        QCOMPARE(open().count(), 2);
        QCOMPARE(open().currentIndex(), 0);
        QCOMPARE(open().at(1).document->text().bytes(), "x" + Utf8Page);
    }

    // Ctrl+W on a changed tab asks as ConfirmDiscard asks and writes nothing.
    void closingAChangedTab_data()
    {
        QTest::addColumn<Platform::Answer>("answer");
        QTest::addColumn<int>("tabsLeft");
        QTest::newRow("cancel keeps it") << Platform::Answer::Cancel << 2;
        QTest::newRow("no closes it") << Platform::Answer::No << 1;
    }
    void closingAChangedTab()
    {
        QFETCH(Platform::Answer, answer);
        QFETCH(int, tabsLeft);
        openBoth();
        type(window().sourceEditor(), QStringLiteral("中"));
        m_platform.calls.clear();
        m_platform.answers.enqueue(answer);
        QTest::keyClick(window().sourceEditor(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_platform.calls, QStringList{QStringLiteral("ask:询问:文件已经被修改，是否保存？")});
        QCOMPARE(open().count(), tabsLeft);
        QCOMPARE(readFile(path(QStringLiteral("utf8.htm"))), Utf8Page);
        // An unchanged one closes without a question; the last leaves a new document in its place.
        if (tabsLeft == 1) {
            m_platform.calls.clear();
            QTest::keyClick(window().sourceEditor(), Qt::Key_W, Qt::ControlModifier);
            QVERIFY(m_platform.calls.isEmpty());
            QCOMPARE(open().count(), 1);
            QVERIFY(window().document().file().isEmpty());
            QCOMPARE(open().tabBar()->tabText(0).left(4), QStringLiteral("无标题-"));
        }
    }

    // The window's close: one question naming the changed documents.
    void closingTheWindowAsksOnce_data()
    {
        QTest::addColumn<Platform::Answer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("cancel") << Platform::Answer::Cancel << false;
        QTest::newRow("no") << Platform::Answer::No << true;
    }
    void closingTheWindowAsksOnce()
    {
        QFETCH(Platform::Answer, answer);
        QFETCH(bool, closed);
        openBoth();
        trigger(window(), QStringLiteral("文件 > 新建标签页"));
        QCOMPARE(open().count(), 3);
        type(window().sourceEditor(), QStringLiteral("a"));
        open().setCurrentIndex(1);
        type(window().sourceEditor(), QStringLiteral("b"));
        m_platform.calls.clear();
        m_platform.answers.enqueue(answer);
        QCOMPARE(window().close(), closed);
        QCOMPARE(m_platform.calls,
                 QStringList{
                     QStringLiteral("ask:询问:2 个文档已经被修改：“utf8.htm”、“%1”。是否保存？").arg(open().name(2))});
        QCOMPARE(readFile(path(QStringLiteral("utf8.htm"))), Utf8Page);
    }

    // From the editor's keyboard, the keys step through the tabs, round.
    void keysStepThroughTheTabs()
    {
        openBoth();
        trigger(window(), QStringLiteral("文件 > 新建标签页"));
        QCOMPARE(open().currentIndex(), 2);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int front;
        } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 0},
                     {Qt::Key_PageDown, Qt::ControlModifier, 1},
                     {Qt::Key_PageUp, Qt::ControlModifier, 0},
                     {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2}};
        for (const auto &step : steps) {
            const text::TextDocument &was = window().document().text();
            const QByteArray before = was.bytes();
            QTest::keyClick(window().sourceEditor(), step.key, step.mods);
            QCOMPARE(open().currentIndex(), step.front);
            QCOMPARE(&window().document(), open().at(step.front).document);
            QCOMPARE(window().sourceEditor(), open().at(step.front).editor);
            QCOMPARE(was.bytes(), before); // nothing typed
        }
    }

    // The editor's font and background are the window's: a tab coming to the front takes them.
    void appearanceFollowsToEachTab()
    {
        openBoth();
        QFont font(QStringLiteral("Noto Sans CJK SC"), 17);
        m_platform.fontAnswers.enqueue(true);
        m_platform.fontToChoose = font;
        trigger(window(), QStringLiteral("选项 > 字体设置"));
        window().sourceEditor()->setBackgroundColor(QColor(Qt::yellow));
        open().setCurrentIndex(0);
        QCOMPARE(window().sourceEditor()->htmlLexer()->QsciLexer::defaultFont().pointSize(), 17);
        QCOMPARE(window().sourceEditor()->backgroundColor(), QColor(Qt::yellow));
    }

    // 在浏览器中预览: a saved page is its own file; a changed one a copy beside it with the
    // document's bytes, gone with the window.
    void previewInTheBrowser()
    {
        openBoth();
        trigger(window(), QStringLiteral("文件 > 在浏览器中预览"));
        QCOMPARE(m_platform.openedUrls.last().toLocalFile(), path(QStringLiteral("utf8.htm")));
        type(window().sourceEditor(), QStringLiteral("中"));
        trigger(window(), QStringLiteral("文件 > 在浏览器中预览"));
        const QString copy = m_platform.openedUrls.last().toLocalFile();
        QCOMPARE(QFileInfo(copy).absolutePath(), m_dir.path());
        QCOMPARE(readFile(copy), "\xe4\xb8\xad" + Utf8Page);
        QCOMPARE(readFile(path(QStringLiteral("utf8.htm"))), Utf8Page);
        m_window.reset();
        QVERIFY(!QFileInfo::exists(copy));
    }

    // A folder named on the command line is the site, not a document.
    void aFolderIsTheSite()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("site")));
        window().startUp({path(QStringLiteral("site"))});
        QCOMPARE(window().sitePanel()->folder(), path(QStringLiteral("site")));
        QCOMPARE(open().count(), 1);
        QVERIFY(window().document().file().isEmpty());
        QVERIFY(m_platform.calls.filter(QStringLiteral("error:")).isEmpty());
    }

    // Middle click closes the tab under it; a drag reorders, the documents following.
    void middleClickAndMove()
    {
        openBoth();
        open().tabBar()->moveTab(1, 0);
        QCOMPARE(open().at(0).document->file(), path(QStringLiteral("utf8.htm")));
        QCOMPARE(open().tabBar()->tabText(0), QStringLiteral("utf8.htm"));
        const QPoint middle = open().tabBar()->tabRect(1).center();
        QTest::mouseClick(open().tabBar(), Qt::MiddleButton, {}, middle);
        QCOMPARE(open().count(), 1);
        QCOMPARE(window().document().file(), path(QStringLiteral("utf8.htm")));
    }

private:
    QTemporaryDir m_state;
};

QTEST_MAIN(TestTabs)
#include "test_tabs.moc"
