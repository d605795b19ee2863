// The preview's map without a web view: the source's elements as the map takes them from the
// markup walk, their signatures, and the alignment with a rendered list made by hand.
#include "preview/PageMap.h"

#include <QTest>

using preview::PageMap;
using preview::SourceElement;

// Builds maps from small pages and hand-written lists of rendered elements, so the wanted answers
// can be counted by hand and no web engine is needed. The first tests check what the map rests on:
// the elements found in the source and the signatures of their tags. The later ones check the
// alignment of the two lists and the lookups both ways, from a byte offset to a rendered index and
// from that index back to a source offset. In both directions -1 stands for no counterpart.
class TestPageMap : public QObject {
    Q_OBJECT

private slots:
    void sourceElements_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected"); // name|parent's name|bytes from '<' to its end
        // An li ends where the next li or the list's end tag begins, and the p ends at the div.
        // The div therefore has no parent, although no p end tag was written.
        QTest::newRow("implied ends") << QByteArray("<ul><li>a<li>b</ul><p>c<div>d</div>")
                                      << QStringList{"ul|-|<ul><li>a<li>b</ul>", "li|ul|<li>a", "li|ul|<li>b",
                                                     "p|-|<p>c", "div|-|<div>d</div>"};
        QTest::newRow("image is img") << QByteArray("<p><IMAGE src=x>a</p>")
                                      << QStringList{"p|-|<p><IMAGE src=x>a</p>", "img|p|<IMAGE src=x>"};
        // The unfinished b is no element, yet its bytes still count towards the p, which runs to
        // the end of the text.
        QTest::newRow("a tag the page ends in is dropped")
            << QByteArray("<p>a<b class=\"x") << QStringList{"p|-|<p>a<b class=\"x"};
        // Script and style are elements themselves; only the tags inside them are passed over.
        // Comments and server blocks leave nothing at all.
        QTest::newRow("regions hold no elements")
            << QByteArray("<!-- <i> --><% <i> %><script><i></script><style><i></style>")
            << QStringList{"script|-|<script><i></script>", "style|-|<style><i></style>"};
    }

    void sourceElements()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        const QList<SourceElement> source = preview::sourceElements(text);
        QStringList actual;
        for (const SourceElement &e : source) {
            QVERIFY(e.tagEnd > e.start && e.end >= e.tagEnd);
            // The parent is an index into the same list, negative at the top level.
            actual << QString::fromUtf8(e.name + '|' + (e.parent < 0 ? QByteArray("-") : source[e.parent].name) + '|' +
                                        text.mid(e.start, e.end - e.start));
        }
        QCOMPARE(actual, expected);
    }

    // Tags the page's scripts see as the same attributes have the same signature.
    void signature_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("same");
        QTest::newRow("quotes") << QByteArray("<a title=\"x y\" href=z>") << QByteArray("<a href='z' title='x y'>");
        // Of a repeated attribute the first value counts, so title=y is ignored.
        QTest::newRow("case and duplicates") << QByteArray("<a TITLE=x title=y>") << QByteArray("<a title=x>");
        QTest::newRow("references") << QByteArray("<a title=\"a&amp;b&#65;\">") << QByteArray("<a title=\"a&bA\">");
        QTest::newRow("lines") << QByteArray("<a\r\n  title\r\n=\r\n\"x\">") << QByteArray("<a title=x>");
        QTest::newRow("boolean") << QByteArray("<input checked>") << QByteArray("<input checked=\"\">");
        QTest::newRow("asp in attribute position")
            << QByteArray("<input <%= attrs %> name=a>") << QByteArray("<input name=a>");
    }

    void signature()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, same);
        const QList<SourceElement> a = preview::sourceElements(tag);
        const QList<SourceElement> b = preview::sourceElements(same);
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        QCOMPARE(a[0].signature, b[0].signature);
        // Without this, a signature that came out equal for every tag would pass all the rows
        // above.
        QVERIFY(a[0].signature != preview::sourceElements("<a>")[0].signature);
    }

    void renderedAndBack()
    {
        const QByteArray text = "<html><body><div><p>a</p><table><tr><td>x</table></div></body></html>";
        // The parser adds head and tbody.
        const PageMap map(text, {"html", "head", "body", "div", "p", "table", "tbody", "tr", "td"});
        // Rendered indexes count from html as 0, including the two added elements: the p is 4, the
        // td 8. An offset gives the innermost element around it, and one inside a start or end tag
        // gives that tag's element.
        QCOMPARE(map.renderedAt(text.indexOf("a</p>")), 4);
        QCOMPARE(map.renderedAt(text.indexOf("x</table>")), 8);
        QCOMPARE(map.renderedAt(text.indexOf("<table>") + 2), 5);
        QCOMPARE(map.renderedAt(text.indexOf("</div>") + 3), 3);
        QCOMPARE(map.renderedAt(text.indexOf("</body>")), -1); // the page as a whole is none
        QCOMPARE(map.sourceOf(7), text.indexOf("<tr>"));
        // Index 6 is the added tbody, which has no tag in the source; 9 is one past the end of the
        // list.
        QCOMPARE(map.sourceOf(6), -1);
        QCOMPARE(map.sourceOf(9), -1);
    }

    // Of two items of the same name, the one whose attributes the rendered element has.
    void alignBySignature()
    {
        const QList<SourceElement> source = preview::sourceElements("<ul><li class=a>1<li class=b>2</ul>");
        // The result has one entry for each source element. The only rendered li carries the
        // signature of the second source li, so the first gets -1 where a match by name alone
        // could have taken it.
        const QList<int> rendered =
            preview::alignElements(source, {"ul", "li:" + QByteArray::number(source[2].signature)});
        QCOMPARE(rendered, (QList<int>{0, -1, 1}));
    }

    void deepNesting()
    {
        // Each div stays open, so the last span lies inside 16000 of them, a depth that would
        // strain a walk recursing once per level.
        const QByteArray text = QByteArray("<div><span>x</span>").repeated(16000);
        QList<QByteArray> rendered;
        for (int k = 0; k < 16000; ++k)
            rendered << "div"
                     << "span";
        const PageMap map(text, rendered);
        QCOMPARE(map.source().size(), 32000);
        // Divs have the even indexes and spans the odd ones, so the last span, 31999, has div
        // 31998 as its parent.
        QCOMPARE(map.source().back().parent, 31998);
        QCOMPARE(map.renderedAt(text.size() - 8), 31999); // the last x
        // One repetition is 19 bytes, so the last div starts 19 bytes before the end; the x and
        // its end tag are the final 8.
        QCOMPARE(map.sourceOf(31998), text.size() - 19);
    }
};

QTEST_APPLESS_MAIN(TestPageMap)
#include "test_page_map.moc"
