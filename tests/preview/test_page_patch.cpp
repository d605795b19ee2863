// Which change of the text becomes which patch of the page, and which is left to a reload; and the
// map carried along a patch. (That a patch leaves the page as a load would is test_live_patch's.)
#include "markup/Markup.h"
#include "preview/PagePatch.h"

#include <QtTest>

using preview::PageMap;
using preview::PagePatch;
using Kind = PagePatch::Kind;

namespace {

// The map of a page whose parser made exactly the source's elements.
PageMap mapOf(const QByteArray &text)
{
    QList<QByteArray> rendered;
    // Using the source's own names as the rendered list gives each element a counterpart in order.
    // Elements a real parser would add, such as head or tbody, are absent here.
    for (const preview::SourceElement &e : preview::sourceElements(text))
        rendered << e.name;
    return PageMap(text, rendered);
}

} // namespace

// Plans patches from pairs of texts, before and after, without a page to apply them to. One test
// checks which kind is chosen for a change, the other that the map handed out with a plan equals
// one built afresh from the new text.
class TestPagePatch : public QObject {
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("kind");
        const QByteArray page = "<html><body><p id=\"p\">文字</p><!-- c -->\r\n<div class=x>a<b>b</b>c</div>"
                                "<style>p { color: red }</style><textarea>t</textarea></body></html>";
        // Replaces every occurrence in a copy of the page, so the text searched for must occur
        // just once or the row would test several changes together.
        auto edit = [&](const char *from, const char *to) {
            QByteArray after = page;
            return after.replace(QByteArray(from), QByteArray(to));
        };
        QTest::newRow("same") << page << page << int(Kind::Same);
        QTest::newRow("text typed") << page << edit("文字", "文字更") << int(Kind::Text);
        QTest::newRow("text typed at a run's start") << page << edit("文字", "更文字") << int(Kind::Text);
        QTest::newRow("text deleted") << page << edit("文字", "文") << int(Kind::Text);
        QTest::newRow("text after a child") << page << edit("</b>c", "</b>cc") << int(Kind::Text);
        QTest::newRow("text after a comment") << page << edit("-->\r\n", "--> x\r\n") << int(Kind::Text);
        // The p is empty beforehand, so there is no text yet to alter, and the change still counts
        // as one of text.
        QTest::newRow("an empty run filled") << edit("文字", "") << page << int(Kind::Text);
        QTest::newRow("attribute value") << page << edit("id=\"p\"", "id=\"pq\"") << int(Kind::Tag);
        QTest::newRow("attribute added") << page << edit("class=x", "class=x title=t") << int(Kind::Tag);
        // Differs from the row above only in that the added attribute is an event handler, which
        // is enough to require a reload.
        QTest::newRow("handler added") << page << edit("class=x", "class=x onclick=f()") << int(Kind::Reload);
        QTest::newRow("style sheet") << page << edit("red", "blue") << int(Kind::Style);
        QTest::newRow("textarea") << page << edit(">t<", ">tt<") << int(Kind::Text);
        // Once elements come or go, the contents of the surrounding element are replaced rather
        // than a single text or tag.
        QTest::newRow("tag pasted") << page << edit("a<b>", "a<i>i</i><b>") << int(Kind::Content);
        QTest::newRow("tag renamed") << page << edit("<b>b</b>", "<i>b</i>") << int(Kind::Content);
        QTest::newRow("comment") << page << edit("<!-- c", "<!-- cc") << int(Kind::Reload);
        QTest::newRow("head") << QByteArray("<html><head><title>t</title></head><body>x</body></html>")
                              << QByteArray("<html><head><title>tt</title></head><body>x</body></html>")
                              << int(Kind::Reload);
        QTest::newRow("script") << QByteArray("<body><div>a<script>var a;</script></div></body>")
                                << QByteArray("<body><div>a<script>var ab;</script></div></body>") << int(Kind::Reload);
        // The same kind of edit as the pasted tag above, but the div whose contents change also
        // holds a script, and that turns it into a reload.
        QTest::newRow("tag beside a script")
            << QByteArray("<body><div>a<script>var a;</script></div></body>")
            << QByteArray("<body><div>a<b>b</b><script>var a;</script></div></body>") << int(Kind::Reload);
        QTest::newRow("server block") << QByteArray("<body><p>a<%= x %></p></body>")
                                      << QByteArray("<body><p>a<%= xy %></p></body>") << int(Kind::Reload);
        // HTML parsers move text found directly in a table to a place before it, so the x would
        // not appear where the source has it. The blank there before stays in the table.
        QTest::newRow("text in a table") << QByteArray("<body><table> <tr><td>a</td></tr></table></body>")
                                         << QByteArray("<body><table> x<tr><td>a</td></tr></table></body>")
                                         << int(Kind::Reload);
        // A parser drops a newline directly after the pre tag, so the source's text and the page's
        // text differ here.
        QTest::newRow("a new line after pre") << QByteArray("<body><pre>a</pre></body>")
                                              << QByteArray("<body><pre>\na</pre></body>") << int(Kind::Reload);
        // The div's start tag closes the p, so the change reaches beyond the p: the body gets a
        // new child.
        QTest::newRow("a block ending the paragraph")
            << QByteArray("<body><p>ab</p></body>") << QByteArray("<body><p>a<div>b</div></body>")
            << int(Kind::Content);
        QTest::newRow("a tag before an end tag") << page << edit("文字</p>", "文字<i>x</i>y</p>") << int(Kind::Content);
        // The div has already closed the p, so the end tag matches nothing open and the parser
        // makes an empty p for it, one that has no start tag in the source.
        QTest::newRow("a stray end tag") << QByteArray("<body><p>ab</p></body>")
                                         << QByteArray("<body><p>a<div>b</p></body>") << int(Kind::Reload);
        const QByteArray scripted =
            "<html><body><p id=\"p\">文字</p><form><input id=\"f\" value=\"初值\"></form>\r\n"
            "<script>window.runs = (window.runs || 0) + 1;</script>\r\n<p id=\"last\">尾</p></body></html>";
        // Here the script is a sibling of the p and outside the changed text, so its presence in
        // the page does not prevent a patch.
        QTest::newRow("text beside a script")
            << scripted << QByteArray(scripted).replace("文字", "文字更") << int(Kind::Text);
        // The b is still open when the second p begins, and the parser opens it again inside that
        // p. The page then has a b the source never wrote there.
        QTest::newRow("unclosed formatting") << QByteArray("<body><p><b>x<p>y</p></body>")
                                             << QByteArray("<body><p><b>x<p>y<i>z</i></p></body>") << int(Kind::Reload);
        QTest::newRow("stray byte") << page << edit("文字", "文字\xF4\x8F\xB8\x80") << int(Kind::Reload);
    }

    void kinds()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, kind);
        const PageMap map = mapOf(before);
        const markup::Markup walked(after);
        // The plan needs the old text only through its map; the new text comes with its own markup
        // walk.
        const PagePatch patch = preview::planPatch(map, after, walked);
        QCOMPARE(int(patch.kind), kind);
    }

    // Carried along a patch, the map is the map of the new text.
    void mapFollows()
    {
        const QByteArray before = "<body><p>一</p><div>a<b>b</b></div><p id=x>二</p></body>";
        // The three edits lengthen a text, add an element and remove one. All lie before the last
        // p, so its offset shifts each time, and its index too in the latter two: from 4 to 5 with
        // the added i, to 3 without the b.
        for (const QByteArray &after : {QByteArray("<body><p>一更多</p><div>a<b>b</b></div><p id=x>二</p></body>"),
                                        QByteArray("<body><p>一</p><div>a<i>i</i><b>b</b></div><p id=x>二</p></body>"),
                                        QByteArray("<body><p>一</p><div></div><p id=x>二</p></body>")}) {
            // (As the preview plans it: the map the page will have comes with the plan.)
            const auto planned = preview::planPatch(std::make_shared<const PageMap>(mapOf(before)), after);
            QVERIFY(planned.patch.kind == Kind::Text || planned.patch.kind == Kind::Content);
            QVERIFY(planned.next);
            // The map of the page as it is now must keep the old text while the next one describes
            // the new.
            QCOMPARE(planned.shown->text(), before);
            const PageMap &followed = *planned.next;
            const PageMap fresh = mapOf(after);
            QCOMPARE(followed.text(), after);
            QCOMPARE(followed.rendered(), fresh.rendered());
            // The sizes are compared first because the loop indexes both lists by the fresh map's
            // length.
            QCOMPARE(followed.source().size(), fresh.source().size());
            for (qsizetype i = 0; i < fresh.source().size(); ++i) {
                QCOMPARE(followed.source()[i].start, fresh.source()[i].start);
                QCOMPARE(followed.source()[i].end, fresh.source()[i].end);
            }
            // In the first edit the two added characters take three bytes each in UTF-8, so this
            // offset moves from 44 to 50.
            const qsizetype last = after.indexOf("二");
            QCOMPARE(followed.renderedAt(last), fresh.renderedAt(last));
            // Going from the offset to the rendered element and back must reach the start of the p
            // around it. This also rules out that both maps merely agreed on -1 in the line
            // before.
            QCOMPARE(followed.sourceOf(followed.renderedAt(last)), after.indexOf("<p id=x>"));
        }
    }
};

QTEST_APPLESS_MAIN(TestPagePatch)
#include "test_page_patch.moc"
