// Find and replace across a made site: pages in GB18030, UTF-8 and UTF-16, the bytes of 仓形模
// (which hold those of 中文 across characters), an ASCII word behind a GB18030 lead byte, a
// picture, a file outside the types, a subfolder, links that loop. Bytes are compared on disk.
#include "sitesearch/SiteSearch.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sitesearch;

namespace {

// 中文 and 汉字 in each encoding.
const QByteArray GbChinese("\xD6\xD0\xCE\xC4"), GbHanzi("\xBA\xBA\xD7\xD6");
const QByteArray U8Chinese("\xE4\xB8\xAD\xE6\x96\x87"), U8Hanzi("\xE6\xB1\x89\xE5\xAD\x97");
const QByteArray U16Chinese("\x2D\x4E\x87\x65", 4), U16Hanzi("\x49\x6C\x57\x5B", 4);

QByteArray utf16le(const char *ascii)
{
    QByteArray out;
    for (const char *p = ascii; *p; ++p)
        out += *p, out += '\0';
    return out;
}

struct Site {
    QTemporaryDir dir;
    QMap<QString, QByteArray> pages;

    Site()
    {
        // GB18030, CR LF, a stray byte 0x80, 仓形模 (b2 d6 d0 ce c4 a3), zebra behind the lead 0x81.
        put("gb.htm", "<html>\r\n<p>" + GbChinese + "</p>\r\n<p>\xB2\xD6\xD0\xCE\xC4\xA3 \x80 zebra</p>\r\n<b>" +
                          GbChinese + "\x81zebra</b>\r\n");
        put("trap.htm", "<p>\xB2\xD6\xD0\xCE\xC4\xA3</p>\n"); // only the trap
        put("utf8.html", "<meta charset=\"utf-8\">\n<p>" + U8Chinese +
                             " zebras zebra</p>\n<p>\xE2\x84\xAA"
                             "elvin Kelvin</p>\n");
        put("utf16.txt", QByteArray("\xFF\xFE", 2) + utf16le("a\r\n") + U16Chinese + utf16le(" zebra\r\n"));
        put("pic.png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + GbChinese + "zebra");
        put("notes.md", U8Chinese + " zebra\n");
        put("sub/deep.asp", "<% x = \"" + GbChinese + "\" %>\n");
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        QDir(dir.path()).mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        pages[name] = bytes;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    Scope scope(const QString &types = QString::fromLatin1(DefaultTypes)) const { return {dir.path(), types, true}; }
    QString relative(const QString &p) const { return QDir(dir.path()).relativeFilePath(p); }
};

struct Found {
    QList<FileHits> files;
    Summary summary;
    QMap<QString, qsizetype> counts(const Site &site) const
    {
        QMap<QString, qsizetype> out;
        for (const FileHits &f : files)
            out[site.relative(f.path)] = f.count;
        return out;
    }
};

Found find(const Site &, const Query &query, const Scope &scope, const OpenTexts &open = {})
{
    Found found;
    std::atomic<bool> cancel{false};
    found.summary = searchSite(query, scope, open, {[&](const FileHits &f) { found.files.append(f); }, {}}, cancel, 2);
    return found;
}

Query query(const QString &pattern, bool matchCase = true, bool wholeWord = false, bool regex = false)
{
    Query q;
    q.pattern = pattern;
    q.matchCase = matchCase;
    q.wholeWord = wholeWord;
    q.regex = regex;
    return q;
}

using Counts = QMap<QString, qsizetype>;

} // namespace

Q_DECLARE_METATYPE(Query)

class TestSiteSearch : public QObject {
    Q_OBJECT
private slots:
    void gbCharacterStarts_data();
    void gbCharacterStarts();
    void findsTextInEachEncoding_data();
    void findsTextInEachEncoding();
    void hitsTellLineColumnAndShownText();
    void walkSkipsAndNames();
    void replaceChangesOnlyMatchedBytes();
    void replaceLeavesChangedFileAlone();
    void undoPutsBackUnlessChanged();
    void openDocumentsAreSearchedAndChangedInTheirTab();
    void badQueriesAndCancel();
};

// Where the GB18030 character holding a byte starts, as toEditor() reads the bytes.
void TestSiteSearch::gbCharacterStarts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("start");
    QTest::newRow("仓形: d6 d0 straddles two") << QByteArray("\xB2\xD6\xD0\xCE") << 1 << 0;
    QTest::newRow("z as a trail byte") << QByteArray("a\x81zb") << 2 << 1;
    QTest::newRow("after a two-byte character") << QByteArray("a\x81zb") << 3 << 3;
    QTest::newRow("inside a four-byte character") << QByteArray("\x81\x30\x81\x30x") << 2 << 0;
    QTest::newRow("after a four-byte character") << QByteArray("\x81\x30\x81\x30x") << 4 << 4;
    QTest::newRow("a lead byte before a blank is stray") << QByteArray("\x81 z") << 1 << 1;
    QTest::newRow("0x80 is stray") << QByteArray("\x80\xD6\xD0") << 2 << 1;
    // The four bytes of U+FFFF are held as stray bytes and ASCII digits, each its own.
    QTest::newRow("held four-byte code") << QByteArray("\x84\x31\xA4\x39") << 1 << 1;
}

void TestSiteSearch::gbCharacterStarts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, at);
    QFETCH(int, start);
    QCOMPARE(codepage::gbCharacterStart(bytes.constData(), bytes.size(), 0, at), qsizetype(start));
}

