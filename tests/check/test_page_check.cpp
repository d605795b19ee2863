// 检查网页: Tidy's problems at the editor's lines and columns, none from <% %> blocks, the same
// places whatever the page's code page, and the page left exactly as it was.
#include "check/PageCheck.h"
#include "encoding/CodePage.h"
#include "text/TextDocument.h"

#include <QTest>

namespace {

// Line 3: an image without alt; line 4: misnested tags; line 5: a repeated attribute and an
// unknown one (Tidy 5.6 says nothing of it; the check does). Line 6 has only known ones: an
// obsolete one (a kind of its own), an event handler, data-. ASP
// blocks stand before the doctype, in a value, between attributes and in the text, where Tidy
// would complain of them unmasked.
const char Page[] = "<%@ Language=VBScript %>\r\n"
                    "<!DOCTYPE html><html><head><title>页面</title></head><body>\r\n"
                    "<p>中文<%= Now() %>\t<img src=\"<%= pic %>\"></p>\r\n"
                    "<p><b>粗<i>斜</b></i></p>\r\n"
                    "<p frobnicate=\"1\" title=\"a\" title=\"b\" <%= attrs %>>文字</p>\r\n"
                    "<% If x < 3 Then %><p>x</p><% End If %><td BGCOLOR=red onclick=\"f()\" data-x=1></td>\r\n"
                    "</body></html>\r\n";

QList<int> linesOf(const QList<check::Problem> &problems)
{
    QList<int> lines;
    for (const check::Problem &p : problems)
        if (!lines.contains(p.line) && p.level != check::Level::Obsolete)
            lines << p.line;
    return lines;
}

QStringList obsoleteIn(const QList<check::Problem> &problems)
{
    QStringList found;
    for (const check::Problem &p : problems)
        if (p.level == check::Level::Obsolete)
            found << p.message;
    return found;
}

} // namespace

class TestPageCheck : public QObject {
    Q_OBJECT
private slots:
    void knownProblemsAtTheirLines();
    void obsoleteMarkup_data();
    void obsoleteMarkup();
    void aspIsMaskedInPlace();
    void sameProblemsInBothCodePages();
};

void TestPageCheck::knownProblemsAtTheirLines()
{
    const QByteArray page = QString::fromUtf8(Page).toUtf8();
    const QList<check::Problem> problems = check::checkPage(page);
    QCOMPARE(linesOf(problems), (QList<int>{3, 4, 5}));
    for (int k = 1; k < problems.size(); ++k)
        QVERIFY(problems[k - 1].line <= problems[k].line);

    // The image on line 3, after "<p>中文<%= Now() %>\t": the column counts characters.
    const auto img = std::find_if(problems.begin(), problems.end(),
                                  [](const check::Problem &p) { return p.message.contains(QLatin1String("alt")); });
    QVERIFY(img != problems.end());
    QCOMPARE(img->line, 3);
    QCOMPARE(img->column, 19);
    QCOMPARE(page.mid(img->position, 4), QByteArray("<img"));
    const auto attribute = std::find_if(problems.begin(), problems.end(), [](const check::Problem &p) {
        return p.message.contains(QLatin1String("title"));
    });
    QVERIFY(attribute != problems.end());
    QCOMPARE(attribute->line, 5);
    const auto unknown = std::find_if(problems.begin(), problems.end(), [](const check::Problem &p) {
        return p.message.contains(QLatin1String("frobnicate"));
    });
    QVERIFY(unknown != problems.end());
    QCOMPARE(unknown->line, 5);
    QCOMPARE(unknown->column, 4);
    QCOMPARE(page.mid(unknown->position, 10), QByteArray("frobnicate"));
    const auto misnested =
        std::find_if(problems.begin(), problems.end(), [](const check::Problem &p) { return p.line == 4; });
    QCOMPARE(misnested->level, check::Level::Warning);
    const auto bgcolor = std::find_if(problems.begin(), problems.end(),
                                      [](const check::Problem &p) { return p.level == check::Level::Obsolete; });
    QVERIFY(bgcolor != problems.end());
    QCOMPARE(bgcolor->line, 6);
    QCOMPARE(page.mid(bgcolor->position, 7), QByteArray("BGCOLOR"));
    QCOMPARE(obsoleteIn(problems), QStringList{QStringLiteral("<td> 的属性 \"BGCOLOR\" 已废弃")});
    QCOMPARE(check::levelName(check::Level::Obsolete), QStringLiteral("已废弃"));
}

