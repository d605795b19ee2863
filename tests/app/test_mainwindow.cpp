// MainWindow: layout and resize rule, menus and toolbar, start-up, the 编辑 enable
// rules, the 工具 page switches and the close question.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "app/Layout.h"
#include "editor/SourceEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// Checks the main window from outside: tests find controls by object name, trigger menu actions by
// their menu path, and read back sizes, status panels, document bytes and the preview file. The
// window opened before each test has not been started up, so its document is empty and unmodified
// until a test types into it or calls startUp(). Dialog answers are queued in the scripted
// platform before the action that asks for them, and its recorded calls and addresses are compared
// afterwards.
class TestMainWindow : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    // Runs before each data row too, so every row gets a fresh window. If the check fails, Qt Test
    // skips the test function and nothing runs without a window.
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void resizeRule_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("initial") << 702 << 551;
        QTest::newRow("smaller by 10") << 692 << 541;
        QTest::newRow("large") << 1600 << 1000;
    }
    // Checks the arithmetic alone, without a shown window. Each size is its value at 702 x 551
    // plus the whole change in width or height, so no size takes just a share of it.
    void resizeRule()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const layout::Sizes s = layout::resizeRule(w, h);
        // For 692 x 541 both differences are -10, giving an editor of 518 x 385. For 1600 x 1000
        // they are 898 and 449, giving 1426 x 844.
        const int dw = w - 702, dh = h - 551;
        QCOMPARE(s.sourceEditorWidth, 528 + dw);
        QCOMPARE(s.sourceEditorHeight, 395 + dh);
        QCOMPARE(s.previewBrowserWidth, 528 + dw);
        QCOMPARE(s.previewBrowserHeight, 395 + dh);
        QCOMPARE(s.editPreviewTabsWidth, 532 + dw);
        QCOMPARE(s.editPreviewTabsHeight, 416 + dh);
        QCOMPARE(s.referenceTabsHeight, 417 + dh);
        QCOMPARE(s.effectCategoryTabsHeight, 376 + dh);
        QCOMPARE(s.toolbarTabsWidth, 694 + dw);
        QCOMPARE(s.referenceListHeight, 376 + dh);
        QCOMPARE(s.effectListHeight, 311 + dh);
        // The minimum window size leaves every control some room.
        const layout::Sizes m = layout::resizeRule(layout::MinimumWidth, layout::MinimumHeight);
        QVERIFY(m.effectListHeight > 50 && m.sourceEditorWidth > 50);
    }

    // Checks that the real widgets obey the rule. The editor and list sizes are compared with
    // those measured before the resize, so frames and scroll bars do not matter.
    void windowFollowsResize()
    {
        MainWindow &w = window();
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillora"));
        QCOMPARE(w.size(), QSize(702, 551));
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("ReferenceTabs"));
        auto *list = w.findChild<QListWidget *>(QStringLiteral("HtmlTagList"));
        auto *effects = w.findChild<QListWidget *>(QStringLiteral("EffectList3"));
        const QSize editor = w.sourceEditor()->size();
        const int listHeight = list->height(), effectHeight = effects->height();
        w.resize(692, 541);
        QCOMPARE(w.sourceEditor()->size(), editor - QSize(10, 10));
        QCOMPARE(list->height(), listHeight - 10);
        QCOMPARE(effects->height(), effectHeight - 10);
        // The reference tabs keep their width: a narrower window takes the 10 pixels from the
        // editor and the toolbar, here 694 - 10 = 684.
        QCOMPARE(tabs->width(), 160);
        QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("ToolbarTabs"))->width(), 684);
        // Asks for less than the minimum on purpose: the window must stop at its minimum size,
        // with some editor height left.
        w.resize(100, 100);
        QVERIFY(w.width() >= layout::MinimumWidth && w.height() >= layout::MinimumHeight);
        QVERIFY(w.sourceEditor()->height() > 0);
    }

    void controlsMenusAndToolbar()
    {
        // The controls as created, before the window is first shown.
        QVERIFY(openWindow(Show::Hidden));
        // Fetched after the second openWindow(), so that the checks look at the hidden window and
        // not at the one from init().
        MainWindow &w = window();
        QStringList captions;
        for (QAction *a : w.menuBar()->actions())
            captions << a->text();
        // The blanks around the captions are part of the comparison, and so is the menu order.
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("  文件  "), QStringLiteral("  编辑  "), QStringLiteral("  插入  "),
                              QStringLiteral("  工具"), QStringLiteral("  java特效"), QStringLiteral("   SQL  "),
                              QStringLiteral("  选项"), QStringLiteral("  帮助  ")}));
        int buttons = 0;
        auto *toolbar = w.findChild<QTabWidget *>(QStringLiteral("ToolbarTabs"));
        for (QAbstractButton *b : toolbar->findChildren<QAbstractButton *>())
            if (b->objectName().startsWith(QStringLiteral("toolbar "))) {
                ++buttons;
                // Screen readers name every button by its hint (or its character).
                QVERIFY(!b->accessibleName().isEmpty());
                // The object name ends with the hint, as "toolbar 文本 / 粗体" ends with 粗体, so a name
                // given to the wrong button is caught here.
                QVERIFY(b->objectName().endsWith(b->accessibleName()));
            }
        QCOMPARE(buttons, 45);
        auto *bold = w.findChild<QAbstractButton *>(QStringLiteral("toolbar 文本 / 粗体"));
        QCOMPARE(bold->text(), QStringLiteral("B"));
        QCOMPARE(bold->toolTip(), QStringLiteral("粗体"));
        QCOMPARE(w.findChild<QAbstractButton *>(QStringLiteral("toolbar 特殊字符 / ‰"))->accessibleName(),
                 QStringLiteral("‰"));
        // Labels and values alternate: panel 1 holds the line count, 3 the caret line, 5 the caret
        // column and 7 the length, which is still empty before start-up. Other tests use the same
        // indexes.
        const QStringList panels = {
            QStringLiteral("程序行数"),           QStringLiteral("0"), QStringLiteral("光标行位"), QStringLiteral("1"),
            QStringLiteral("光标列位"),           QStringLiteral("0"), QStringLiteral("程序长度"), QString(),
            QStringLiteral("          Vendrolux")};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(panel(w, i), panels[i]);
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("EditorContextMenu"))->title(), QStringLiteral("鼠标菜单"));
        QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("EffectCategoryTabs"))->tabText(8), QStringLiteral("专家类"));
    }

    void startUpInsertsTemplateAndWritesPreview()
    {
        // A file left by an earlier run; the window itself writes nothing before start-up.
        writeFile(QStringLiteral("browse.htm"), "stale content from an earlier run");
        MainWindow &w = window();
        QCOMPARE(w.document().DocumentModified(), 0);
        w.startUp();
        const QByteArray doc = w.sourceEditor()->documentBytes();
        QCOMPARE(doc.size(), 227);
        QVERIFY(doc.startsWith("<html>\r\n<head>\r\n"));
        QVERIFY(doc.endsWith("</body>\r\n</html>\r\n"));
        QVERIFY(doc.contains("<meta name=\"GENERATOR\" content=\"\">\r\n"));
        // 227 bytes / 1024 = 0.2217, shown with two decimals.
        QCOMPARE(panel(w, 7), QStringLiteral("0.22k"));
        QCOMPARE(panel(w, 1), QStringLiteral("13"));
        QCOMPARE(w.document().DocumentModified(), 1);
        QCOMPARE(readFile(QStringLiteral("browse.htm")), doc);
        // A full path, so that the read after closeWindow() does not depend on the current
        // directory.
        const QString preview = m_dir.filePath(QStringLiteral("browse.htm"));
        closeWindow();
        // A browse.htm found at start may be a user's page: it was set aside, and is back.
        QCOMPARE(readFile(preview), QByteArray("stale content from an earlier run"));
        QVERIFY(QFile::remove(preview));
    }

    void contextMenuSetsEditEnableStates()
    {
        MainWindow &w = window();
        SourceEditor *ed = w.sourceEditor();
        insertAtCaret(*ed, QStringLiteral("some text"));
        QApplication::clipboard()->clear();
        auto *popup = w.findChild<QMenu *>(QStringLiteral("EditorContextMenu"));
        // The timer is queued before the signal is emitted. If the menu runs its own event loop,
        // emit does not return until the menu closes, and the timer fires inside that loop to
        // close it.
        auto rightClick = [&] {
            QTimer::singleShot(0, popup, [popup] { popup->close(); });
            emit ed->rightButtonReleased(ed->mapToGlobal(QPoint(10, 10)));
        };
        rightClick();
        for (const char *name : {"编辑 > 剪切", "编辑 > 复制", "编辑 > 删除", "编辑 > 粘贴"})
            QVERIFY2(!action(w, name)->isEnabled(), name);
        QVERIFY(action(w, "编辑 > 全选")->isEnabled());
        QVERIFY(action(w, "编辑 > 撤消")->isEnabled()); // the editor's own modified flag is set
        // The pop-up's own entries stay enabled even with no selection and an empty clipboard;
        // just the 编辑 menu follows the state.
        for (QAction *a : popup->actions())
            QVERIFY(a->isSeparator() || a->isEnabled());
        // Selecting afterwards changes nothing until the next right-click.
        ed->selectAll();
        QVERIFY(!action(w, "编辑 > 剪切")->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        rightClick();
        for (const char *name : {"编辑 > 剪切", "编辑 > 复制", "编辑 > 删除", "编辑 > 粘贴"})
            QVERIFY2(action(w, name)->isEnabled(), name);
        // 删除 from the pop-up keeps the clipboard; 全选 there selects everything.
        action(w, "鼠标菜单 > 删除")->trigger();
        QCOMPARE(ed->documentBytes(), QByteArray());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        // Works because the second right-click enabled 粘贴: an action that was explicitly disabled
        // ignores trigger().
        action(w, "编辑 > 粘贴")->trigger();
        action(w, "鼠标菜单 > 全选")->trigger();
        QCOMPARE(ed->selectionLength(), 3);
        // Selecting is not an undo step, so this takes back the paste of "abc" and leaves the
        // document empty.
        action(w, "编辑 > 撤消")->trigger();
        QCOMPARE(ed->documentBytes(), QByteArray());
    }

    void toolsSwitchReferencePages()
    {
        MainWindow &w = window();
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("ReferenceTabs"));
        QCOMPARE(tabs->currentIndex(), 4);
        QSignalSpy switched(tabs, &QTabWidget::currentChanged);
        action(w, "工具 > 网页特效")->trigger();
        // Page 4 is already in front, so choosing it again must not emit currentChanged.
        QCOMPARE(switched.count(), 0);
        const QList<std::pair<const char *, int>> items = {{"工具 > vb参考", 0},
                                                           {"工具 > html参考", 1},
                                                           {"工具 > ihtml参考", 2},
                                                           {"工具 > asp参考", 3},
                                                           {"工具 > 网页特效", 4}};
        for (const auto &[label, page] : items) {
            action(w, label)->trigger();
            QCOMPARE(tabs->currentIndex(), page);
        }
        // Switching pages must leave the document alone.
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray());
    }

    void closeAsksFirst()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        // Start-up inserts the template and so marks the document as modified; closing then has
        // something to ask about.
        w.startUp();
        platform.answers.enqueue(Platform::Answer::Cancel);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(platform.calls.last(), QStringLiteral("ask:询问:文件已经被修改，是否保存？"));
        // 退出 goes through the same question.
        platform.answers.enqueue(Platform::Answer::Cancel);
        action(w, "文件 > 退出")->trigger();
        QVERIFY(w.isVisible());
        // No closes the window without saving, so the recorded calls must hold no "save:" entry.
        platform.answers.enqueue(Platform::Answer::No);
        action(w, "文件 > 退出")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(!platform.calls.join(QLatin1Char('\n')).contains(QStringLiteral("save:")));
    }

    void helpOpensSupportPage()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        action(w, "帮助 > 即时帮助")->trigger();
        QCOMPARE(platform.openedUrls.size(), 1);
        // Compares the path alone, leaving the host open.
        QCOMPARE(platform.openedUrls[0].path(), QStringLiteral("/www/technic.asp"));
    }
};

// Creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
