// The effects library: filling the nine lists from a folder tree, what a
// double-click inserts, and the effect files shipped in dat/.
#include "library/EffectsLibrary.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace library;

namespace {

// Page captions and the folder each page reads, in page order.
const QList<QPair<QString, QString>> kPages = {
    {"窗口类", "窗口类特效"}, {"连接类", "链接类特效"}, {"鼠标类", "鼠标类特效"},
    {"时间类", "时间类特效"}, {"图片类", "图片类特效"}, {"网页类", "网页类特效"},
    {"文字类", "文字类特效"}, {"游戏类", "游戏类特效"}, {"专家类", "专家类特效"},
};

// Missing parent folders are made first, so a test can name a file several levels down in one
// call. An existing file is truncated and rewritten, which the tests use to change a file after a
// fill. The file closes on return, so its bytes are written out before the caller lists or reads
// it. QVERIFY returns from this helper only: a failure is recorded, but the calling test carries
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// The texts come in row order. A test that does not care about the order of a listing sorts the
// result before comparing.
QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// The nine lists of one fill, owned together.
struct Lists {
    // Sole owner of the widgets, which have no parent. Growing the vector moves the pointers and
    // not the widgets, so the raw pointers in pages stay valid as long as the struct lives.
    std::vector<std::unique_ptr<QListWidget>> owned;
    QList<QListWidget *> pages;
    Lists()
    {
        for (int i = 0; i < 9; ++i) {
            owned.push_back(std::make_unique<QListWidget>());
            pages << owned.back().get();
        }
    }
    // Relies on pages and kPages sharing one index, so the position of the caption gives the
    // widget. An unknown caption ends the program: qFatal does not return, so no value is needed
    // after it.
    QListWidget &page(const QString &caption)
    {
        for (int i = 0; i < kPages.size(); ++i)
            if (kPages[i].first == caption)
                return *pages[i];
        qFatal("no page %s", qPrintable(caption));
    }
};

// The category of the page with this caption.
const EffectCategory &category(const QString &caption)
{
    // Searched by caption, so the tests that call this do not depend on the order of the
    // categories; categoriesInFillOrder checks that order.
    for (const EffectCategory &c : effectCategories())
        if (c.page == caption)
            return c;
    qFatal("no category %s", qPrintable(caption));
}

// Matches the whole text and returns null when there is no such row, which callers check before
// using the item. With several equal rows the first one wins.
QListWidgetItem *findItem(QListWidget &list, const QString &text)
{
    const auto hits = list.findItems(text, Qt::MatchExactly);
    return hits.isEmpty() ? nullptr : hits.first();
}

QString shippedRoot()
{
    // The variable must hold the path of the source tree. When it is unset the result is "/dat",
    // and the tests on shipped files then look there.
    return qEnvironmentVariable("QUILLORA_SOURCE_DIR") + "/dat";
}

// Loads pages the way the preview does and records what their scripts report.
class RecordingPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;
    // One page object serves every row of the script test, so the list is cleared before each
    // load; otherwise one effect's errors would fail the rows after it.
    QStringList errors;

signals:
    // Emitted when the script in kExercise logs its closing line. The test waits for this, because
    // the script goes on working in a timer after runJavaScript returns.
    void sentinel();

protected:
    // The console is the one channel from the page back to the test. The closing line is matched
    // by its exact text and never recorded; of the rest, error messages are kept and warnings and
    // plain logs dropped. Uncaught script exceptions arrive as errors, and so does the broken
    // picture check in kExercise, which calls console.error.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &) override
    {
        if (message == QLatin1String("quillora-effect-done"))
            emit sentinel();
        else if (level == ErrorMessageLevel)
            errors << QStringLiteral("line %1: %2").arg(line).arg(message);
    }
    // Dialogs would block a headless run; an effect that opens one still counts as working.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    // False is the answer of a user who cancels: the script sees false from confirm and null from
    // prompt, and goes on without waiting.
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
};

