/*
 * Checks four fixed string lists for their sizes, for sampled entries and for rules that hold for
 * each entry. The data rows carry a list's name, and a lookup turns it into the list when the test
 * runs. Positions in the rows count from 1 and become indexes from 0 only where an entry is read.
 * Samples are compared as exact text, odd spellings and mismatched tags included, so tidying an
 * entry in the library fails here. The tests share no state and can run in any order.
 */
#include "library/ReferenceLists.h"

#include <QTest>

using namespace library;

namespace {

// Returns a reference to the library's list without a copy. The last return takes every name not
// matched above, so "ServerVariableList" is never itself compared.
const QStringList &listNamed(const QString &name)
{
    if (name == u"AspKeywordList")
        return aspKeywords();
    if (name == u"HtmlTagList")
        return htmlTags();
    if (name == u"IhtmlTagList")
        return ihtmlTags();
    return serverVariables();
}

} // namespace

class TestReferenceLists : public QObject {
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void entries_data();
    void entries();
    // Borrows the rows of counts() for their list names; the two number columns are simply not
    // fetched.
    void everyEntryIsOneAsciiLine_data() { counts_data(); }
    void everyEntryIsOneAsciiLine();
    void mailLinkUsesOneAddressTwice();
};

void TestReferenceLists::counts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("emptyAtEnd");
    // The two blank entries are 139 and 140, so entry 138 is the last with text. entries_data
    // samples the same places.
    QTest::newRow("asp keywords") << "AspKeywordList" << 140 << 2;
    QTest::newRow("html tags") << "HtmlTagList" << 108 << 0;
    QTest::newRow("ihtml tags") << "IhtmlTagList" << 188 << 2;
    // 24 - 3 = 21 is the last entry with text, and 22 to 24 are blank.
    QTest::newRow("server variables") << "ServerVariableList" << 24 << 3;
}

// The list sizes, and the blank entries sit only at the end: every earlier entry has text.
void TestReferenceLists::counts()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    QFETCH(int, emptyAtEnd);
    const QStringList &entries = listNamed(list);
    // Must come before the loop: at() may not be called past the end, and the loop runs to the
    // expected count.
    QCOMPARE(entries.size(), count);
    // Blankness must equal being in the tail. For 140 entries with 2 blank, indexes 0 to 137 need
    // text and 138 and 139 must be empty, so a gap in the middle fails as well as text at the end.
    // The message gives the entry counted from 1.
    for (int i = 0; i < count; ++i)
        QVERIFY2(entries.at(i).isEmpty() == (i >= count - emptyAtEnd), qPrintable(QString::number(i + 1)));
}

