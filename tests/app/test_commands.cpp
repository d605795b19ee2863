// The command table as the window shows it: the whole menu bar and pop-up menu, item by item
// with their separators and submenus; the controls are exactly the table's places; the
// shortcuts, and keys reaching their commands.
#include "app/AppFixture.h"
#include "app/Commands.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// A menu as its items read top to bottom: "-" for a separator, "表格 > TR" inside a submenu.
void outline(const QMenu *menu, const QString &prefix, QStringList &out)
{
    // Recurses into a submenu with its title added to the prefix, so the submenu itself leaves no
    // line and its items carry its name: TR in 表格 becomes "表格 > TR", a separator there "表格 > -". A
    // submenu without items would not show in the outline at all.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << prefix + QStringLiteral("-");
        else if (a->menu())
            outline(a->menu(), prefix + a->text() + QStringLiteral(" > "), out);
        else
            out << prefix + a->text();
    }
}

// Every item of a menu that runs something (not separators, not submenus).
void items(const QMenu *menu, QList<QAction *> &out)
{
    // Appends to out without clearing it, so several menus can be gathered into one list, as
    // controlsAreTheTablesPlaces() does.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            items(a->menu(), out);
        else if (!a->isSeparator())
            out << a;
    }
}

} // namespace

// One window serves all the test functions, so what one changes in it the next one finds. The
// functions run in the order they are declared, and the one that edits text and presses keys comes
// last. QObject has to stay the first base, because moc requires it.
class TestCommands : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    // A failure here keeps QtTest from running the test functions, which use m_window without
    // checking it.
    void initTestCase() { QVERIFY(openWindow()); }
    void cleanupTestCase() { closeWindow(); }

    void menuOutline_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("outline");
        // The caption is both the row's name and the text looked for in the menu bar, so its
        // spaces count. The parameter items hides the function of that name inside the lambda.
        auto row = [](const char *caption, std::initializer_list<const char *> items) {
            QStringList list;
            for (const char *item : items)
                list << QString::fromUtf8(item);
            QTest::newRow(caption) << QString::fromUtf8(caption) << list;
        };
        // Submenu items are written with their path, in the form outline() gives them. "编码 > -" is
        // a separator inside 编码, while a plain "-" stands in the menu itself.
        row("  文件  ", {"新建 > 新建html文件",
                         "新建 > 新建asp文件",
                         "新建 > 新建css文件",
                         "打开",
                         "-",
                         "保存",
                         "另存为",
                         "-",
                         "退出",
                         "-",
                         "编码 > 按 GB18030 重新读取",
                         "编码 > 按 UTF-8 重新读取",
                         "编码 > -",
                         "编码 > 转换为 GB18030",
                         "编码 > 转换为 UTF-8",
                         "-",
                         "新建标签页",
                         "在新标签页中打开...",
                         "关闭标签页",
                         "打开站点文件夹...",
                         "在浏览器中预览",
                         "下一个文档",
                         "上一个文档"});
        // Read from left to right, line by line; the columns are layout and mean nothing.
        row("  编辑  ", {"撤消",     "-",         "剪切", "复制",        "粘贴",         "删除",
                         "-",        "全选",      "-",    "查找...",     "查找下一个",   "查找上一个",
                         "替换...",  "转到行...", "重做", "-",           "转到配对标签", "-",
                         "全部折叠", "全部展开",  "-",    "编辑标签...", "检查网页",     "在文件中查找..."});
        row("  插入  ", {"超级链接",
                         "图片",
                         "水平线",
                         "多媒体 > flash",
                         "多媒体 > 媒体文件",
                         "多媒体 > 背景音乐",
                         "-",
                         "插入样式表",
                         "编辑样式表",
                         "-",
                         "表格 > 表格",
                         "表格 > -",
                         "表格 > TR",
                         "表格 > TH",
                         "表格 > TD",
                         "表格 > 标题",
                         "表单 > 表单",
                         "表单 > -",
                         "表单 > 文本框",
                         "表单 > 复选框",
                         "表单 > 单选框",
                         "表单 > 分组框",
                         "表单 > 按键",
                         "表单 > 下拉式列表",
                         "脚本对象 > 插入脚本",
                         "脚本对象 > 插入noscript",
                         "脚本对象 > -",
                         "脚本对象 > 插入JavaScript",
                         "脚本对象 > 插入VBScript",
                         "-",
                         "日期标签",
                         "时间标签"});
        row("  工具", {"vb参考", "html参考", "ihtml参考", "asp参考", "网页特效"});
        row("  java特效", {"加入收藏夹", "设为首页", "调整窗体大小", "IE按钮", "-", "分时问候", "前后退按钮",
                           "检测浏览器", "防止网页被他人调用", "IE浏览器滚动条设置"});
        row("   SQL  ", {"筛选 > SELECT*FROM..WHERE", "筛选 > SELECT*FROM..WHERE..LIKE",
                         "筛选 > SELECT*FROM..WHERE..IN", "筛选 > SELECT*FROM..WHERE..BETWEEN", "-", "排序 > 递增",
                         "排序 > 递减", "-", "增加记录", "更新记录", "删除记录"});
        row("  选项", {"字体设置", "背景颜色", "-", "并排预览", "-", "自动完成", "自动闭合标签", "标记配对标签",
                       "代码折叠", "-", "选择浏览器..."});
        row("  帮助  ", {"即时帮助"});
    }
    // Each menu in order, and every item named by its command label.
    void menuOutline()
    {
        QFETCH(QString, caption);
        // This local hides the function outline(), hence the :: at its call below.
        QFETCH(QStringList, outline);
        QMenu *menu = nullptr;
        // The text is compared exactly, spaces included. A caption that matches nothing, or an
        // action without a menu, leaves menu null for the check that follows.
        for (QAction *a : m_window->menuBar()->actions())
            if (a->text() == caption)
                menu = a->menu();
        QVERIFY(menu);
        // The object name is the caption without its outer spaces: "  文件  " is named "文件".
        QCOMPARE(menu->objectName(), caption.trimmed());
        QStringList shown;
        ::outline(menu, QString(), shown);
        QCOMPARE(shown, outline);
        QList<QAction *> all;
        items(menu, all);
        // The name has to begin with the menu and end with the item's own text; what stands
        // between them is left open. In "文件 > 打开" the same " > " meets both conditions.
        for (QAction *a : all)
            QVERIFY2(a->objectName().startsWith(caption.trimmed() + QStringLiteral(" > ")) &&
                         a->objectName().endsWith(QStringLiteral(" > ") + a->text()),
                     qPrintable(a->objectName()));
    }

    void popupOutline()
    {
        auto *popup = m_window->findChild<QMenu *>(QStringLiteral("EditorContextMenu"));
        QVERIFY(popup);
        QCOMPARE(popup->title(), QStringLiteral("鼠标菜单"));
        // The pop-up is a child of the window like the menus, but must not appear as an entry of
        // the menu bar.
        QVERIFY(!m_window->menuBar()->actions().contains(popup->menuAction()));
        QStringList shown;
        outline(popup, QString(), shown);
        // The inner parentheses keep the preprocessor from splitting the braced list at its commas
        // into more macro arguments.
        QCOMPARE(shown, (QStringList{QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                                     QStringLiteral("删除"), QStringLiteral("-"), QStringLiteral("全选")}));
        // The pop-up has items with the same text as those of 编辑, so the whole name is compared
        // here: "鼠标菜单 > 剪切" is a different control from "编辑 > 剪切".
        for (QAction *a : popup->actions())
            QVERIFY(a->isSeparator() || a->objectName() == QStringLiteral("鼠标菜单 > ") + a->text());
    }

    // Menu items, pop-up items and toolbar buttons are exactly the places of the table, one
    // control each (they are built and bound from it: a control made anywhere else has no
    // command).
    void controlsAreTheTablesPlaces()
    {
        QStringList controls;
        QList<QAction *> actions;
        // Relies on the actions of the menu bar all having a menu, since items() reads the pointer
        // it is given.
        for (QAction *top : m_window->menuBar()->actions())
            items(top->menu(), actions);
        items(m_window->findChild<QMenu *>(QStringLiteral("EditorContextMenu")), actions);
        for (QAction *a : actions)
            controls << a->objectName();
        auto *toolbar = m_window->findChild<QTabWidget *>(QStringLiteral("ToolbarTabs"));
        // Searches the pages and not the tab widget as a whole, because the tab bar has tool
        // buttons of its own for scrolling, which are no commands.
        for (int page = 0; page < toolbar->count(); ++page)
            for (QToolButton *b : toolbar->widget(page)->findChildren<QToolButton *>())
                controls << b->objectName();

        QStringList places;
        // A row can have several places, and so several controls for one command. A place of kind
        // None stands for no control and is skipped.
        for (const commands::Row &row : commands::table())
            for (const commands::Place &place : row.places)
                if (place.kind != commands::Place::Kind::None)
                    places << commands::label(place);
        // The controls were gathered in window order and the places in table order, so both are
        // sorted before they are compared.
        controls.sort();
        places.sort();
        QCOMPARE(controls, places);
        // Returns how many entries it removed. As the two lists are equal by now, 0 means that no
        // label occurs twice in the table either, which a lookup by object name depends on.
        QCOMPARE(controls.removeDuplicates(), 0);
        // The 94 are the items of the outlines above without separators: 18 + 18 + 26 + 5 + 9 + 9
        // + 8 + 1, from 文件 to 帮助. A command added to or taken from a menu changes this sum and its
        // row in menuOutline_data().
        QCOMPARE(controls.size(), 94 + 5 + 45); // menu bar items, pop-up items, toolbar buttons
    }

    void shortcuts_data()
    {
        // The literals streamed into this column are stored as QString by QtTest, so the types
        // agree.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("editorKeeps"); // shown in the menu; the editor acts on the keys
        // The QKeySequence standard keys follow the platform's binding; those given as strings are
        // fixed.
        QTest::newRow("打开") << "文件 > 打开" << QKeySequence(QKeySequence::Open) << false;
        QTest::newRow("保存") << "文件 > 保存" << QKeySequence(QKeySequence::Save) << false;
        QTest::newRow("另存为") << "文件 > 另存为" << QKeySequence(QStringLiteral("Ctrl+Shift+S")) << false;
        QTest::newRow("撤消") << "编辑 > 撤消" << QKeySequence(QStringLiteral("Ctrl+Z")) << true;
        QTest::newRow("剪切") << "编辑 > 剪切" << QKeySequence(QStringLiteral("Ctrl+X")) << true;
        QTest::newRow("复制") << "编辑 > 复制" << QKeySequence(QStringLiteral("Ctrl+C")) << true;
        QTest::newRow("粘贴") << "编辑 > 粘贴" << QKeySequence(QStringLiteral("Ctrl+V")) << true;
        QTest::newRow("删除") << "编辑 > 删除" << QKeySequence(QStringLiteral("Del")) << true;
        QTest::newRow("全选") << "编辑 > 全选" << QKeySequence(QStringLiteral("Ctrl+A")) << true;
        QTest::newRow("查找") << "编辑 > 查找..." << QKeySequence(QKeySequence::Find) << false;
        QTest::newRow("查找下一个") << "编辑 > 查找下一个" << QKeySequence(QStringLiteral("F3")) << false;
        QTest::newRow("查找上一个") << "编辑 > 查找上一个" << QKeySequence(QStringLiteral("Shift+F3")) << false;
        QTest::newRow("替换") << "编辑 > 替换..." << QKeySequence(QStringLiteral("Ctrl+H")) << false;
        QTest::newRow("转到行") << "编辑 > 转到行..." << QKeySequence(QStringLiteral("Ctrl+G")) << false;
        QTest::newRow("重做") << "编辑 > 重做" << QKeySequence(QStringLiteral("Ctrl+Y")) << true;
        QTest::newRow("并排预览") << "选项 > 并排预览" << QKeySequence(QStringLiteral("F12")) << false;
        QTest::newRow("转到配对标签") << "编辑 > 转到配对标签" << QKeySequence(QStringLiteral("Ctrl+Shift+M")) << false;
        QTest::newRow("编辑标签") << "编辑 > 编辑标签..." << QKeySequence(QStringLiteral("Ctrl+E")) << false;
        QTest::newRow("检查网页") << "编辑 > 检查网页" << QKeySequence(QStringLiteral("F7")) << false;
        QTest::newRow("在文件中查找") << "编辑 > 在文件中查找..." << QKeySequence(QStringLiteral("Ctrl+Shift+F"))
                                      << false;
        QTest::newRow("新建标签页") << "文件 > 新建标签页" << QKeySequence(QStringLiteral("Ctrl+T")) << false;
        QTest::newRow("在新标签页中打开")
            << "文件 > 在新标签页中打开..." << QKeySequence(QStringLiteral("Ctrl+Shift+O")) << false;
        QTest::newRow("关闭标签页") << "文件 > 关闭标签页" << QKeySequence(QStringLiteral("Ctrl+W")) << false;
        QTest::newRow("下一个文档") << "文件 > 下一个文档" << QKeySequence(QStringLiteral("Ctrl+Tab")) << false;
        QTest::newRow("上一个文档") << "文件 > 上一个文档" << QKeySequence(QStringLiteral("Ctrl+Shift+Tab")) << false;
    }
    void shortcuts()
    {
        QFETCH(QString, label);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, editorKeeps);
        // A label without an action ends the whole test program through qFatal, not just this row.
        QAction *a = action(*m_window, label);
        QCOMPARE(a->shortcut(), keys);
        // With a window-wide shortcut the window would take the keys before the editor saw them.
        // The widget context leaves them to the editor while the menu still shows them.
        QCOMPARE(a->shortcutContext(), editorKeeps ? Qt::WidgetShortcut : Qt::WindowShortcut);
    }

    // Ctrl+S in the editor asks for a file name once; Ctrl+X there cuts once, by the editor.
    void keysReachTheirCommands()
    {
        // Shortcuts and focus work in the active window only, and activation comes from the window
        // system some time after the request, hence the wait.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->setDocumentBytes("abc");
        m_editor->selectAll();
        m_editor->setFocus();
        QTest::keyClick(m_editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_editor->documentBytes(), QByteArray());
        // Together with the emptied document this tells a cut from a mere deletion.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        QTest::keyClick(m_editor, Qt::Key_S, Qt::ControlModifier);
        // Counts the save dialogs since the window was opened. No file name is queued, so the
        // scripted dialog answers as cancelled.
        QCOMPARE(m_platform.calls.filter(QStringLiteral("save:")).size(), 1);
    }
};

// Creates the QApplication that the window needs before it makes the test object. The moc output
// is included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