// Run after the page has loaded: moves the mouse over every element, presses
// every button, scrolls, then reports broken pictures and the end once the
// one-second timers have ticked.
const char *kExercise = R"JS(
(function () {
  var all = document.body.querySelectorAll('*');
  ['mouseover', 'mouseenter', 'mousemove', 'mousedown', 'mouseup', 'mouseout', 'mouseleave'].forEach(function (type) {
    for (var i = 0; i < all.length; i++)
      all[i].dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: 30 + i, clientY: 40 + i }));
  });
  document.body.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: 50, clientY: 50 }));
  document.body.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
  document.querySelectorAll('input[type=text]').forEach(function (el) {
    el.value = '50';
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, key: 'Enter' }));
  });
  document.querySelectorAll('input[type=button], button').forEach(function (el) { el.click(); });
  document.querySelectorAll('select').forEach(function (el) {
    el.selectedIndex = el.options.length > 1 ? 1 : 0;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  });
  window.scrollTo(0, 400);
  window.dispatchEvent(new Event('scroll'));
  window.dispatchEvent(new Event('resize'));
  setTimeout(function () {
    document.querySelectorAll('img').forEach(function (img) {
      if (img.complete && img.naturalWidth === 0) console.error('picture does not load: ' + img.alt);
    });
    console.log('quillora-effect-done');
  }, 1200);
})();
)JS";

} // namespace

// The first tests build small folder trees in a temporary directory and check the filling and
// inserting code on them; the shipped ones run on the real dat folder with one row per file.
// QtTest calls the slots in the order declared here, and runs a slot ending in _data before its
// partner to collect the rows.
class TestEffects : public QObject {
    Q_OBJECT

private slots:
    void categoriesInFillOrder();
    void fillBindsEachPageToItsFolder();
    void fillListsEveryFileButNoSubfolder();
    void missingRootOrFolderLeavesListsEmpty();
    void longNamesAreCutAtCharacterBoundary_data();
    void longNamesAreCutAtCharacterBoundary();
    void insertionReadsTheFileAfresh();
    void insertionWithoutFileGivesLineEnd();

    void shippedLibraryHasNineFilledFolders();
    void shippedEffectsAreGb18030WithCrLf_data();
    void shippedEffectsAreGb18030WithCrLf();
    void shippedEffectsRunWithoutScriptErrors_data();
    void shippedEffectsRunWithoutScriptErrors();

private:
    // Not a slot, so QtTest does not run it as a test. Both shipped _data functions call it and so
    // get the same rows.
    void shippedFiles();
    // Made by the first row that needs it and kept for the later ones. In main the test object is
    // declared after the application, so the view is destroyed while the application still exists.
    std::unique_ptr<QWebEngineView> m_view;
    // Belongs to the view, its parent, and is null until the view is made.
    RecordingPage *m_page = nullptr;
};

void TestEffects::categoriesInFillOrder()
{
    // This order differs from the page order: 文字类 is page 6 counted from 0 but is filled first,
    // and 窗口类 is page 0 but is filled second.
    const QStringList fillOrder = {"文字类特效", "窗口类特效", "链接类特效", "时间类特效", "鼠标类特效",
                                   "图片类特效", "网页类特效", "游戏类特效", "专家类特效"};
    QList<QPair<QString, QString>> pages;
    QStringList folders(fillOrder.size());
    for (const EffectCategory &c : effectCategories()) {
        pages.append({c.page, c.folder});
        // Each fill number must lie in range and be used once: a slot that already holds a folder
        // means a duplicate. A number that nobody uses leaves an empty slot, which the comparison
        // after the loop reports.
        QVERIFY(c.fillOrder >= 0 && c.fillOrder < folders.size() && folders[c.fillOrder].isEmpty());
        folders[c.fillOrder] = c.folder;
    }
    QCOMPARE(pages, kPages);
    QCOMPARE(folders, fillOrder);
}

