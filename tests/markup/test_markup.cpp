// The markup walk over small pages: the element tree with its implied ends, attribute spans,
// regions, partner tags and open elements, and a deep page.
#include "markup/Markup.h"

#include <QTest>

using markup::Kind;
using markup::Markup;
using markup::Span;

namespace {

// A null span and an empty one must stay apart: null gives "(none)", while an empty value gives an
// empty string.
QByteArray bytes(const QByteArray &text, Span span)
{
    return span.isNull() ? QByteArray("(none)") : text.mid(span.start, span.size());
}

// The text with its '^' taken out, and where it was.
std::pair<QByteArray, qsizetype> marked(QByteArray text)
{
    // As the mark is removed, the offset is that of the byte that followed it, or the text's size
    // when the mark came last.
    const qsizetype at = text.indexOf('^');
    text.remove(at, 1);
    return {text, at};
}

// Each element as "name|parent's name|its bytes from '<' to its end".
QStringList tree(const QByteArray &text, const Markup &m)
{
    // Elements come in the order of their start tags, and parent is an index into the same list,
    // negative for an element with no parent. The name is in lower case while the bytes stay as
    // written: "<DIV>x</div>" gives "div|-|<DIV>x</div>".
    QStringList out;
    for (const markup::Element &e : m.elements())
        out << QString::fromUtf8(e.name + '|' + (e.parent < 0 ? QByteArray("-") : m.elements()[e.parent].name) + '|' +
                                 text.mid(e.start, e.end - e.start));
    return out;
}

// A start tag's attributes as they are written: name, then = and the value in its quotes.
QStringList attributes(const QByteArray &text, const Markup &m, int element)
{
    // The attributes of all elements lie in one list; an element owns attributeCount of them from
    // firstAttribute on. The text is put together again from the spans alone, so white space
    // around the '=' is lost on purpose and a wrong offset shows up as a wrong string.
    QStringList out;
    const markup::Element &e = m.elements()[element];
    for (int k = 0; k < e.attributeCount; ++k) {
        const markup::Attribute &a = m.attributes()[e.firstAttribute + k];
        QByteArray s = bytes(text, a.name);
        if (a.equals >= 0) {
            // A message returned in place of the list cannot equal what a row expects, so the
            // comparison in the caller fails and shows the reason.
            if (text[a.equals] != '=')
                return {QStringLiteral("'=' misplaced")};
            const QByteArray quote = a.quote ? QByteArray(1, a.quote) : QByteArray();
            // quotedValue() has to cover exactly one quote on each side of value, or value alone
            // when it is unquoted. For "c=" the value must be empty but not null, as a null one
            // would read "(none)".
            if (bytes(text, a.quotedValue()) != quote + bytes(text, a.value) + quote)
                return {QStringLiteral("quotes misplaced")};
            s += '=' + quote + bytes(text, a.value) + quote;
        } else if (!a.value.isNull() || a.quote) {
            // Without an '=', the value must be null and the quote zero, so that "checked" can be
            // told from "checked=".
            return {QStringLiteral("a value without '='")};
        }
        out << QString::fromUtf8(s);
    }
    return out;
}

// The names are looked up by the number of the kind, so this list must keep the order of Kind's
// enumerators and have a name for each: a kind added in the middle of the enum needs its name at
// the same place here, or the later names shift and the last one is read past the end.
const char *kindName(Kind kind)
{
    static const char *const names[] = {"text",    "tag",     "tag name", "attribute name", "attribute value",
                                        "end tag", "comment", "asp",      "doctype",        "instruction",
                                        "cdata",   "script",  "style",    "raw text"};
    return names[int(kind)];
}

} // namespace

