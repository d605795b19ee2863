// What completion offers where the caret is: the kind of place, where the typed word starts, the
// names offered (and those that must not be), the element a typed "</" ends, and the end tag a
// typed '>' calls for. Every case is asked of the walk of the whole text and of a walk that ends
// at the caret (the window the editor walks on a large page): both must answer alike.
#include "markup/Completion.h"

#include <QTest>

using markup::CompletionKind;

namespace {

// The text with its '|' taken out, and where it was.
std::pair<QByteArray, qsizetype> marked(QByteArray text)
{
    // Each text needs its mark: without one the caret would be -1, which is no place in a page, so
    // endTag() adds a '|' where its table leaves it out. Just the first '|' counts. "<p><di|"
    // comes back as "<p><di" with the caret at 6.
    const qsizetype at = text.indexOf('|');
    text.remove(at, 1);
    return {text, at};
}

// The two walks a question is asked of: of the whole text, and of the text up to the caret.
struct Walks {
    markup::Markup whole;
    // This walk starts at byte 0 like the whole one, so an offset means the same place in both.
    // first() needs a caret from 0 to the text's size, which marked() gives for a text that holds
    // its '|'.
    markup::Markup window;
    Walks(const QByteArray &text, qsizetype caret) : whole(text), window(QByteArrayView(text).first(caret)) {}
};

// Names are compared byte for byte, so "DIV" and "div" differ here. *deprecated is written just
// when the name is found; on a miss the caller's value stays as it was, so the result has to be
// checked before the flag is read.
bool offers(const markup::Completion &c, const QByteArray &name, bool *deprecated = nullptr)
{
    for (const vocabulary::Entry &e : c.candidates)
        if (e.name == name) {
            if (deprecated)
                *deprecated = e.deprecated;
            return true;
        }
    return false;
}

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void places_data();
    void places();
    void askedInsideRegions();
    void deprecatedKeptAndMarked();
    void cssDocument();
    void endTag_data();
    void endTag();
    void closing_data();
    void closing();
    void longStyleSheet();
};