void TestReferenceLists::entries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("entry"); // counted from 1, as shown in the list
    QTest::addColumn<QString>("text");

    QTest::newRow("asp 1 quote paren") << "AspKeywordList" << 1 << "\")";
    QTest::newRow("asp 2 empty block") << "AspKeywordList" << 2 << "<%%>";
    QTest::newRow("asp 3") << "AspKeywordList" << 3 << "%>";
    QTest::newRow("asp 4 paren quote") << "AspKeywordList" << 4 << "(\"";
    QTest::newRow("asp 5") << "AspKeywordList" << 5 << "<%";
    QTest::newRow("asp 6") << "AspKeywordList" << 6 << "=";
    QTest::newRow("asp 7 capitalised") << "AspKeywordList" << 7 << "Eof";
    QTest::newRow("asp 9") << "AspKeywordList" << 9 << "Loop";
    QTest::newRow("asp 10") << "AspKeywordList" << 10 << "abandon";
    QTest::newRow("asp run-together") << "AspKeywordList" << 42 << "content_typecontents";
    QTest::newRow("asp 100") << "AspKeywordList" << 100 << "redirect";
    QTest::newRow("asp last text") << "AspKeywordList" << 138 << "write";
    QTest::newRow("asp 139 empty") << "AspKeywordList" << 139 << "";
    QTest::newRow("asp 140 empty") << "AspKeywordList" << 140 << "";

    QTest::newRow("html first") << "HtmlTagList" << 1 << "<!doctype>";
    QTest::newRow("html anchor") << "HtmlTagList" << 2 << "<a href=\"http://\" target=\"_Blank\" ></a>";
    QTest::newRow("html bgsound") << "HtmlTagList" << 13 << "<bgsound src=\"\" loop=\"0\">";
    QTest::newRow("html br") << "HtmlTagList" << 19 << "<br>";
    QTest::newRow("html dd unpaired") << "HtmlTagList" << 27 << "<dd>";
    QTest::newRow("html font") << "HtmlTagList" << 38 << "<font face=\"Verdana\"></font>";
    QTest::newRow("html img") << "HtmlTagList" << 53 << "<img src=\"\" Alt=\"\" border=\"0\">";
    QTest::newRow("html input") << "HtmlTagList" << 54 << "<input type=></input>";
    QTest::newRow("html listing") << "HtmlTagList" << 60 << "<listing></listing>";
    QTest::newRow("html map") << "HtmlTagList" << 62 << "<map></map>";
    QTest::newRow("html marquee two blanks")
        << "HtmlTagList" << 63 << "<marquee  direction=left  behaviour= slide >text</marquee>";
    QTest::newRow("html strong") << "HtmlTagList" << 90 << "<strong></strong>";
    QTest::newRow("html last") << "HtmlTagList" << 108 << "<xmp></xmp>";

    QTest::newRow("ihtml first") << "IhtmlTagList" << 1 << "<!ihtml>";
    QTest::newRow("ihtml iftp single") << "IhtmlTagList" << 54 << "<iftp>";
    QTest::newRow("ihtml iftp pair") << "IhtmlTagList" << 55 << "<iftp></iftp>";
    QTest::newRow("ihtml ihtml") << "IhtmlTagList" << 63 << "<ihtml>";
    QTest::newRow("ihtml two tags") << "IhtmlTagList" << 133 << "<ireplace><irndnum>";
    // The mismatched pair is the expected text, as is the misspelt end tag of entry 145 below.
    QTest::newRow("ihtml iset isql") << "IhtmlTagList" << 135 << "<iset></isql>";
    QTest::newRow("ihtml misspelt end") << "IhtmlTagList" << 145 << "<isqltrans></islqtrans>";
    QTest::newRow("ihtml last text") << "IhtmlTagList" << 186 << "<iwhile></iwhile>";
    QTest::newRow("ihtml 187 empty") << "IhtmlTagList" << 187 << "";
    QTest::newRow("ihtml 188 empty") << "IhtmlTagList" << 188 << "";

    QTest::newRow("server first") << "ServerVariableList" << 1 << "HTTP_REFERER";
    QTest::newRow("server auth pass") << "ServerVariableList" << 3 << "AUTH_PASS";
    QTest::newRow("server last text") << "ServerVariableList" << 21 << "SERVER_SOFTWARE";
    QTest::newRow("server 22 empty") << "ServerVariableList" << 22 << "";
    QTest::newRow("server 24 empty") << "ServerVariableList" << 24 << "";
}

void TestReferenceLists::entries()
{
    QFETCH(QString, list);
    QFETCH(int, entry);
    QFETCH(QString, text);
    const QStringList &entries = listNamed(list);
    // Guards the at() below: a list that has become too short is reported as a failure instead of
    // being read past its end.
    QVERIFY(entry <= entries.size());
    // Entry 1 is index 0.
    QCOMPARE(entries.at(entry - 1), text);
}

// Entries go in followed by one line end and hold no Chinese text.
void TestReferenceLists::everyEntryIsOneAsciiLine()
{
    QFETCH(QString, list);
    for (const QString &text : listNamed(list)) {
        // Tested apart from the range check below, although that would refuse both characters too.
        // Blank entries pass, having no characters to look at.
        QVERIFY2(!text.contains(u'\r') && !text.contains(u'\n'), qPrintable(text));
        // The range 0x20 to 0x7e is printable ASCII, so tabs and other control characters are
        // refused along with everything beyond ASCII.
        for (QChar c : text)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(text));
    }
}

// Entry 61: <a href="mailto:ADDRESS">ADDRESS</a>, with one placeholder address in both places.
void TestReferenceLists::mailLinkUsesOneAddressTwice()
{
    const QString text = htmlTags().at(60);
    const QString head = QStringLiteral("<a href=\"mailto:");
    // Both ends are checked before the text is cut by their lengths, so the next step removes only
    // what is known to be there.
    QVERIFY2(text.startsWith(head) && text.endsWith(QStringLiteral("</a>")), qPrintable(text));
    // The 4 is the length of "</a>". With an address of n characters, the middle is n + 2 + n
    // long: the address, the two characters that close the start tag, and the address again.
    const QString inner = text.mid(head.size(), text.size() - head.size() - 4);
    const QStringList halves = inner.split(QStringLiteral("\">"));
    QCOMPARE(halves.size(), 2);
    // Without this, two equal halves with no address in them, even empty ones, would pass.
    QVERIFY(halves.at(0).contains(u'@'));
    QCOMPARE(halves.at(1), halves.at(0));
}

// No application object is made; the tests only read strings and need no event loop.
QTEST_APPLESS_MAIN(TestReferenceLists)
#include "test_reference_lists.moc"
