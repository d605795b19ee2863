// Editing a start tag's attributes: a round trip through the attribute list gives no edit, one
// changed value changes one span and nothing else, and the document's bytes in either code page
// hold the new value after the edit.
#include "encoding/CodePage.h"
#include "markup/TagEdit.h"
#include "text/ChangeSet.h"
#include "text/TextDocument.h"

#include <QTest>

using markup::AttributeValues;
using markup::TagAttributes;

namespace {

// Handed to tagEdits as its encoder wherever the test text is plain UTF-8 bytes, so replacement
// text and page share one encoding.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The edits of the first element's tag when the attribute name is set to value (removed when
// value is "(removed)"), as a dialog with a field for name would report it.
QList<markup::Replacement> editsFor(const QByteArray &text, const QByteArray &name, const QString &value)
{
    // The same bytes must go to Markup, readAttributes and tagEdits, since the edits are applied
    // to them afterwards. Index 0 means a row's text has to begin with the tag under test.
    const markup::Markup m(text);
    const TagAttributes before = markup::readAttributes(text, m, 0);
    AttributeValues values = markup::valuesByName(before);
    // The marker word takes the name out of the values while it still stands in the name list
    // below, so a listed name without a value asks for removal. An empty string would be a value.
    if (value == QLatin1String("(removed)"))
        values.remove(name);
    else
        values.insert(name, value);
    // Just the one name is listed, as for a dialog that owns one field; attributes outside the
    // list have to come through unchanged.
    const TagAttributes after = markup::withValues(before, {name}, values);
    return markup::tagEdits(text, m, 0, before, after, utf8);
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which supplies its rows.
class TestTagEdit : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void valuesAreDecoded_data();
    void valuesAreDecoded();
    void renamedAndAddedTogether();
    void documentBytesInBothEncodings();
};

// A row must bring a real change that fits in one replacement, because roundTrip demands exactly
// one edit. It also runs the row's tag through an unchanged round trip first.
void TestTagEdit::roundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("double quotes") << QByteArray(R"(<a href="x.htm" title="t">go</a>)") << QByteArray("title") << "new"
                                   << QByteArray(R"(<a href="x.htm" title="new">go</a>)");
    QTest::newRow("single quotes") << QByteArray("<a href='x.htm' TARGET=_top>") << QByteArray("href") << "y.htm"
                                   << QByteArray("<a href='y.htm' TARGET=_top>");
    // The new value holds the old delimiter, so the delimiter changes to a double quote and the
    // apostrophe needs no reference.
    QTest::newRow("value holds its quote")
        << QByteArray("<a title='t'>") << QByteArray("title") << "it's" << QByteArray(R"(<a title="it's">)");
    // With both quote characters in the value no delimiter avoids escaping. The old one stays and
    // just its own character is escaped: here the double quote becomes &quot; and the apostrophe
    // stays bare.
    QTest::newRow("value holds both quotes")
        << QByteArray(R"(<a title="t">)") << QByteArray("title") << "a\"b'c" << QByteArray(R"(<a title="a&quot;b'c">)");
    QTest::newRow("single, holds both") << QByteArray("<a title='t'>") << QByteArray("title") << "a\"b'c"
                                        << QByteArray("<a title='a\"b&#39;c'>");
    QTest::newRow("unquoted") << QByteArray("<img src=a.gif width=10 ismap>") << QByteArray("width") << "20"
                              << QByteArray("<img src=a.gif width=20 ismap>");
    // A blank would end an unquoted value, leaving width=1 and a stray attribute 0, so quotes are
    // added.
    QTest::newRow("unquoted needs quotes") << QByteArray("<img src=a.gif width=10>") << QByteArray("width") << "1 0"
                                           << QByteArray(R"(<img src=a.gif width="1 0">)");
    // An attribute without a value must not gain an empty one when its neighbour changes.
    QTest::newRow("boolean beside") << QByteArray("<select name=s multiple size=8>") << QByteArray("name") << "t"
                                    << QByteArray("<select name=t multiple size=8>");
    QTest::newRow("boolean gets a value") << QByteArray("<input disabled name=n>") << QByteArray("disabled")
                                          << "disabled" << QByteArray(R"(<input disabled="disabled" name=n>)");
    // The name is given as alt but written as ALT, following the tag's upper case names.
    QTest::newRow("upper case, added") << QByteArray(R"(<IMG SRC="a.gif" BORDER=0>)") << QByteArray("alt") << "x"
                                       << QByteArray(R"(<IMG SRC="a.gif" BORDER=0 ALT="x">)");
    QTest::newRow("upper case, changed") << QByteArray(R"(<IMG SRC="a.gif">)") << QByteArray("src") << "b.gif"
                                         << QByteArray(R"(<IMG SRC="b.gif">)");
    QTest::newRow("over lines") << QByteArray("<img\r\n  src=\"a.gif\"\r\n\talt=\"old\"\r\n>") << QByteArray("alt")
                                << "new" << QByteArray("<img\r\n  src=\"a.gif\"\r\n\talt=\"new\"\r\n>");
    // The new attribute goes straight after the last one, not after the line break before the
    // closing bracket.
    QTest::newRow("added over lines") << QByteArray("<img\r\n  src=\"a.gif\"\r\n>") << QByteArray("alt") << "x"
                                      << QByteArray("<img\r\n  src=\"a.gif\" alt=\"x\"\r\n>");
    // The block holds double quotes and its own closing bracket inside a double-quoted value. If
    // either ended the value, title would be looked for in the wrong place.
    QTest::newRow("asp in a value") << QByteArray(R"(<a href="<%= url & "?a=1&amp;b" %>&amp;id=1" title="t">)")
                                    << QByteArray("title") << "u"
                                    << QByteArray(R"(<a href="<%= url & "?a=1&amp;b" %>&amp;id=1" title="u">)");
    // The block is copied as it is, but the text after it is literal: the five characters &amp;
    // must read back as themselves, so their ampersand is escaped again.
    QTest::newRow("asp value changed") << QByteArray(R"(<a href="<%= u %>">)") << QByteArray("href")
                                       << "<%= u %>?x=&amp;" << QByteArray(R"(<a href="<%= u %>?x=&amp;amp;">)");
    QTest::newRow("asp in attribute place") << QByteArray(R"(<input <%= attrs %> name="n">)") << QByteArray("name")
                                            << "m" << QByteArray(R"(<input <%= attrs %> name="m">)");
    QTest::newRow("added after asp") << QByteArray(R"(<input name="n" <%= attrs %>>)") << QByteArray("value") << "v"
                                     << QByteArray(R"(<input name="n" <%= attrs %> value="v">)");
    QTest::newRow("reference kept beside")
        << QByteArray(R"(<a href="a.asp?x=1&amp;y=2" title="t">)") << QByteArray("title") << "u"
        << QByteArray(R"(<a href="a.asp?x=1&amp;y=2" title="u">)");
    // A repeated name changes at its first place, the one a browser uses; the second stays as
    // written.
    QTest::newRow("duplicate: the first") << QByteArray(R"(<a title="one" title="two">)") << QByteArray("title") << "x"
                                          << QByteArray(R"(<a title="x" title="two">)");
    QTest::newRow("added before />") << QByteArray("<br />") << QByteArray("class") << "c"
                                     << QByteArray(R"(<br class="c" />)");
    QTest::newRow("added before tight />") << QByteArray(R"(<img src="a.gif"/>)") << QByteArray("alt") << "x"
                                           << QByteArray(R"(<img src="a.gif" alt="x"/>)");
    // The line break and three blanks before title go with it, while the blank before the closing
    // bracket stays.
    QTest::newRow("removed with its blanks") << QByteArray("<a href=\"x\"\r\n   title='t' >") << QByteArray("title")
                                             << "(removed)" << QByteArray("<a href=\"x\" >");
    QTest::newRow("boolean removed") << QByteArray("<select multiple name=s>") << QByteArray("multiple") << "(removed)"
                                     << QByteArray("<select name=s>");
    // References the value was written with stay as written where the value around them changes.
    QTest::newRow("named reference kept")
        << QByteArray(R"(<img alt="caf&eacute; 1" src="a.png">)") << QByteArray("alt") << QStringLiteral("café 2")
        << QByteArray(R"(<img alt="caf&eacute; 2" src="a.png">)");
    QTest::newRow("euro, arrow, bullet kept")
        << QByteArray(R"(<a title="&euro;5 &rarr; &bull; 1">)") << QByteArray("title") << QStringLiteral("€5 → • 2")
        << QByteArray(R"(<a title="&euro;5 &rarr; &bull; 2">)");
    // Decimal and hexadecimal spellings are kept apart: both Chinese characters come back in the
    // form they had, and just the 1 becomes 2.
    QTest::newRow("numeric kept") << QByteArray(R"(<a title="&#20013;&#x6587; &#8226; 1">)") << QByteArray("title")
                                  << QStringLiteral("中文 • 2")
                                  << QByteArray(R"(<a title="&#20013;&#x6587; &#8226; 2">)");
    QTest::newRow("changed between references")
        << QByteArray(R"(<a title="&ldquo;a&rdquo;">)") << QByteArray("title") << QStringLiteral("“b”")
        << QByteArray(R"(<a title="&ldquo;b&rdquo;">)");
    // Typed text that would read back as a reference has its ampersand escaped, including &copy
    // without a semicolon at the end of the value.
    QTest::newRow("reference given is escaped")
        << QByteArray(R"(<a title="x">)") << QByteArray("title") << "&eacute; &#1; &copy"
        << QByteArray(R"(<a title="&amp;eacute; &amp;#1; &amp;copy">)");
    // The counterpart: none of these would be decoded in an attribute. &copy is followed by an
    // equals sign, &frob; is no known name and &# has no digits, so the ampersands stay bare.
    QTest::newRow("bare ampersands stay bare")
        << QByteArray(R"(<a href="a.asp">)") << QByteArray("href") << "a.asp?x=1&y=2&copy=3&frob; & &#"
        << QByteArray(R"(<a href="a.asp?x=1&y=2&copy=3&frob; & &#">)");
    // The inserted ampersand is harmless alone, but with the kept letters copy; behind it forms a
    // reference. Escaping has to look past the changed span.
    QTest::newRow("new '&' before kept letters") << QByteArray(R"(<a title="a copy;">)") << QByteArray("title")
                                                 << "a &copy;" << QByteArray(R"(<a title="a &amp;copy;">)");
    // The reverse: the old bare ampersand would become a reference once amp; follows it, so a
    // character the user did not touch has to be rewritten.
    QTest::newRow("kept '&' before new letters") << QByteArray(R"(<a title="a & b">)") << QByteArray("title")
                                                 << "a &amp; b" << QByteArray(R"(<a title="a &amp;amp; b">)");
    QTest::newRow("chinese value") << utf8(QStringLiteral("<img alt=\"旧图\" src=a.gif>")) << QByteArray("alt")
                                   << QStringLiteral("新的图片")
                                   << utf8(QStringLiteral("<img alt=\"新的图片\" src=a.gif>"));
}

// No change gives no edit at all; one change is one replacement that gives the expected bytes.
void TestTagEdit::roundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    const markup::Markup m(text);
    const TagAttributes before = markup::readAttributes(text, m, 0);
    // Every attribute given back as it was read, through the dialog's road.
    QList<QByteArray> names;
    // Lower case matches the keys used for the values. In the row with two title attributes the
    // name is listed twice, and the second must still keep its own value.
    for (const markup::TagAttribute &a : before)
        names << a.name.toLower();
    const TagAttributes same = markup::withValues(before, names, markup::valuesByName(before));
    // The list itself is compared, not the resulting bytes, so a replacement that writes the same
    // text again also fails.
    QCOMPARE(markup::tagEdits(text, m, 0, before, same, utf8), QList<markup::Replacement>{});

    const QList<markup::Replacement> edits = editsFor(text, name, value);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(markup::applied(text, edits), expected);
}

void TestTagEdit::valuesAreDecoded_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("named") << QByteArray("a&amp;b&lt;&quot;") << "a&b<\"";
    QTest::newRow("numeric") << QByteArray("&#20013;&#x6587;&#39;") << QStringLiteral("中文'");
    QTest::newRow("unknown and bare") << QByteArray("&foo; & &# &#x;") << "&foo; & &# &#x;";
    // The last name stands for two code points, U+2242 and U+0338, so a table with one character
    // per name would not do.
    QTest::newRow("the whole table") << QByteArray("caf&eacute; &euro;&rarr;&bull;&NotEqualTilde;")
                                     << QStringLiteral("café €→•\u2242\u0338");
    // Old names may lack the semicolon, but in an attribute they stay text before a letter, digit
    // or equals sign. So &amp before a blank decodes, while &copy2, &copy=1 and &ampx do not.
    QTest::newRow("legacy, no ';'") << QByteArray("&amp x&copy2 &copy=1 &notin &not; &notit; &ampx")
                                    << QStringLiteral("& x&copy2 &copy=1 &notin ¬ &notit; &ampx");
    // 150 and 0x80 are read as Windows-1252 bytes, giving an en dash and a euro sign. Zero, a
    // surrogate and 1114112, one past the last code point, become U+FFFD. The last reference
    // decodes without its semicolon.
    QTest::newRow("numeric as a browser reads it")
        << QByteArray("&#150;&#x80;&#0;&#xD800;&#1114112;&#65") << QStringLiteral("–€\uFFFD\uFFFD\uFFFDA");
    QTest::newRow("asp untouched") << QByteArray("<%= a &amp; b %>&amp;") << "<%= a &amp; b %>&";
    QTest::newRow("empty is not null") << QByteArray("") << "";
}

void TestTagEdit::valuesAreDecoded()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, decoded);
    const QString value = markup::decodeValue(raw);
    QCOMPARE(value, decoded);
    // QCOMPARE treats null and empty strings as equal, so this needs its own check. Null is kept
    // for an attribute without a value, such as nowrap below.
    QVERIFY(!value.isNull());
}

// The attribute table's road: a renamed attribute and a new one, each its own span, the rest kept.
void TestTagEdit::renamedAndAddedTogether()
{
    const QByteArray text = R"(<td CLASS=x nowrap>)";
    const markup::Markup m(text);
    const TagAttributes before = markup::readAttributes(text, m, 0);
    QCOMPARE(before.size(), 2);
    QVERIFY(before[1].value.isNull());
    TagAttributes after = before;
    // The entry keeps its place and value, so the edit covers the name and leaves =x alone.
    after[0].name = "ID";
    // The new entry has no counterpart in before and carries -1 in its last field.
    after << markup::TagAttribute{"align", QStringLiteral("left"), -1};
    const auto edits = markup::tagEdits(text, m, 0, before, after, utf8);
    // One edit for the name and one for the insertion; a rewrite of the whole tag would give a
    // single edit and fail.
    QCOMPARE(edits.size(), 2);
    QCOMPARE(markup::applied(text, edits), QByteArray(R"(<td ID=x nowrap align="left">)"));
}

// Through a real document: the new value reaches the bytes in the document's code page, the rest
// of the bytes stay, and no change leaves the change count alone.
void TestTagEdit::documentBytesInBothEncodings()
{
    const QString page = QStringLiteral("<p>页</p><img src=\"图.gif\" alt='旧'>");
    const QString edited = QStringLiteral("<p>页</p><img src=\"图.gif\" alt='新图'>");
    // The Chinese characters here take two bytes in GB18030 and three in UTF-8, so offsets mixed
    // up between the forms would show.
    for (const codepage::Encoding encoding : {codepage::Encoding::Gb18030, codepage::Encoding::Utf8}) {
        const bool gb = encoding == codepage::Encoding::Gb18030;
        auto encode = [&](const QString &s) { return gb ? codepage::toGb(s) : s.toUtf8(); };
        text::TextDocument document;
        document.load(encode(page), encoding);
        // Markup, attributes and edits all work on offsets in this form, so the edits go back
        // through the document rather than into its encoded bytes.
        const QByteArray form = document.editorForm();
        const markup::Markup m(form);
        // A paragraph comes first, so the image is not element 0; it is found by the position of
        // its alt attribute.
        const int img = m.elementAt(form.indexOf("alt"));
        QCOMPARE(m.elements()[img].name, QByteArray("img"));
        const TagAttributes before = markup::readAttributes(form, m, img);
        QCOMPARE(before[0].value, QStringLiteral("图.gif"));

        const quint64 count = document.changeCount();
        // The document turns text into its editor form, which the replacement text must match.
        const auto encodeText = [&](const QString &s) { return document.editorBytes(s); };
        QVERIFY(markup::tagEdits(form, m, img, before, before, encodeText).isEmpty());
        QCOMPARE(document.changeCount(), count);

        AttributeValues values = markup::valuesByName(before);
        values[QByteArrayLiteral("alt")] = QStringLiteral("新图");
        const auto edits =
            markup::tagEdits(form, m, img, before, markup::withValues(before, {"alt"}, values), encodeText);
        QCOMPARE(edits.size(), 1);
        text::ChangeSet(edits).applyTo(document);
        // Comparing the whole page also proves that the paragraph, src and the single quotes kept
        // their bytes.
        QCOMPARE(document.bytes(), encode(edited));
    }
}

// No widgets are used, so the test runs without a GUI application or display.
QTEST_GUILESS_MAIN(TestTagEdit)
#include "test_tag_edit.moc"