void TestEffects::fillBindsEachPageToItsFolder()
{
    // One file per folder, named after the folder: each page must list its
    // own folder's file (the 连接类 page reads 链接类特效) and insert from it.
    QTemporaryDir dir;
    // The content is the folder's own name, so the inserted bytes show which folder was read,
    // independently of the name in the list.
    for (const auto &p : kPages)
        writeFile(dir.filePath(p.second + "/" + p.second + ".htm"), p.second.toUtf8());
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);
    for (int i = 0; i < kPages.size(); ++i) {
        // The same index picks the widget, the caption pair and the category, so a page bound to a
        // neighbour's folder fails on the listed name. The insertion is the file's bytes with one
        // CR LF added.
        QCOMPARE(texts(*lists.pages[i]), QStringList{kPages[i].second + ".htm"});
        QCOMPARE(effectInsertion(dir.path(), effectCategories()[i], lists.pages[i]->item(0)),
                 kPages[i].second.toUtf8() + "\r\n");
    }
}

void TestEffects::fillListsEveryFileButNoSubfolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("文字类特效/");
    // The names cover no extension, a leading dot, other extensions and a blank, so a filter on
    // *.htm or one that skips hidden files would lose entries.
    const QStringList files = {"滚动字幕.htm", "说明", ".隐藏.js", "样式.css", "a b.txt"};
    for (const QString &f : files)
        writeFile(folder + f, "x");
    // Neither the subfolder's name nor the file inside it may show up; either would make the count
    // wrong.
    writeFile(folder + "子目录/里面.htm", "x");
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);

    QStringList listed = texts(lists.page("文字类"));
    // The sizes are compared first, then both sides sorted, so the result does not depend on the
    // order in which the folder is read.
    QCOMPARE(listed.size(), files.size());
    listed.sort();
    QStringList expected = files;
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestEffects::missingRootOrFolderLeavesListsEmpty()
{
    {
        Lists lists;
        fillEffectLists(QDir::temp().filePath("quillora-no-such-folder"), lists.pages);
        for (QListWidget *list : lists.pages)
            QCOMPARE(list->count(), 0);
        // With no item the root does not matter: the answer is a bare line end and not an empty
        // array.
        QCOMPARE(effectInsertion("/nonexistent", effectCategories()[0], nullptr), QByteArray("\r\n"));
    }
    // Without 链接类特效 only the 连接类 page stays empty.
    QTemporaryDir dir;
    for (const auto &p : kPages)
        if (p.second != "链接类特效")
            writeFile(dir.filePath(p.second + "/e.htm"), "x");
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);
    // Eight pages list their single file. A missing folder must not stop the fill or shift the
    // later folders onto other pages.
    for (int i = 0; i < kPages.size(); ++i)
        QCOMPARE(lists.pages[i]->count(), kPages[i].first == "连接类" ? 0 : 1);
}

void TestEffects::longNamesAreCutAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // 116 letters and ".htm" make 120 bytes. The limit is 100 bytes as counted in GB18030, so 100
    // letters remain and the extension is lost.
    const QString ascii = QString(116, 'e') + ".htm";
    QTest::newRow("120 ASCII bytes") << ascii << ascii.left(100);
    // 48 characters of two bytes and four ASCII bytes make exactly 100, so nothing is cut. Counted
    // in characters the name is only 52 long.
    QTest::newRow("exactly 100 bytes") << QString(48, u'字') + ".htm" << QString(48, u'字') + ".htm";
    // The 50th 字 would take bytes 100 and 101. It is dropped whole, which leaves 1 + 49 * 2 = 99
    // bytes, one under the limit.
    QTest::newRow("two-byte character across the limit") << "a" + QString(50, u'字') + ".htm"
                                                         << "a" + QString(49, u'字');
    const QString ext = QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000, four bytes in GB18030
    // The character would take bytes 98 to 101, so it goes completely and 97 letters stay. In a
    // QString it is a surrogate pair, so a cut between its halves would leave an invalid string.
    QTest::newRow("four-byte character across the limit") << QString(97, 'b') + ext + ".htm" << QString(97, 'b');
    // 96 + 4 = 100: the character just fits, and only the extension is cut.
    QTest::newRow("four-byte character ending at the limit")
        << QString(96, 'b') + ext + ".htm" << QString(96, 'b') + ext;
}