void TestSiteSearch::findsTextInEachEncoding_data()
{
    QTest::addColumn<Query>("q");
    QTest::addColumn<QString>("types");
    QTest::addColumn<Counts>("expected");
    const QString all = QStringLiteral("*");
    // 中文 in every encoding, never in the bytes of 仓形模 (trap.htm, and beside it in gb.htm).
    const Counts chinese{{"gb.htm", 2}, {"utf8.html", 1}, {"utf16.txt", 1}, {"sub/deep.asp", 1}};
    QTest::newRow("chinese literal") << query("中文") << QString::fromLatin1(DefaultTypes) << chinese;
    QTest::newRow("chinese ignoring case") << query("中文", false) << QString::fromLatin1(DefaultTypes) << chinese;
    QTest::newRow("chinese expression") << query("中.", true, false, true) << QString::fromLatin1(DefaultTypes)
                                        << chinese;
    // A file outside the types is searched once the types take it; the picture never is.
    QTest::newRow("every type")
        << query("中文") << all
        << Counts{{"gb.htm", 2}, {"notes.md", 1}, {"utf8.html", 1}, {"utf16.txt", 1}, {"sub/deep.asp", 1}};
    // In gb.htm the second zebra's z is the trail byte of the character 81 7a.
    const Counts zebra{{"gb.htm", 1}, {"utf8.html", 2}, {"utf16.txt", 1}};
    QTest::newRow("ascii literal") << query("zebra") << QString() << zebra;
    QTest::newRow("ascii ignoring case") << query("ZEBRA", false) << QString() << zebra;
    // Ignoring case, k is also the Kelvin sign (e2 84 aa).
    QTest::newRow("kelvin ignoring case") << query("KELVIN", false) << QString() << Counts{{"utf8.html", 2}};
    QTest::newRow("kelvin with case") << query("Kelvin") << QString() << Counts{{"utf8.html", 1}};
    QTest::newRow("whole word") << query("zebra", true, true) << QString()
                                << Counts{{"gb.htm", 1}, {"utf8.html", 1}, {"utf16.txt", 1}};
    QTest::newRow("whole word chinese") << query("中文", true, true) << QString::fromLatin1(DefaultTypes)
                                        << Counts{
                                               {"gb.htm", 1}, {"utf8.html", 1}, {"utf16.txt", 1}, {"sub/deep.asp", 1}};
    QTest::newRow("expression") << query("zebras?\\b", true, false, true) << QString() << zebra;
    QTest::newRow("expression over a line end")
        << query("</p>\\r\\n<b>", true, false, true) << QString::fromLatin1(DefaultTypes) << Counts{{"gb.htm", 1}};
}