void TestCompletion::places_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("prefix"); // from the word's start to the caret
    // Both lists are samples, names that must be there and names that must not, and not the full
    // answer.
    QTest::addColumn<QByteArrayList>("offered");
    QTest::addColumn<QByteArrayList>("notOffered");
    QTest::addColumn<QByteArray>("first"); // the first name offered, when it matters

    // The defaults let a row that expects no names stop after the prefix. An empty first leaves
    // the order unchecked.
    auto row = [](const char *name, const char *text, CompletionKind kind, const char *prefix,
                  QByteArrayList offered = {}, QByteArrayList notOffered = {}, const char *first = "") {
        QTest::newRow(name) << QByteArray(text) << int(kind) << QByteArray(prefix) << offered << notOffered
                            << QByteArray(first);
    };
    using K = CompletionKind;
    // The caret is at 6 and the word starts at 4, just after the '<', so mid(4, 2) gives the
    // prefix "di".
    row("element", "<p><di|", K::ElementName, "di", {"div", "dialog"}, {"href"});
    row("element, nothing typed", "text <|", K::ElementName, "", {"a", "table"});
    // The p is already ended and is still expected among the names; div has to come first because
    // it is open.
    row("end tag: innermost open first", "<div><p>x</p></|", K::EndTagName, "", {"div", "p"}, {}, "div");
    row("end tag: case as written", "<body><DIV>x</|", K::EndTagName, "", {"DIV", "body"}, {"div"}, "DIV");
    row("end tag, name begun", "<ul><li>x</l|", K::EndTagName, "l", {"li", "ul"}, {}, "li");
    // The list is not narrowed by the typed word: "alt" and "class" are expected although "sr"
    // begins neither. The prefix tests where the word starts.
    row("attribute name", "<img sr|", K::AttributeName, "sr", {"src", "alt", "class"}, {"href", "method"});
    row("attribute after a value", "<a href=\"x\" |", K::AttributeName, "", {"target", "id"});
    row("attribute after an unquoted value", "<a href=x t|", K::AttributeName, "t", {"target", "title"});
    // The "%>" inside the quotes must not be taken for the tag's end, or the caret would be in
    // text.
    row("attribute after a <% %> value", "<a href=\"<%=u%>\" t|", K::AttributeName, "t", {"target"});
    row("value of type", "<input type=\"|", K::AttributeValue, "", {"checkbox", "text", "submit"}, {"post"});
    row("value of method, single quotes", "<form method='|", K::AttributeValue, "", {"get", "post"}, {"text"});
    row("value begun", "<a target=\"_b|", K::AttributeValue, "_b", {"_blank"});
    // A value may hold several words, so the word starts after the last space and not after the
    // quote.
    row("value, second word", "<link rel=\"stylesheet ic|", K::AttributeValue, "ic", {"icon"});
    row("value after =", "<form method=|", K::AttributeValue, "", {"post"});
    row("a '>' in a value is no tag's end", "<a title=\"x>y\" hr|", K::AttributeName, "hr", {"href"});
    row("free value: nothing offered", "<a href=\"|", K::AttributeValue, "", {}, {"get", "post"});
    // The word includes its '&', and the names offered carry both the '&' and the ';'.
    row("reference", "a &nb|", K::CharacterReference, "&nb", {"&nbsp;", "&copy;"});
    row("reference in a value", "<a title=\"x &am|", K::CharacterReference, "&am", {"&amp;"});
    row("style property", "<style>p{col|", K::CssProperty, "col", {"color", "display"}, {"block"});
    row("style property after ;", "<style>\r\np { color: red; m|", K::CssProperty, "m", {"margin"});
    row("style value", "<style>p{display:|", K::CssValue, "", {"block", "none", "inherit"}, {"color"});
    row("style value begun, second word", "<style>p{border: 1px so|", K::CssValue, "so", {"solid"});
    row("style attribute value", "<p style=\"color:|", K::CssValue, "", {"red", "inherit"}, {"block"});
    row("style attribute property", "<p style=\"color: red; fo|", K::CssProperty, "fo", {"font-size"});
    // This ':' stands outside braces, so it belongs to a selector and does not begin a value.
    row("selector: nothing", "<style>p a:ho|", K::None, "");
    row("CSS comment: nothing", "<style>p{ /* col|", K::None, "");
    row("after a style element", "<style>p{}</style><|", K::ElementName, "", {"div"});
    row("comment", "<!-- | -->", K::None, "");
    row("comment holding a tag", "<!-- <di|", K::None, "");
    row("after a comment", "<!-- x --><di|", K::ElementName, "di", {"div"});
    row("server block", "<% | %>", K::None, "");
    row("server block holding a tag", "<% Response.Write \"<di|", K::None, "");
    row("script", "<script>|</script>", K::None, "");
    row("script, typed '<'", "<script type=\"text/javascript\">if (a <|", K::None, "");
    row("script's own attributes", "<script ty|", K::AttributeName, "ty", {"type", "src"});
    row("text", "plain tex|", K::None, "");
    row("after a tag's end", "<p class=\"a\">x|", K::None, "");
    row("self-closing slash", "<br /|", K::None, "");
    row("doctype", "<!DOC|", K::None, "");
    // Found on real pages.
    row("attribute begun in an existing tag", "<img src=\"a.png\" al|>", K::AttributeName, "al", {"alt"});
    // The whole walk reads the name "alt" and the window's walk stops at "al", yet in both the
    // word must run from its start to the caret.
    row("attribute name, its rest after the caret", "<img src=\"a.png\" al|t=\"x\">", K::AttributeName, "al", {"alt"});
    row("value in an existing tag", "<input type=\"ch|\">", K::AttributeValue, "ch", {"checkbox"});
    row("style sheet line without <style>", "<style>\r\nbody {\r\n  backgr|\r\n}\r\n</style>", K::CssProperty, "backgr",
        {"background-color"});
    row("style sheet value without <style>", "<style>\r\nbody {\r\n  color: r|;\r\n}\r\n</style>", K::CssValue, "r",
        {"red"});
    // The second div's start tag ends the p and its end tag ends itself, so the outer div is the
    // innermost element left open. Looking for the last start tag without a written end tag would
    // put p first.
    row("end tag: the element the walk has open", "<div><p>x<span>y</span><div>z</div></|", K::EndTagName, "",
        {"div", "p"}, {}, "div");
    // Without a doctype a table can stand inside a p, so the p is still open after "</table>".
    row("end tag: a table does not end a p", "<div><p>a<table><tr><td>x</td></tr></table></|", K::EndTagName, "", {},
        {}, "p");
    row("end tag before what is no name", "<div>x</|\r\n", K::EndTagName, "", {}, {}, "div");
    row("textarea holds no tags", "<textarea><di|</textarea>", K::None, "");
    row("noscript holds no tags", "<noscript><di|</noscript>", K::None, "");
}