class TestMarkup : public QObject {
    Q_OBJECT

private slots:
    void elements_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nested") << QByteArray("<DIV><b>x</B></div>")
                                << QStringList{"div|-|<DIV><b>x</B></div>", "b|div|<b>x</B>"};
        // The p has no end tag, so it ends where the "<div>" begins and the two are siblings.
        QTest::newRow("paragraph ended by a block")
            << QByteArray("<p>a<div>b</div>") << QStringList{"p|-|<p>a", "div|-|<div>b</div>"};
        QTest::newRow("paragraph ended by its end tag and a paragraph")
            << QByteArray("<p>a<p>b</p>") << QStringList{"p|-|<p>a", "p|-|<p>b</p>"};
        // The button is a wall: a block inside it cannot end a p outside it, so the div becomes a
        // child of the button and the p runs to the end.
        QTest::newRow("paragraph not ended across a wall")
            << QByteArray("<p><button><div>x</div></button>")
            << QStringList{"p|-|<p><button><div>x</div></button>", "button|p|<button><div>x</div></button>",
                           "div|button|<div>x</div>"};
        // A new li ends the li before it in the same list, but the inner ul keeps its li from
        // ending "b". The first "</ul>" ends the inner list with "c", the second the outer list
        // with "b".
        QTest::newRow("list items") << QByteArray("<ul><li>a<li>b<ul><li>c</ul></ul>")
                                    << QStringList{"ul|-|<ul><li>a<li>b<ul><li>c</ul></ul>", "li|ul|<li>a",
                                                   "li|ul|<li>b<ul><li>c</ul>", "ul|li|<ul><li>c</ul>", "li|ul|<li>c"};
        QTest::newRow("definitions") << QByteArray("<dl><dt>a<dd>b<dt>c</dl>")
                                     << QStringList{"dl|-|<dl><dt>a<dd>b<dt>c</dl>", "dt|dl|<dt>a", "dd|dl|<dd>b",
                                                    "dt|dl|<dt>c"};
        // The walk adds no elements that are not written: the parent of tr is the table itself,
        // with no tbody between. A td ends the td before it, a tr ends the row and its last cell,
        // and "</table>" ends whatever is left.
        QTest::newRow("table") << QByteArray("<table><tr><td>a<td>b<tr><th>c</table>x")
                               << QStringList{"table|-|<table><tr><td>a<td>b<tr><th>c</table>",
                                              "tr|table|<tr><td>a<td>b",
                                              "td|tr|<td>a",
                                              "td|tr|<td>b",
                                              "tr|table|<tr><th>c",
                                              "th|tr|<th>c"};
        // The cell stops the search for a b to end, so "</b>" has no effect and the b runs on past
        // the table to the end of the page.
        QTest::newRow("end tag stopped by a cell")
            << QByteArray("<b><table><tr><td></b>x</td></table>")
            << QStringList{"b|-|<b><table><tr><td></b>x</td></table>", "table|b|<table><tr><td></b>x</td></table>",
                           "tr|table|<tr><td></b>x</td>", "td|tr|<td></b>x</td>"};
        // The slash ends nothing in HTML: br and img end with their tags because they are void,
        // while the span stays open and takes in "c" until "</p>" ends it.
        QTest::newRow("void and self-closing") << QByteArray("<p>a<br>b<img src=x/><span/>c</p>")
                                               << QStringList{"p|-|<p>a<br>b<img src=x/><span/>c</p>", "br|p|<br>",
                                                              "img|p|<img src=x/>", "span|p|<span/>c"};
        // Inside svg the slash does end the element, so g is a sibling of rect and not its child.
        QTest::newRow("self-closing in svg")
            << QByteArray("<svg><rect/><g>x</g></svg>y")
            << QStringList{"svg|-|<svg><rect/><g>x</g></svg>", "rect|svg|<rect/>", "g|svg|<g>x</g>"};
        QTest::newRow("headings") << QByteArray("<h1>a<h2>b</h2>") << QStringList{"h1|-|<h1>a", "h2|-|<h2>b</h2>"};
        // An option is ended by the next option and by an optgroup alike; the optgroup then holds
        // the options after it.
        QTest::newRow("options") << QByteArray("<select><option>a<option>b<optgroup><option>c</select>")
                                 << QStringList{"select|-|<select><option>a<option>b<optgroup><option>c</select>",
                                                "option|select|<option>a", "option|select|<option>b",
                                                "optgroup|select|<optgroup><option>c", "option|optgroup|<option>c"};
        QTest::newRow("anchors") << QByteArray("<a href=1>a<a href=2>b</a>")
                                 << QStringList{"a|-|<a href=1>a", "a|-|<a href=2>b</a>"};
        // The "<b" in the script and the "<b>" in the textarea are text. The end tag that closes
        // raw text may differ in case and have a space before its '>'.
        QTest::newRow("raw text holds no elements")
            << QByteArray("<script>if (a<b) x = '<p>';</script><textarea><b></TEXTAREA ><title>a</title>")
            << QStringList{"script|-|<script>if (a<b) x = '<p>';</script>", "textarea|-|<textarea><b></TEXTAREA >",
                           "title|-|<title>a</title>"};
        QTest::newRow("comments, asp, doctype hold no elements")
            << QByteArray("<!DOCTYPE html><?xml x?><!-- <p> --><% if a<b then %><i>x</i><![CDATA[<u>]]>")
            << QStringList{"i|-|<i>x</i>"};
        // "</body>" and "</html>" do not end their elements, so the text "b" after them still
        // belongs to the p.
        QTest::newRow("body and html run to the end")
            << QByteArray("<html><body><p>a</body></html>b")
            << QStringList{"html|-|<html><body><p>a</body></html>b", "body|html|<body><p>a</body></html>b",
                           "p|body|<p>a</body></html>b"};
        QTest::newRow("unmatched end tag") << QByteArray("<i>a</b>c</i>") << QStringList{"i|-|<i>a</b>c</i>"};
        // "</div>" ends the b and the i on the way to its own element, both at the place where the
        // end tag starts.
        QTest::newRow("end tag ends the elements in it")
            << QByteArray("<div><i><b>x</div>y")
            << QStringList{"div|-|<div><i><b>x</div>", "i|div|<i><b>x", "b|i|<b>x"};
        // With no '>' to end it, the tag still makes an element that reaches the end of the page.
        // elements() expects it to be marked unfinished.
        QTest::newRow("page ends in a tag")
            << QByteArray("<p>a<a href=\"x") << QStringList{"p|-|<p>a<a href=\"x", "a|p|<a href=\"x"};
        QTest::newRow("plaintext") << QByteArray("<plaintext><p>x</plaintext>")
                                   << QStringList{"plaintext|-|<plaintext><p>x</plaintext>"};
        // The end tag's search for its element, as the tree builder scopes it.
        QTest::newRow("an li's end tag does not reach across a list")
            << QByteArray("<ul><li>a<ul></li>")
            << QStringList{"ul|-|<ul><li>a<ul></li>", "li|ul|<li>a<ul></li>", "ul|li|<ul></li>"};
        // "</div>" passes through the button and ends both, after which "</button>" finds nothing
        // to end. In the next row the same button does stop a "</p>".
        QTest::newRow("a button limits only the search for a p")
            << QByteArray("<div><button>x</div>y</button>")
            << QStringList{"div|-|<div><button>x</div>", "button|div|<button>x"};
        // The "</p>" finds no p to end inside the button and is dropped: it neither ends the outer
        // p nor makes an empty one.
        QTest::newRow("a p's end tag does not reach across a button")
            << QByteArray("<p><button>x</p>y</button>z")
            << QStringList{"p|-|<p><button>x</p>y</button>z", "button|p|<button>x</p>y</button>"};
        // A table ends an open p in a standards-mode page only.
        QTest::newRow("table in a standards-mode page")
            << QByteArray("<!DOCTYPE html><p>a<table><tr><td>b</table></p>")
            << QStringList{"p|-|<p>a", "table|-|<table><tr><td>b</table>", "tr|table|<tr><td>b", "td|tr|<td>b"};
        // With no doctype the table stays inside the p. The td sits straight in the table, as no
        // tr is made up for it.
        QTest::newRow("table in a page without a doctype")
            << QByteArray("<p>a<table><td>b</table></p>")
            << QStringList{"p|-|<p>a<table><td>b</table></p>", "table|p|<table><td>b</table>", "td|table|<td>b"};
        // The missing system identifier alone decides here: the next row has the same public
        // identifier with one, and there the table ends the p.
        QTest::newRow("table under HTML 4.01 Transitional without a system identifier")
            << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p><table></table></p>")
            << QStringList{"p|-|<p><table></table></p>", "table|p|<table></table>"};
        // The doctype's words are matched whatever their case, and it may run over two lines.
        QTest::newRow("table under HTML 4.01 Transitional with one")
            << QByteArray("<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
                          " \"http://www.w3.org/TR/html4/loose.dtd\"><p><table></table></p>")
            << QStringList{"p|-|<p>", "table|-|<table></table>"};
        QTest::newRow("table under HTML 3.2")
            << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\"><p><table></table></p>")
            << QStringList{"p|-|<p><table></table></p>", "table|p|<table></table>"};
        // A formatting element's end tag over a block ends it alone; the block goes on.
        QTest::newRow("font over center")
            << QByteArray("<font color=red><center>x</font>y</center>")
            << QStringList{"font|-|<font color=red><center>x</font>", "center|-|<center>x</font>y</center>"};
        // "</b>" ends the b, but the center is a block and goes on, now as a child of the div. The
        // i lies between them and ends where the center starts. The u is inside the block, so
        // "</b>" leaves it open until its own end tag.
        QTest::newRow("formatting between, inline inside the block")
            << QByteArray("<div><b><i><center><u>x</b>y</u></center>z</div>")
            << QStringList{"div|-|<div><b><i><center><u>x</b>y</u></center>z</div>", "b|div|<b><i><center><u>x</b>",
                           "i|b|<i>", "center|div|<center><u>x</b>y</u></center>", "u|center|<u>x</b>y</u>"};
        // With no block in between, "</b>" ends the span too, and the later "</span>" has nothing
        // to end.
        QTest::newRow("formatting over inline elements only")
            << QByteArray("<b><span>x</b>y</span>") << QStringList{"b|-|<b><span>x</b>", "span|b|<span>x"};
    }

    void elements()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        const Markup m(text);
        QCOMPARE(tree(text, m), expected);
        for (const markup::Element &e : m.elements()) {
            // These hold for each row: the name is the written one in lower case, an end tag lies
            // within its element, and an element is unfinished exactly when its start tag runs
            // into the end of the text without a '>'.
            QCOMPARE(bytes(text, e.nameSpan).toLower(), e.name);
            QVERIFY(e.endTag.isNull() || e.endTag.end <= e.end);
            QCOMPARE(e.unfinished, e.tagEnd == text.size() && text.back() != '>');
        }
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        // The second quote ends the value "it", and the quote after it begins a new attribute
        // whose name is "'s'", quotes and all.
        QTest::newRow("quote styles") << QByteArray("<a href=\"x.htm\" title='it''s' target=_blank>")
                                      << QStringList{"href=\"x.htm\"", "title='it'", "'s'", "target=_blank"};
        QTest::newRow("boolean and empty") << QByteArray("<input checked disabled value=\"\" x=''>")
                                           << QStringList{"checked", "disabled", "value=\"\"", "x=''"};
        // The '=' and the value may be spaces or a line end away from the name, so equals is
        // stored by itself and cannot be worked out from the end of the name.
        QTest::newRow("upper case, spaces around =")
            << QByteArray("<IMG SRC = \"A.GIF\"\r\n\tALT=\r\n'x'>") << QStringList{"SRC=\"A.GIF\"", "ALT='x'"};
        QTest::newRow("value over lines")
            << QByteArray("<p title=\"one\r\ntwo\">") << QStringList{"title=\"one\r\ntwo\""};
        QTest::newRow("references stay raw")
            << QByteArray("<a href=\"?a=1&amp;b=2\">") << QStringList{"href=\"?a=1&amp;b=2\""};
        // Repeated attributes are all kept, in the order written and in their own case.
        QTest::newRow("duplicates") << QByteArray("<b class=x CLASS=y class>")
                                    << QStringList{"class=x", "CLASS=y", "class"};
        // In an unquoted value the slash belongs to the value, so it is "all/". After a closing
        // quote, as in the next row, the slash is no part of an attribute.
        QTest::newRow("self-closing") << QByteArray("<br clear=all/><x>") << QStringList{"clear=all/"};
        QTest::newRow("self-closing after a quote")
            << QByteArray("<br clear=\"all\"/>") << QStringList{"clear=\"all\""};
        // The quotes around the inner "a" belong to the <% %> block and must not close the value
        // of href.
        QTest::newRow("asp in a quoted value")
            << QByteArray("<a href=\"<%= url(\"a\") %>?x\" b=1>") << QStringList{"href=\"<%= url(\"a\") %>?x\"", "b=1"};
        // Inside the block neither a space ends the value nor a '>' the tag. A value can also be
        // part text and part block, as in "item<%=i%>".
        QTest::newRow("asp in an unquoted value") << QByteArray("<a href=<%= a > b %> c name=item<%=i%>>")
                                                  << QStringList{"href=<%= a > b %>", "c", "name=item<%=i%>"};
        // A block between attributes makes no attribute of its own, and x begins directly after
        // the "%>".
        QTest::newRow("asp in attribute position")
            << QByteArray("<input <%= checked %> name=a <% if x then %>x=\"1\"<% end if %>>")
            << QStringList{"name=a", "x=\"1\""};
        QTest::newRow("slash between attributes") << QByteArray("<a / b=1 / c>") << QStringList{"b=1", "c"};
        // An '=' where a name should start is taken into the name, so "=b" is a name without a
        // value.
        QTest::newRow("first = in a name") << QByteArray("<a =b c=>") << QStringList{"=b", "c="};
    }

    void attributes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        const Markup m(text);
        // The helper reads element 0 without a check, so an empty walk has to fail here first.
        QVERIFY(!m.elements().isEmpty());
        // The "::" is needed: inside this slot the plain name finds the slot itself, which hides
        // the helper.
        QCOMPARE(::attributes(text, m, 0), expected);
        // The <% %> blocks in the tag are its own, in the attribute whose value holds them.
        for (const markup::Region &r : m.regions()) {
            QCOMPARE(r.kind, Kind::Asp);
            QCOMPARE(r.element, 0);
            // A negative attribute means the block stands in the tag but in no value. It then has
            // to lie wholly before or after each attribute, whose end is the later of its name's
            // and its value's, since an attribute without a value ends with its name.
            if (r.attribute >= 0)
                QVERIFY(m.attributes()[r.attribute].value.contains(r.span.start));
            else
                for (const markup::Attribute &a : m.attributes())
                    QVERIFY(r.span.end <= a.name.start || r.span.start >= std::max(a.name.end, a.quotedValue().end));
        }
    }

    void selfClosingFlag()
    {
        const QByteArray text = "<br/><br /><br><p/>";
        const Markup m(text);
        QList<bool> flags;
        for (const markup::Element &e : m.elements())
            flags << e.selfClosing;
        // The flag records the written slash and not whether the element ends there: the p has it
        // without being void, and the third br is void without having it.
        QCOMPARE(flags, (QList<bool>{true, true, false, true}));
        QVERIFY(m.elements()[0].isVoid && !m.elements()[3].isVoid);
    }

    void regionAt_data()
    {
        QTest::addColumn<QByteArray>("text"); // '^' marks the offset asked about
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("span");
        // Plain text has no region of its own, so its span is null and reads "(none)".
        QTest::newRow("text") << QByteArray("<p>a^b</p>") << "text" << QByteArray("(none)");
        QTest::newRow("tag's '<'") << QByteArray("x^<p>") << "tag" << QByteArray("<p>");
        QTest::newRow("tag name") << QByteArray("<DI^V class=a>") << "tag name" << QByteArray("DIV");
        // Spans leave out their end: the value "1" is the byte at 5, and the offset 6 is the space
        // after it, which belongs to the tag.
        QTest::newRow("between attributes") << QByteArray("<a b=1^ c>") << "tag" << QByteArray("<a b=1 c>");
        QTest::newRow("attribute name") << QByteArray("<a\r\n hr^ef=x>") << "attribute name" << QByteArray("href");
        QTest::newRow("value") << QByteArray("<a href=\"x^y\">") << "attribute value" << QByteArray("\"xy\"");
        // The offset is on the closing quote. The region of a value includes its quotes, so even
        // an empty value has bytes to be found at.
        QTest::newRow("empty value's quote") << QByteArray("<a href='^'>") << "attribute value" << QByteArray("''");
        QTest::newRow("unquoted value") << QByteArray("<a href=x^y>") << "attribute value" << QByteArray("xy");
        QTest::newRow("value the page ends in")
            << QByteArray("<a href=\"x^y") << "attribute value" << QByteArray("\"xy");
        // The innermost region wins: the block is found and not the value around it. The same goes
        // for a block in a script.
        QTest::newRow("asp in a value") << QByteArray("<a href=\"<%= ^u %>\">") << "asp" << QByteArray("<%= u %>");
        QTest::newRow("asp in a tag") << QByteArray("<a <% ^x %>>") << "asp" << QByteArray("<% x %>");
        QTest::newRow("asp in text") << QByteArray("a<%^ x %>b") << "asp" << QByteArray("<% x %>");
        QTest::newRow("asp in a script") << QByteArray("<script>var a = '<%= ^x %>';</script>") << "asp"
                                         << QByteArray("<%= x %>");
        // The region of a script or style is its contents alone; the tags around it are regions of
        // their own.
        QTest::newRow("script") << QByteArray("<script>var ^a;</script>") << "script" << QByteArray("var a;");
        QTest::newRow("style") << QByteArray("<style>p { ^color: red }</style>") << "style"
                               << QByteArray("p { color: red }");
        QTest::newRow("title") << QByteArray("<title>a^b</title>") << "raw text" << QByteArray("ab");
        QTest::newRow("end tag") << QByteArray("<p>a</^p>") << "end tag" << QByteArray("</p>");
        QTest::newRow("script's end tag") << QByteArray("<script>a</SCRIPT^>") << "end tag" << QByteArray("</SCRIPT>");
        QTest::newRow("comment") << QByteArray("<!-- <p ^class=x> -->") << "comment"
                                 << QByteArray("<!-- <p class=x> -->");
        // A comment without its end runs to the end of the page.
        QTest::newRow("unclosed comment") << QByteArray("<!-- a^b") << "comment" << QByteArray("<!-- ab");
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE ^html>") << "doctype" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("instruction") << QByteArray("<?xml ^a?>") << "instruction" << QByteArray("<?xml a?>");
        QTest::newRow("cdata") << QByteArray("<![CDATA[ a > ^b ]]>") << "cdata" << QByteArray("<![CDATA[ a > b ]]>");
        // The offset may equal the size of the text, a caret after the last byte, and there the
        // answer is text.
        QTest::newRow("after the last tag") << QByteArray("<p>^") << "text" << QByteArray("(none)");
    }

    void regionAt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(QByteArray, span);
        const auto [page, at] = marked(text);
        // r is a copy, so it can be read after the temporary walk is gone.
        const markup::Region r = Markup(page).regionAt(at);
        QCOMPARE(QString::fromLatin1(kindName(r.kind)), kind);
        QCOMPARE(bytes(page, r.span), span);
    }

    void partnerOf_data()
    {
        QTest::addColumn<QByteArray>("text"); // '^' marks the offset asked about
        QTest::addColumn<QByteArray>("partner");
        QTest::newRow("start tag") << QByteArray("<div><^span a=1>x</span></div>") << QByteArray("</span>");
        QTest::newRow("end tag") << QByteArray("<div><span a=1>x</span></di^v>") << QByteArray("<div>");
        // The offset is on the '<' of the second "</b>", which pairs with the outer b; the id
        // tells the two start tags apart.
        QTest::newRow("nested same name") << QByteArray("<b id=1><b>x</b>^</b>") << QByteArray("<b id=1>");
        QTest::newRow("case and spaces") << QByteArray("<TD\r\n^class=x>a</td\r\n>") << QByteArray("</td\r\n>");
        // An element ended by the next li has no end tag, so its start tag has no partner.
        QTest::newRow("implied end") << QByteArray("<li^>a<li>b") << QByteArray("(none)");
        QTest::newRow("unmatched end tag") << QByteArray("<i>a</^b></i>") << QByteArray("(none)");
        // The body's end tag does not end the element in the tree, but the two tags are partners
        // all the same.
        QTest::newRow("body") << QByteArray("<body>a</b^ody>") << QByteArray("<body>");
        QTest::newRow("text") << QByteArray("<i>^a</i>") << QByteArray("(none)");
        QTest::newRow("block after a misnested formatting end tag")
            << QByteArray("<font><center>x</font>y</cen^ter>") << QByteArray("<center>");
        // A misnested "</font>" still pairs with its start tag, just as the center it cuts across
        // keeps its own pair in the row before.
        QTest::newRow("the misnested formatting end tag")
            << QByteArray("<font><center>x</fo^nt>y</center>") << QByteArray("<font>");
    }

    void partnerOf()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, partner);
        const auto [page, at] = marked(text);
        QCOMPARE(bytes(page, Markup(page).partnerOf(at)), partner);
    }

    void openAt_data()
    {
        QTest::addColumn<QByteArray>("text"); // '^' marks the offset asked about
        QTest::addColumn<QByteArray>("open");
        // The open elements are listed from the outermost in.
        QTest::newRow("nested") << QByteArray("<html><body><ul><li><b>^x</b></ul>") << QByteArray("html body ul li b");
        QTest::newRow("in a start tag") << QByteArray("<div><a ^href=x>") << QByteArray("div a");
        // An element is open from the '<' of its start tag to the '>' of its end tag, so an offset
        // within the end tag still counts, and the byte after it, as in the next row, does not.
        QTest::newRow("in an end tag") << QByteArray("<div><a>x</^a></div>") << QByteArray("div a");
        QTest::newRow("after an end tag") << QByteArray("<div><a>x</a>^</div>") << QByteArray("div");
        QTest::newRow("after an implied end") << QByteArray("<ul><li>a<li>^b") << QByteArray("ul li");
        QTest::newRow("in a script") << QByteArray("<p><script>^x</script>") << QByteArray("p script");
        QTest::newRow("void element") << QByteArray("x^<br>") << QByteArray("br");
        QTest::newRow("none") << QByteArray("x^y<br>") << QByteArray("");
    }

    void openAt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, open);
        const auto [page, at] = marked(text);
        const Markup m(page);
        QByteArrayList names;
        for (int e : m.openAt(at))
            names << m.elements()[e].name;
        QCOMPARE(names.join(' '), open);
        // elementAt() has to be the last of the open elements. back() must not be called on an
        // empty list, so that case is put as -1.
        QCOMPARE(m.elementAt(at), m.openAt(at).isEmpty() ? -1 : m.openAt(at).back());
    }

    void endTags()
    {
        const QByteArray text = "<p>a</p></p><i></I >";
        const Markup m(text);
        QCOMPARE(m.endTags().size(), 3);
        QCOMPARE(bytes(text, m.endTags()[0].span), QByteArray("</p>"));
        QCOMPARE(m.endTags()[0].element, 0);
        QCOMPARE(m.endTags()[1].element, -1); // a second </p> ends nothing
        // The name is in lower case though the tag is written "</I >".
        QCOMPARE(m.endTags()[2].name, QByteArray("i"));
        // Element 1 is the i, so the second "</p>" added no element to the list.
        QCOMPARE(m.elements()[1].endTag, m.endTags()[2].span);
    }

    // Thousands of elements left open: each div in the one before, each span closed in its div.
    void deepNesting()
    {
        // The depth is far beyond that of ordinary pages, so a walk whose call depth or cost per
        // tag grew with the number of open elements would show it here.
        const int depth = 16000;
        const QByteArray piece = "<div><span>x</span>";
        const QByteArray text = piece.repeated(depth);
        const Markup m(text);
        // Each 19-byte piece adds two elements, so the div of piece k is element 2k and its span
        // 2k + 1, which the checks below rely on.
        QCOMPARE(m.elements().size(), 2 * depth);
        for (int k = 0; k < depth; ++k) {
            const markup::Element &div = m.elements()[2 * k];
            const markup::Element &span = m.elements()[2 * k + 1];
            QCOMPARE(div.parent, k == 0 ? -1 : 2 * (k - 1));
            QCOMPARE(div.end, text.size());
            QCOMPARE(span.parent, 2 * k);
            // The span of piece 0 ends at 19 and that of piece 1 at 38, while the divs, never
            // ended, all run to the end of the text.
            QCOMPARE(span.end, (k + 1) * piece.size());
        }
        // All 16000 divs and the last span are open there, 16001 in all, since an end tag belongs
        // to its element.
        QCOMPARE(m.openAt(text.size() - 1).size(), depth + 1); // in the last </span>
        QCOMPARE(bytes(text, m.partnerOf(text.size() - 2)), QByteArray("<span>"));

        // And closed again from the innermost out.
        const QByteArray closed = text + QByteArray("</div>").repeated(depth);
        // The first "</div>" starts where the open text ended and closes the innermost div,
        // element 31998. The last one closes element 0, so the final byte of the page belongs to
        // it.
        const Markup c(closed);
        QCOMPARE(c.elements()[0].endTag.end, closed.size());
        QCOMPARE(c.elements()[2 * (depth - 1)].endTag.start, text.size());
        QCOMPARE(c.elementAt(closed.size() - 1), 0);
    }
};

// The tests run without an application object, so the walk must not need one.
QTEST_APPLESS_MAIN(TestMarkup)
#include "test_markup.moc"