void TestSiteSearch::findsTextInEachEncoding()
{
    QFETCH(Query, q);
    QFETCH(QString, types);
    QFETCH(Counts, expected);
    Site site;
    const Found found = find(site, q, site.scope(types.isEmpty() ? QString::fromLatin1(DefaultTypes) : types));
    QCOMPARE(found.counts(site), expected);
    QCOMPARE(found.summary.filesWithHits, int(expected.size()));
    qsizetype total = 0;
    for (qsizetype c : expected)
        total += c;
    QCOMPARE(found.summary.hits, total);
    // In walk order: a folder's files by name, then its subfolders.
    QStringList order;
    for (const FileHits &f : found.files)
        order << site.relative(f.path);
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.count('/') != b.count('/') ? a.count('/') < b.count('/') : a < b;
    });
    QCOMPARE(order, sorted);
}

void TestSiteSearch::hitsTellLineColumnAndShownText()
{
    Site site;
    const QByteArray longLine = QByteArray(3000, 'x') + U8Chinese + QByteArray(3000, 'y');
    site.put("long.txt", "one\r\rthree " + longLine + "\n");
    const Found found = find(site, query("中文"), site.scope());
    QMap<QString, FileHits> byName;
    for (const FileHits &f : found.files)
        byName[site.relative(f.path)] = f;
    // Lines count CR, LF and CR LF alike; columns and shown text are the editor's UTF-8.
    const FileHits gb = byName.value("gb.htm");
    QCOMPARE(gb.encoding, codepage::Encoding::Gb18030);
    QCOMPARE(gb.hits.size(), 2);
    QCOMPARE(gb.hits[0].line, 2);
    QCOMPARE(gb.hits[0].column, 3);
    QCOMPARE(gb.hits[0].length, 6);
    QCOMPARE(gb.hits[0].shown, "<p>" + U8Chinese + "</p>");
    QCOMPARE(gb.hits[1].line, 4);
    QCOMPARE(gb.hits[1].shown.mid(gb.hits[1].shownAt, 6), U8Chinese);
    const FileHits u16 = byName.value("utf16.txt");
    QCOMPARE(u16.encoding, codepage::Encoding::Utf16Le);
    QVERIFY(u16.bom);
    QCOMPARE(u16.hits[0].line, 2);
    QCOMPARE(u16.hits[0].column, 0);
    const FileHits lng = byName.value("long.txt");
    QCOMPARE(lng.hits[0].line, 3);
    QCOMPARE(lng.hits[0].column, 6 + 3000);
    QVERIFY(lng.hits[0].shown.size() < 400);
    QCOMPARE(lng.hits[0].shown.mid(lng.hits[0].shownAt, 6), U8Chinese);
}

void TestSiteSearch::walkSkipsAndNames()
{
    Site site;
    const QByteArray root = QFile::encodeName(site.dir.path());
    QVERIFY(::mkfifo((root + "/pipe.htm").constData(), 0600) == 0);
    QVERIFY(::symlink("self.htm", (root + "/self.htm").constData()) == 0);     // a link loop
    QVERIFY(::symlink("gone.htm", (root + "/dangling.htm").constData()) == 0); // names nothing
    QVERIFY(::symlink("..", (root + "/sub/up").constData()) == 0);             // back into the site
    QVERIFY(::symlink("gb.htm", (root + "/again.htm").constData()) == 0);      // a file twice
    site.put("photo.htm", site.pages["pic.png"]);                              // a picture by its bytes
    const Found found = find(site, query("中文"), site.scope());
    QCOMPARE(found.counts(site), (Counts{{"gb.htm", 2}, {"utf8.html", 1}, {"utf16.txt", 1}, {"sub/deep.asp", 1}}));
    QCOMPARE(found.summary.binary, 1);
    QCOMPARE(found.summary.special, 1);
    QStringList named;
    for (const Problem &p : found.summary.problems)
        named << site.relative(p.path);
    named.sort();
    QCOMPARE(named, (QStringList{"dangling.htm", "self.htm", "sub/up"}));
    // 8 files of the types: again.htm is gb.htm, the pipe and the picture are skipped.
    QCOMPARE(found.summary.searched, 5);
    QVERIFY(found.summary.text().startsWith(QStringLiteral("在 4 个文件中找到 5 处（")));

    // Without subfolders the subfolder is not walked.
    Scope flat = site.scope();
    flat.subfolders = false;
    QVERIFY(!find(site, query("中文"), flat).counts(site).contains("sub/deep.asp"));
}