void TestCompletion::places()
{
    QFETCH(QByteArray, text);
    QFETCH(int, kind);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArrayList, offered);
    QFETCH(QByteArrayList, notOffered);
    QFETCH(QByteArray, first);
    const auto [page, caret] = marked(text);
    const Walks walks(page, caret);
    for (const markup::Markup *walk : {&walks.whole, &walks.window}) {
        const markup::Completion c = markup::findCompletion(*walk, page, caret);
        QCOMPARE(int(c.kind), kind);
        // Where nothing is completed, the word and the candidates are not looked at.
        if (c.kind == CompletionKind::None)
            continue;
        // mid() clips a range that leaves the text instead of failing, so the bounds are checked
        // on their own first.
        QVERIFY(c.wordStart >= 0 && c.wordStart <= caret);
        QCOMPARE(page.mid(c.wordStart, caret - c.wordStart), prefix);
        for (const QByteArray &name : offered)
            QVERIFY2(offers(c, name), name.constData());
        for (const QByteArray &name : notOffered)
            QVERIFY2(!offers(c, name), name.constData());
        // value(0) gives a default entry for an empty list, so an empty answer fails the
        // comparison instead of reading past the end.
        if (!first.isEmpty())
            QCOMPARE(c.candidates.value(0).name, first);
    }
}

void TestCompletion::askedInsideRegions()
{
    // Asked for, the list comes inside a comment, a server block or a script too, their contents
    // read as markup of their own.
    markup::CompletionOptions asked;
    asked.asked = true;
    // In the first text the whole walk sees the comment closed while the window's walk sees it
    // unended.
    for (const QByteArray &text : {QByteArray("<!-- <di| -->"), QByteArray("<!-- <b>x</b> <di|"),
                                   QByteArray("<% x = \"<di|"), QByteArray("<script>document.write('<di|")}) {
        const auto [page, caret] = marked(text);
        const Walks walks(page, caret);
        for (const markup::Markup *walk : {&walks.whole, &walks.window}) {
            // The same place must answer None without the option, which shows that the option
            // brings the list and not the text.
            QCOMPARE(markup::findCompletion(*walk, page, caret).kind, CompletionKind::None);
            const markup::Completion c = markup::findCompletion(*walk, page, caret, asked);
            QCOMPARE(c.kind, CompletionKind::ElementName);
            QCOMPARE(page.mid(c.wordStart, caret - c.wordStart), "di");
        }
    }
}

void TestCompletion::deprecatedKeptAndMarked()
{
    const auto [page, caret] = marked("<body bgc|");
    // The walk is a temporary that is gone after this statement, while c is read further down, so
    // a Completion must not lean on the walk it came from.
    const markup::Completion c = markup::findCompletion(markup::Markup(page), page, caret);
    QCOMPARE(c.kind, CompletionKind::AttributeName);
    QCOMPARE(c.element, "body");
    // Starting from false, a true can come just from the entry found. The second call then has to
    // overwrite it with false.
    bool deprecated = false;
    QVERIFY(offers(c, "bgcolor", &deprecated));
    QVERIFY(deprecated);
    QVERIFY(offers(c, "class", &deprecated));
    QVERIFY(!deprecated);
}

void TestCompletion::cssDocument()
{
    markup::CompletionOptions css;
    // A style sheet has no page around it, so the walks passed below are empty and this option
    // says how the text is read.
    css.cssDocument = true;
    // The first rule is closed and the caret is two braces deep: the block of @media holds rules,
    // and the braces inside it hold declarations.
    const auto [sheet, caret] = marked("body { margin: 0 }\r\n@media print {\r\n  p { displ|");
    markup::Completion c = markup::findCompletion({}, sheet, caret, css);
    QCOMPARE(c.kind, CompletionKind::CssProperty);
    QCOMPARE(sheet.mid(c.wordStart, caret - c.wordStart), "displ");
    const auto [value, at] = marked("a { text-align: |");
    c = markup::findCompletion({}, value, at, css);
    QCOMPARE(c.kind, CompletionKind::CssValue);
    // In CSS the attribute field carries the property whose value is being typed.
    QCOMPARE(c.attribute, "text-align");
    QVERIFY(offers(c, "center"));
    // After the '}' the text is back among selectors, so "a:hov" is no property with a value.
    const auto [selector, end] = marked("a { color: red }\r\na:hov|");
    QCOMPARE(markup::findCompletion({}, selector, end, css).kind, CompletionKind::None);
}