// In the rows with a cut, the shown text names no file on disk, so the insertion has to find the
// file by something other than that text. The longest name here takes 1 + 50 * 3 + 4 = 155 bytes
// in UTF-8, within the usual 255-byte limit on file names.
void TestEffects::longNamesAreCutAtCharacterBoundary()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    writeFile(dir.filePath("专家类特效/" + name), "whole name");
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);
    QListWidget &list = lists.page("专家类");
    QCOMPARE(texts(list), QStringList{shown});
    // The cut entry still inserts the file it stands for.
    QCOMPARE(effectInsertion(dir.path(), category("专家类"), list.item(0)), QByteArray("whole name\r\n"));
}

void TestEffects::insertionReadsTheFileAfresh()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("时间类特效/实时时钟.htm");
    writeFile(path, "old");
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);
    QListWidget &list = lists.page("时间类");

    // GB18030 text, bare CR and LF, a lone invalid byte: all passed through unchanged.
    const QByteArray changed = QByteArray("<b>\xca\xb1\xd6\xd3</b>\r\nline\nCR\rend\x80\x00tail", 28);
    // Changed after the fill, so content remembered from that time would come back as "old".
    writeFile(path, changed);
    writeFile(dir.filePath("时间类特效/新来的.htm"), "new");
    // A file added later does not appear by itself: the list shows what was there at the fill.
    QCOMPARE(texts(list), QStringList{"实时时钟.htm"});
    QCOMPARE(effectInsertion(dir.path(), category("时间类"), list.item(0)), changed + "\r\n");
    // Read back to show that inserting leaves the file on disk as it was.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), changed);
}

void TestEffects::insertionWithoutFileGivesLineEnd()
{
    QTemporaryDir dir;
    for (const QString f : {"gone.htm", "dir.htm", "empty.htm"})
        writeFile(dir.filePath("游戏类特效/" + f), f == QLatin1String("empty.htm") ? "" : "x");
    // The fill must come while all three are ordinary files. A folder would not be listed, and
    // findItem would then return null. Afterwards one file is deleted, one is replaced by a folder
    // of the same name, and one stays with no bytes.
    Lists lists;
    fillEffectLists(dir.path(), lists.pages);
    QListWidget &list = lists.page("游戏类");
    QVERIFY(QFile::remove(dir.filePath("游戏类特效/gone.htm")));
    QVERIFY(QFile::remove(dir.filePath("游戏类特效/dir.htm")));
    QVERIFY(QDir().mkdir(dir.filePath("游戏类特效/dir.htm")));

    for (const QString name : {"gone.htm", "dir.htm", "empty.htm"}) {
        QListWidgetItem *item = findItem(list, name);
        QVERIFY(item);
        // A missing file, a folder in its place and an empty file give the same result, so the
        // caller gets a line end in each case.
        QCOMPARE(effectInsertion(dir.path(), category("游戏类"), item), QByteArray("\r\n"));
    }
    QCOMPARE(effectInsertion(dir.path(), category("游戏类"), nullptr), QByteArray("\r\n"));
}

