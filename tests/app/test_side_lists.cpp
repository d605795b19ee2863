// The side lists of MainWindow: the four reference lists as the window shows them, the nine
// effect lists filled from an effects folder, and a double-click on an entry of any of them,
// done with the mouse on the shown page, inserting the entry (or the effect file) and a line
// end at the caret.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Editor fixture: the entry lands between Before and After, either at the caret or in
// place of Selection.
const QString Before = QStringLiteral("行一ab");
const QString Selection = QStringLiteral("选中SEL");
const QString After = QStringLiteral("cd\r\n尾");

// Effect files of the test library, as bytes on disk.
const QByteArray Marquee = codepage::toGb(QStringLiteral("<marquee>欢迎光临</marquee>\r\n<p>lf only\n\r\n"));
const QByteArray LinkEffect = "<a href=\"#\" onmouseover=\"this.style.color='red'\">link</a>";
// A name of 1 + 60 two-byte characters: listed under its first 100 bytes, "a" + 49 characters.
const QString LongName = QStringLiteral("a") + QString(60, QChar(0x5B57)) + QStringLiteral(".js");

} // namespace

// The scratch folder holds the preview file and the effects folder.
class TestSideLists : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void referenceListsFilledAtStart_data();
    void referenceListsFilledAtStart();
    void effectListsFilledFromTheirFolders_data();
    void effectListsFilledFromTheirFolders();
    void doubleClickInsertsEntry_data();
    void doubleClickInsertsEntry();
    void effectFileIsReadAfresh();

private:
    QListWidget *list(const QString &name);
    // Brings the list's page (and effect category page) to the front, then double-clicks
    // row with the mouse.
    void doubleClick(QListWidget *list, int row);
    void prepareEditor(bool withSelection);

    QTabWidget *m_referenceTabs = nullptr;
    QTabWidget *m_effectTabs = nullptr;
};

void TestSideLists::initTestCase()
{
    // The library: 图片类特效 is missing, 窗口类特效 holds only a sub-folder.
    const QString dat = m_dir.filePath(QStringLiteral("dat"));
    writeFile(dat + QStringLiteral("/文字类特效/滚动字幕.htm"), Marquee);
    writeFile(dat + QStringLiteral("/链接类特效/变色链接.txt"), LinkEffect);
    writeFile(dat + QStringLiteral("/专家类特效/样式.css"), "b{}");
    writeFile(dat + QStringLiteral("/专家类特效/README"), "no extension");
    writeFile(dat + QStringLiteral("/专家类特效/") + LongName, "long");
    writeFile(dat + QStringLiteral("/窗口类特效/子目录/弹出.htm"), "nested");
    for (const char *folder : {"鼠标类特效", "时间类特效", "网页类特效", "游戏类特效"})
        QVERIFY(QDir(dat).mkpath(QString::fromUtf8(folder)));

    QVERIFY(openWindow());
    m_referenceTabs = m_window->findChild<QTabWidget *>(QStringLiteral("ReferenceTabs"));
    m_effectTabs = m_window->findChild<QTabWidget *>(QStringLiteral("EffectCategoryTabs"));
    QVERIFY(m_referenceTabs && m_effectTabs);
    // Filled once, as start-up does, but from the test library.
    m_window->setEffectsRoot(dat);
    m_window->fillEffectLists();
}

void TestSideLists::cleanupTestCase()
{
    closeWindow();
}

QListWidget *TestSideLists::list(const QString &name)
{
    auto *l = m_window->findChild<QListWidget *>(name);
    if (!l)
        qFatal("no list %s", qPrintable(name));
    return l;
}

void TestSideLists::doubleClick(QListWidget *l, int row)
{
    for (QTabWidget *tabs : {m_referenceTabs, m_effectTabs})
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(l))
                tabs->setCurrentIndex(page);
    m_window->applyLayout();
    QVERIFY2(l->isVisible(), qPrintable(l->objectName()));
    QListWidgetItem *item = l->item(row);
    l->scrollToItem(item);
    // Entries may be wider than the list: aim at the part that shows.
    const QRect shown = l->visualItemRect(item).intersected(l->viewport()->rect());
    QVERIFY(!shown.isEmpty());
    // Through the window, as a person's double-click comes: press, release, press, release.
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {},
                       l->viewport()->mapTo(m_window.get(), shown.center()));
}

void TestSideLists::prepareEditor(bool withSelection)
{
    const QString middle = withSelection ? Selection : QString();
    m_editor->setDocumentBytes(codepage::toGb(Before + middle + After));
    const long start = long(Before.toUtf8().size());
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, start + long(middle.toUtf8().size()));
    QCOMPARE(m_editor->selectedText(), middle);
}

void TestSideLists::referenceListsFilledAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("vb") << "AspKeywordList" << 0 << 140 << "\")"
                        << "";
    QTest::newRow("html") << "HtmlTagList" << 1 << 108 << "<!doctype>"
                          << "<xmp></xmp>";
    QTest::newRow("ihtml") << "IhtmlTagList" << 2 << 188 << "<!ihtml>"
                           << "";
    QTest::newRow("asp") << "ServerVariableList" << 3 << 24 << "HTTP_REFERER"
                         << "";
}