// Obsolete markup, as the vocabulary marks it: each obsolete element once, each obsolete
// attribute of a current element, nothing of current markup, SVG or an embed's parameters.
void TestPageCheck::obsoleteMarkup_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("obsolete");
    QTest::newRow("center") << QByteArray("<center>x</center>") << QStringList{"<center> 元素已废弃"};
    QTest::newRow("font, its attributes with it")
        << QByteArray("<font color=red face=\"宋体\" size=2>x</font>") << QStringList{"<font> 元素已废弃"};
    QTest::newRow("a table's presentation")
        << QByteArray("<table width=\"100%\" align=center bgcolor=#ffffff border=0 class=t><tr><td>x</td></tr></table>")
        << QStringList{"<table> 的属性 \"width\" 已废弃", "<table> 的属性 \"align\" 已废弃",
                       "<table> 的属性 \"bgcolor\" 已废弃", "<table> 的属性 \"border\" 已废弃"};
    QTest::newRow("table summary, once") << QByteArray("<table summary=x><tr><td>x</td></tr></table>")
                                         << QStringList{"<table> 的属性 \"summary\" 已废弃"};
    QTest::newRow("cells") << QByteArray("<table><tr><td nowrap valign=top>x</td><th NOWRAP>y</th></tr></table>")
                           << QStringList{"<td> 的属性 \"nowrap\" 已废弃", "<td> 的属性 \"valign\" 已废弃",
                                          "<th> 的属性 \"NOWRAP\" 已废弃"};
    QTest::newRow("img, not its onerror")
        << QByteArray("<img src=a.gif alt=\"\" border=0 align=left onerror=\"f()\">")
        << QStringList{"<img> 的属性 \"border\" 已废弃", "<img> 的属性 \"align\" 已废弃"};
    QTest::newRow("p align, script language")
        << QByteArray("<p align=center>x</p><script language=\"javascript\">var a;</script>")
        << QStringList{"<p> 的属性 \"align\" 已废弃", "<script> 的属性 \"language\" 已废弃"};
    QTest::newRow("current markup") << QByteArray("<div class=x id=y role=main aria-label=z popover>x</div>")
                                    << QStringList{};
    QTest::newRow("svg and embed") << QByteArray("<svg><font>x</font></svg><embed src=a.swf align=left>")
                                   << QStringList{};
}

void TestPageCheck::obsoleteMarkup()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, obsolete);
    const QByteArray page = "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
    const QList<check::Problem> problems = check::checkPage(page);
    QCOMPARE(obsoleteIn(problems), obsolete);
    // Tidy's own word on obsolete markup is not said a second time.
    const auto saysObsolete = [](const check::Problem &p) {
        return p.message.contains(QLatin1String("obsolete")) || p.message.contains(u"废弃");
    };
    QCOMPARE(std::count_if(problems.begin(), problems.end(), saysObsolete), obsolete.size());
}

void TestPageCheck::aspIsMaskedInPlace()
{
    const QByteArray page = "a<% x = \"中\"\r\n y %>b\xF4\x8F\xBA\x80"
                            "c";
    // The stray byte 0x80 as the editor holds it, then U+FFFD for Tidy.
    const QByteArray copy = check::tidyInput(page);
    QCOMPARE(copy, QByteArray("a            \r\n     b\xEF\xBF\xBD"
                              "c"));
}

// The same page read from GB18030 and from UTF-8 bytes: the same lines and columns, and the
// document unchanged by the check.
void TestPageCheck::sameProblemsInBothCodePages()
{
    const QString page = QString::fromUtf8(Page);
    QList<QPair<int, int>> places[2];
    int k = 0;
    for (const codepage::Encoding encoding : {codepage::Encoding::Gb18030, codepage::Encoding::Utf8}) {
        const QByteArray bytes = encoding == codepage::Encoding::Gb18030 ? codepage::toGb(page) : page.toUtf8();
        text::TextDocument document;
        document.load(bytes, encoding);
        const quint64 changes = document.changeCount();
        for (const check::Problem &p : check::checkPage(document.editorForm())) {
            places[k] << qMakePair(p.line, p.column);
            const text::TextDocument::Place place = document.placeOf(p.position);
            QCOMPARE(place.line, long(p.line));
            QCOMPARE(place.column, long(p.column));
        }
        QCOMPARE(document.bytes(), bytes);
        QCOMPARE(document.changeCount(), changes);
        ++k;
    }
    QVERIFY(!places[0].isEmpty());
    QCOMPARE(places[0], places[1]);
}

QTEST_GUILESS_MAIN(TestPageCheck)
#include "test_page_check.moc"