void TestCompletion::endTag_data()
{
    QTest::addColumn<QByteArray>("text"); // the '/' is typed after its last '<', or at '|'
    QTest::addColumn<QByteArray>("open");
    // The caret is just after the last '<', and the '/' is not in the text yet.
    QTest::newRow("nested") << QByteArray("<div><p>x</p><") << QByteArray("div");
    QTest::newRow("innermost") << QByteArray("<ul><li>x<") << QByteArray("li");
    QTest::newRow("all ended") << QByteArray("<p>x</p><") << QByteArray();
    QTest::newRow("void") << QByteArray("<td><br><img src=x><") << QByteArray("td");
    QTest::newRow("li ended by the next li") << QByteArray("<ul><li>a<li>b</li><") << QByteArray("ul");
    // The div's start tag has ended the p, so the answer passes over it.
    QTest::newRow("p ended by a block") << QByteArray("<td><p>a<div>b</div><") << QByteArray("td");
    QTest::newRow("nested list") << QByteArray("<li>a<ul><li>b</li></ul><") << QByteArray("li");
    // "</div>" ends the span inside it as well, though no "</span>" was written.
    QTest::newRow("unended inside an ended") << QByteArray("<b><div><span>x</div><") << QByteArray("b");
    QTest::newRow("case as written") << QByteArray("<TABLE><TR><") << QByteArray("TR");
    QTest::newRow("comment skipped") << QByteArray("<em><!-- <div> --></em><i><") << QByteArray("i");
    QTest::newRow("end tag in a comment") << QByteArray("<em><!-- </em> --><") << QByteArray("em");
    QTest::newRow("server block skipped") << QByteArray("<b><% if a<b then %><") << QByteArray("b");
    QTest::newRow("script skipped") << QByteArray("<dd><script>if (a<b) s='<p>';</script><") << QByteArray("dd");
    QTest::newRow("'>' in a value") << QByteArray("<a title=\"1>0\"><") << QByteArray("a");
    // In the walk a body runs to the end of the page, even past its end tag. Being open is
    // therefore not enough: an element whose end tag is already written must not be given another.
    QTest::newRow("body's end tag written") << QByteArray("<body><p>x</p></body><") << QByteArray();
    QTest::newRow("in a comment") << QByteArray("<b><!-- <") << QByteArray();
    QTest::newRow("in a server block") << QByteArray("<b><% x = \"<") << QByteArray();
    // Script text gives no answer, unlike the style, textarea, noscript and iframe rows below,
    // which name the element that holds the text.
    QTest::newRow("in a script") << QByteArray("<b><script>if (a <") << QByteArray();
    QTest::newRow("in a start tag's value") << QByteArray("<div><span title=\"a<") << QByteArray();
    // In this row the two walks cover different text: the whole walk goes on into "</ul>" and the
    // window's walk stops at the '<'.
    QTest::newRow("text after the caret") << QByteArray("<ul><li>x<|\r\n</ul>") << QByteArray("li");
    // Found on real pages.
    QTest::newRow("the element the walk has open")
        << QByteArray("<div><p>x<span>y</span><div>z</div><") << QByteArray("div");
    QTest::newRow("noscript's text") << QByteArray("<p><noscript><i><") << QByteArray("noscript");
    QTest::newRow("iframe's text") << QByteArray("<p><iframe><b><") << QByteArray("iframe");
    QTest::newRow("textarea's text") << QByteArray("<textarea>a<b><") << QByteArray("textarea");
    QTest::newRow("style's text") << QByteArray("<style>p { }\r\n<") << QByteArray("style");
}