// Each list on its own page, in its design order, nothing selected.
void TestSideLists::referenceListsFilledAtStart()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QListWidget *l = list(name);
    QVERIFY(m_referenceTabs->widget(page)->isAncestorOf(l));
    QCOMPARE(l->count(), count);
    QCOMPARE(l->item(0)->text(), first);
    QCOMPARE(l->item(count - 1)->text(), last);
    QCOMPARE(l->currentRow(), -1);
    QVERIFY(l->selectedItems().isEmpty());
}

void TestSideLists::effectListsFilledFromTheirFolders_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("entries"); // in any order: the directory's own
    QTest::newRow("窗口类: only a sub-folder") << 0 << QStringList();
    QTest::newRow("连接类 reads 链接类特效") << 1 << QStringList{QStringLiteral("变色链接.txt")};
    QTest::newRow("鼠标类: empty folder") << 2 << QStringList();
    QTest::newRow("图片类: no folder") << 4 << QStringList();
    QTest::newRow("文字类") << 6 << QStringList{QStringLiteral("滚动字幕.htm")};
    QTest::newRow("专家类: any extension, long name cut")
        << 8
        << QStringList{QStringLiteral("README"), QStringLiteral("a") + QString(49, QChar(0x5B57)),
                       QStringLiteral("样式.css")};
}

void TestSideLists::effectListsFilledFromTheirFolders()
{
    QFETCH(int, page);
    QFETCH(QStringList, entries);
    QListWidget *l = list(QStringLiteral("EffectList%1").arg(page));
    QVERIFY(m_effectTabs->widget(page)->isAncestorOf(l));
    QStringList shown;
    for (int i = 0; i < l->count(); ++i)
        shown << l->item(i)->text();
    shown.sort();
    entries.sort();
    QCOMPARE(shown, entries);
    QCOMPARE(l->currentRow(), -1);
}

void TestSideLists::doubleClickInsertsEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry"); // the last entry with this text is double-clicked
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<bool>("withSelection");

    auto row = [](const char *tag, const char *name, const QString &entry, const QByteArray &inserted, bool sel) {
        QTest::newRow(tag) << QString::fromUtf8(name) << entry << inserted << sel;
    };
    row("<br> splits the line", "HtmlTagList", QStringLiteral("<br>"), "<br>\r\n", false);
    row("server variable replaces selection", "ServerVariableList", QStringLiteral("HTTP_REFERER"), "HTTP_REFERER\r\n",
        true);
    row("inner blanks kept", "HtmlTagList",
        QStringLiteral("<marquee  direction=left  behaviour= slide >text</marquee>"),
        "<marquee  direction=left  behaviour= slide >text</marquee>\r\n", true);
    row("unbalanced tag unchanged", "IhtmlTagList", QStringLiteral("<iset></isql>"), "<iset></isql>\r\n", false);
    row("empty vb entry", "AspKeywordList", QString(), "\r\n", false);
    row("empty ihtml entry", "IhtmlTagList", QString(), "\r\n", true);
    row("empty asp entry", "ServerVariableList", QString(), "\r\n", false);
    row("effect replaces selection", "EffectList6", QStringLiteral("滚动字幕.htm"), Marquee + "\r\n", true);
    row("连接类 effect from 链接类特效", "EffectList1", QStringLiteral("变色链接.txt"), LinkEffect + "\r\n", false);
}

// The entry (an effect: its file's bytes) and CR LF replace the selection or go in at the
// caret, which ends behind them; the list keeps its selection and no page changes.
void TestSideLists::doubleClickInsertsEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QFETCH(QByteArray, inserted);
    QFETCH(bool, withSelection);

    QListWidget *l = list(name);
    int row = -1;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == entry)
            row = i;
    QVERIFY2(row >= 0, "no such entry");

    prepareEditor(withSelection);
    QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
    doubleClick(l, row);
    if (QTest::currentTestFailed())
        return;
    const int referencePage = m_referenceTabs->currentIndex(), effectPage = m_effectTabs->currentIndex();

    const QByteArray before = codepage::toGb(Before), after = codepage::toGb(After);
    QCOMPARE(m_editor->documentBytes(), before + inserted + after);
    QCOMPARE(changes.count(), 1);
    QVERIFY(!m_editor->hasSelectedText());
    // The caret stands behind the line end: what comes next lands there.
    insertAtCaret(*m_editor, QStringLiteral("^"));
    QCOMPARE(m_editor->documentBytes(), before + inserted + "^" + after);

    QCOMPARE(l->currentRow(), row);
    QVERIFY(l->item(row)->isSelected());
    QCOMPARE(m_referenceTabs->currentIndex(), referencePage);
    QCOMPARE(m_effectTabs->currentIndex(), effectPage);
}

// A changed file is inserted in its changed form; a file added after the fill is not listed.
void TestSideLists::effectFileIsReadAfresh()
{
    QListWidget *l = list(QStringLiteral("EffectList6"));
    QCOMPARE(l->count(), 1);
    const QString dat = m_window->effectsRoot();
    const QByteArray changed = codepage::toGb(QStringLiteral("<p>改过了</p>"));
    writeFile(dat + QStringLiteral("/文字类特效/滚动字幕.htm"), changed);
    writeFile(dat + QStringLiteral("/文字类特效/新特效.htm"), "new");

    prepareEditor(false);
    doubleClick(l, 0);
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before) + changed + "\r\n" + codepage::toGb(After));
    QCOMPARE(l->count(), 1);
}

QTEST_MAIN(TestSideLists)
#include "test_side_lists.moc"