void TestSiteSearch::replaceChangesOnlyMatchedBytes()
{
    Site site;
    QVERIFY(::chmod(QFile::encodeName(site.path("gb.htm")).constData(), 0640) == 0);
    Query q = query("中文");
    q.replacement = QStringLiteral("汉字");
    const Found found = find(site, q, site.scope());
    std::atomic<bool> cancel{false};
    const ReplaceOutcome done = replaceInFiles(q, found.files, {}, cancel);
    QCOMPARE(done.files, 4);
    QCOMPARE(done.replaced, 5);
    QVERIFY(done.leftAlone.isEmpty());
    auto swapped = [](QByteArray b, const QByteArray &from, const QByteArray &to) { return b.replace(from, to); };
    // gb.htm: only the two real 中文, the trap's bytes, the stray byte and CR LF as they were.
    QCOMPARE(site.read("gb.htm"), "<html>\r\n<p>" + GbHanzi +
                                      "</p>\r\n<p>\xB2\xD6\xD0\xCE\xC4\xA3 \x80 zebra</p>\r\n<b>" + GbHanzi +
                                      "\x81zebra</b>\r\n");
    QCOMPARE(site.read("trap.htm"), site.pages["trap.htm"]);
    QCOMPARE(site.read("utf8.html"), swapped(site.pages["utf8.html"], U8Chinese, U8Hanzi));
    QCOMPARE(site.read("utf16.txt"), swapped(site.pages["utf16.txt"], U16Chinese, U16Hanzi));
    QCOMPARE(site.read("sub/deep.asp"), swapped(site.pages["sub/deep.asp"], GbChinese, GbHanzi));
    QCOMPARE(site.read("notes.md"), site.pages["notes.md"]);
    QCOMPARE(site.read("pic.png"), site.pages["pic.png"]);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(site.path("gb.htm")).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    // An expression with a capture, in a UTF-16 page: the capture is written back in UTF-16.
    Query r = query("(z)ebra", true, false, true);
    r.replacement = QStringLiteral("\\1oo");
    std::atomic<bool> no{false};
    const ReplaceOutcome regex = replaceInFiles(r, find(site, r, site.scope()).files, {}, no);
    QCOMPARE(regex.replaced, 4);
    QCOMPARE(site.read("utf16.txt"), QByteArray("\xFF\xFE", 2) + utf16le("a\r\n") + U16Hanzi + utf16le(" zoo\r\n"));
    QCOMPARE(site.read("gb.htm").count("zoo"), 1); // not the one behind the lead byte
}

void TestSiteSearch::replaceLeavesChangedFileAlone()
{
    Site site;
    Query q = query("zebra");
    q.replacement = QStringLiteral("horse");
    const Found found = find(site, q, site.scope());
    site.put("utf8.html", "<p>zebra changed meanwhile</p>\n"); // same name, other bytes
    std::atomic<bool> cancel{false};
    const ReplaceOutcome done = replaceInFiles(q, found.files, {}, cancel);
    QCOMPARE(done.leftAlone.size(), 1);
    QCOMPARE(site.relative(done.leftAlone[0].path), QStringLiteral("utf8.html"));
    QCOMPARE(site.read("utf8.html"), QByteArray("<p>zebra changed meanwhile</p>\n"));
    QCOMPARE(done.files, 2);
    QVERIFY(site.read("gb.htm").contains(" horse</p>"));
}