void TestEffects::shippedLibraryHasNineFilledFolders()
{
    Lists lists;
    fillEffectLists(shippedRoot(), lists.pages);
    for (int i = 0; i < kPages.size(); ++i)
        QVERIFY2(lists.pages[i]->count() >= 3, qPrintable(kPages[i].second));
    // The top level of dat must hold exactly these nine folders, so an extra or misspelt one fails
    // even when each page has enough files. Both lists are sorted because page order is not name
    // order.
    QStringList folders = QDir(shippedRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList expected;
    for (const auto &p : kPages)
        expected << p.second;
    folders.sort();
    expected.sort();
    QCOMPARE(folders, expected);
}

void TestEffects::shippedFiles()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(shippedRoot(), QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // Directory iteration has no fixed order; sorting gives the rows the same order on each run.
    paths.sort();
    // Nine folders with at least three files each give 27. This also stops a wrong root from
    // producing a test with no rows.
    QVERIFY2(paths.size() >= 27, qPrintable(shippedRoot()));
    // The row is named by the path below dat, which keeps reports short, while the data holds the
    // path to open.
    for (const QString &p : paths)
        QTest::addRow("%s", qPrintable(QDir(shippedRoot()).relativeFilePath(p))) << p;
}

void TestEffects::shippedEffectsAreGb18030WithCrLf_data()
{
    shippedFiles();
}

void TestEffects::shippedEffectsAreGb18030WithCrLf()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.isEmpty());

    // Stateless makes an incomplete sequence at the end count as an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder fromGb("GB18030", QStringDecoder::Flag::Stateless);
    // GB18030 is not in Qt's own list of built-in encodings, so whether a decoder exists depends
    // on how Qt was built.
    QVERIFY(fromGb.isValid());
    const QString text = fromGb.decode(bytes);
    QVERIFY2(!fromGb.hasError(), "not valid GB18030");
    // GB18030 can encode U+FFFD itself, as 84 31 a4 37. Such bytes decode without an error, so the
    // character is looked for separately.
    QVERIFY2(!text.contains(QChar::ReplacementCharacter), "not valid GB18030");
    QVERIFY2(!text.contains(QChar(0xFEFF)), "byte-order mark");

    QVERIFY2(bytes.endsWith("\r\n"), "last line has no CR LF");
    // Equal counts mean that no LF or CR stands alone: "a\\nb\\r\\n" has two LF but one CR LF and
    // fails. Counting bytes works because neither value occurs inside a multi-byte GB18030
    // character.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

    // Self-contained: nothing is fetched from elsewhere. The SVG namespace
    // inside picture data is a name, not an address.
    QString rest = text;
    rest.remove(QStringLiteral("http://www.w3.org/2000/svg"));
    // Besides full addresses this catches those that start with "//" in an attribute or in url().
    // A script with a src attribute is refused even for a local file, since only the effect's own
    // text is inserted.
    static const QRegularExpression fetched(
        QStringLiteral(
            R"(https?:|=\s*["']?//|url\(\s*["']?//|<link\b|@import|<script[^>]*\bsrc\s*=|XMLHttpRequest|\bfetch\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = fetched.match(rest);
    QVERIFY2(!m.hasMatch(), qPrintable("refers to something outside: " + m.captured()));
}

void TestEffects::shippedEffectsRunWithoutScriptErrors_data()
{
    shippedFiles();
}

void TestEffects::shippedEffectsRunWithoutScriptErrors()
{
    QFETCH(QString, path);
    // The page is handed to the view before the first load, and the view is shown so that the
    // scrolling and resizing done by kExercise act on a real 800 by 600 window.
    if (!m_view) {
        m_view = std::make_unique<QWebEngineView>();
        m_page = new RecordingPage(m_view.get());
        m_view->setPage(m_page);
        m_view->resize(800, 600);
        m_view->show();
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));

    // The page as the preview would show it after the effect was inserted
    // into a new document.
    QTemporaryDir dir;
    const QString page = dir.filePath("browse.htm");
    // The effect's bytes go in undecoded under a gb2312 label, which browsers read as GBK. The
    // 2000-pixel block at the end makes the page taller than the view, so scrollTo(0, 400) has
    // room to move.
    writeFile(page, "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                    "</head><body>\r\n<p>before</p>\r\n" +
                        f.readAll() + "\r\n<div style=\"height:2000px\">after</div>\r\n</body></html>\r\n");

    // Cleared before the load and not after it, so errors raised while the page loads count too.
    m_page->errors.clear();
    // Both spies are connected before the load starts, so neither signal can be missed.
    QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
    QSignalSpy done(m_page, &RecordingPage::sentinel);
    m_view->load(QUrl::fromLocalFile(page));
    QVERIFY(loaded.wait(60000));
    // The signal also comes when loading fails; its argument tells which.
    QVERIFY(loaded.first().first().toBool());
    m_page->runJavaScript(QString::fromLatin1(kExercise));
    // The closing line comes 1.2 seconds after the events were sent, so errors from short timers
    // are already in the list when it is checked.
    QVERIFY(done.wait(60000));
    QVERIFY2(m_page->errors.isEmpty(), qPrintable(m_page->errors.join('\n')));
}

// Written out because the attribute and the environment variable have to be set before
// QApplication is constructed, which QTEST_MAIN leaves no room for here.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already in the environment is kept. Qt WebEngine reads the variable when it starts,
    // so it must be set before the first view is made.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestEffects test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_effects.moc"