void TestCompletion::endTag()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, open);
    // With the mark added at the end, the caret equals the text's size, such as 14 for
    // "<div><p>x</p><".
    if (!text.contains('|'))
        text += '|';
    const auto [page, caret] = marked(text);
    const Walks walks(page, caret);
    QCOMPARE(markup::endTagFor(walks.whole, page, caret), open);
    QCOMPARE(markup::endTagFor(walks.window, page, caret), open);
}

void TestCompletion::closing_data()
{
    QTest::addColumn<QByteArray>("text"); // '|': where the '>' is typed
    QTest::addColumn<QByteArray>("closing");
    // The '>' is not in the text when the question is asked: the caret is at 4, the end of "<div".
    QTest::newRow("div") << QByteArray("<div|") << QByteArray("div");
    QTest::newRow("with attributes") << QByteArray("<a href=\"x\" target=_blank|") << QByteArray("a");
    QTest::newRow("case kept") << QByteArray("<DIV|") << QByteArray("DIV");
    QTest::newRow("void") << QByteArray("<br|") << QByteArray();
    QTest::newRow("void, upper case") << QByteArray("<IMG src=x|") << QByteArray();
    QTest::newRow("self-closing") << QByteArray("<img src=x /|") << QByteArray();
    QTest::newRow("in a quoted value") << QByteArray("<a title=\"a|") << QByteArray();
    QTest::newRow("end tag") << QByteArray("<p>x</p|") << QByteArray();
    QTest::newRow("comment") << QByteArray("<!-- <div| -->") << QByteArray();
    QTest::newRow("server block") << QByteArray("<% s = \"<div|\" %>") << QByteArray();
    QTest::newRow("script") << QByteArray("<script>x = '<div|';</script>") << QByteArray();
    QTest::newRow("style") << QByteArray("<style><p|</style>") << QByteArray();
    QTest::newRow("script's own tag") << QByteArray("<script type=\"text/javascript\"|") << QByteArray("script");
    // The window's walk stops before "</div>", so closingTagAt has to look past the caret in the
    // page itself for both walks to answer alike.
    QTest::newRow("end tag follows") << QByteArray("<div|</div>") << QByteArray();
    QTest::newRow("end tag follows after space") << QByteArray("<div class=a|\r\n  </DIV >") << QByteArray();
    // The whole name has to match: "divx" begins with "div" but is another element's name.
    QTest::newRow("another end tag follows") << QByteArray("<div|</divx>") << QByteArray("div");
    QTest::newRow("after a server block") << QByteArray("<% x %><span|") << QByteArray("span");
    // A '>' typed here is inside the server block and does not end the div's tag.
    QTest::newRow("in a tag's <% %>") << QByteArray("<div <% if x |") << QByteArray();
    // Found on real pages.
    QTest::newRow("textarea's text") << QByteArray("<textarea>ab<b|c</textarea>") << QByteArray();
    QTest::newRow("title's text") << QByteArray("<title>x<b|</title>") << QByteArray();
    QTest::newRow("noscript's text") << QByteArray("<noscript><b|") << QByteArray();
}

void TestCompletion::closing()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, closing);
    const auto [page, caret] = marked(text);
    const Walks walks(page, caret);
    QCOMPARE(markup::closingTagAt(walks.whole, page, caret), closing);
    QCOMPARE(markup::closingTagAt(walks.window, page, caret), closing);
}

void TestCompletion::longStyleSheet()
{
    // A style element's contents are CSS however far back its start tag is.
    QByteArray rules;
    // One rule is 39 bytes, so the loop stops after 526 of them, at 20514 bytes, and the start tag
    // is more than 20 KB behind the caret.
    while (rules.size() < 20 * 1024)
        rules += "p.note { margin: 0 4px; color: #333 }\r\n";
    const auto [page, caret] = marked("<style>\r\n" + rules + "td {\r\n  font-we|\r\n}\r\n</style>");
    const Walks walks(page, caret);
    for (const markup::Markup *walk : {&walks.whole, &walks.window}) {
        const markup::Completion c = markup::findCompletion(*walk, page, caret);
        QCOMPARE(c.kind, CompletionKind::CssProperty);
        QCOMPARE(page.mid(c.wordStart, caret - c.wordStart), "font-we");
    }
}

// No application object is made, so these tests must not need an event loop.
QTEST_APPLESS_MAIN(TestCompletion)
#include "test_completion.moc"