void TestSiteSearch::undoPutsBackUnlessChanged()
{
    Site site;
    Query q = query("中文");
    q.replacement = QStringLiteral("一个更长的词");
    std::atomic<bool> cancel{false};
    const ReplaceOutcome done = replaceInFiles(q, find(site, q, site.scope()).files, {}, cancel);
    QCOMPARE(done.written.size(), 4);
    site.put("sub/deep.asp", "edited after the replacement\n");
    const UndoOutcome undone = undoReplace(done.written);
    QCOMPARE(undone.restored, 3);
    QCOMPARE(undone.leftAlone.size(), 1);
    QCOMPARE(site.relative(undone.leftAlone[0].path), QStringLiteral("sub/deep.asp"));
    for (const char *name : {"gb.htm", "utf8.html", "utf16.txt"})
        QCOMPARE(site.read(name), site.pages[name]);
    QCOMPARE(site.read("sub/deep.asp"), QByteArray("edited after the replacement\n"));
}

void TestSiteSearch::openDocumentsAreSearchedAndChangedInTheirTab()
{
    Site site;
    // The tab holds gb.htm with an unsaved 中文 more (the editor's form is UTF-8).
    const QString tabPath = site.path("gb.htm");
    OpenText tab{"<p>" + U8Chinese + U8Chinese + "</p>\r\n" + U8Chinese, codepage::Encoding::Gb18030, 7};
    const OpenTexts open = [&](const QString &path) -> std::optional<OpenText> {
        return QFileInfo(path) == QFileInfo(tabPath) ? std::optional<OpenText>(tab) : std::nullopt;
    };
    Query q = query("中文");
    q.replacement = QStringLiteral("汉字");
    const Found found = find(site, q, site.scope(), open);
    QCOMPARE(found.counts(site).value("gb.htm"), 3);
    std::atomic<bool> cancel{false};
    ReplaceOutcome done = replaceInFiles(q, found.files, open, cancel);
    QCOMPARE(done.tabs.size(), 1);
    QCOMPARE(done.tabs[0].changeCount, quint64(7));
    QCOMPARE(int(done.tabs[0].edits.size()), 3);
    QCOMPARE(done.tabs[0].edits[1].start, 3 + 6);
    QCOMPARE(done.tabs[0].edits[1].end, 3 + 12);
    QCOMPARE(done.tabs[0].edits[1].editorBytes, U8Hanzi);
    QCOMPARE(site.read("gb.htm"), site.pages["gb.htm"]); // the file is the tab's business
    // A tab changed since the search is left alone (and so are the files written just now).
    tab.changeCount = 8;
    done = replaceInFiles(q, found.files, open, cancel);
    QVERIFY(done.tabs.isEmpty());
    QCOMPARE(done.leftAlone.size(), 4);
    QCOMPARE(site.relative(done.leftAlone[0].path), QStringLiteral("gb.htm"));
}

void TestSiteSearch::badQueriesAndCancel()
{
    Site site;
    QCOMPARE(find(site, query(""), site.scope()).summary.text(), QStringLiteral("请输入要查找的内容"));
    QVERIFY(find(site, query("(", true, false, true), site.scope())
                .summary.text()
                .startsWith(QStringLiteral("正则表达式有误")));
    QVERIFY(!find(site, query("x"), {site.path("none"), "*", true}).summary.error.isEmpty());
    std::atomic<bool> cancel{true};
    const Summary stopped = searchSite(query("中文"), site.scope(), {}, {}, cancel, 2);
    QVERIFY(stopped.cancelled);
    QCOMPARE(stopped.hits, 0);
    // The threaded search tells every file and then the end.
    SiteSearch search;
    std::atomic<int> files{0};
    std::atomic<bool> ended{false};
    QVERIFY(search.start(query("中文"), site.scope(), {},
                         {[&](const FileHits &) { ++files; }, [&](const Summary &) { ended = true; }}));
    search.wait();
    QVERIFY(ended.load());
    QCOMPARE(files.load(), 4);
}

QTEST_GUILESS_MAIN(TestSiteSearch)
#include "test_sitesearch.moc"
