// The completion vocabulary: elements, attributes with the global ones, the fixed values of
// enumerated attributes, CSS properties and keywords, character references; lookups read names
// case-insensitively; the generated tables are in the order the binary searches need.
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyData.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

using vocabulary::Entry;

namespace {

// Scans from the front and compares bytes exactly, so callers lower-case a mixed-case name before
// they search. It returns a copy of the first match, which stays valid once a temporary list is
// gone, and nullopt when nothing matches. A second entry with the same name goes unnoticed here,
// so attributes() looks for duplicates itself.
std::optional<Entry> find(const QList<Entry> &list, const QByteArray &name)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry &e) { return e.name == name; });
    return it == list.end() ? std::nullopt : std::optional<Entry>(*it);
}

// Keeps the order of the list. cssValues() and ranking() rely on that when they cut the tail off
// the result and compare it position by position.
QByteArrayList names(const QList<Entry> &list)
{
    QByteArrayList out;
    for (const Entry &e : list)
        out.append(e.name);
    return out;
}

// Gives the wanted names that the list lacks, in the wanted order: a list of "text" and "date"
// against wanted "text" and "password" gives just "password". An empty result means success, so an
// empty wanted list always passes. Extra entries in the list are no failure.
QByteArrayList missing(const QList<Entry> &list, const QByteArrayList &wanted)
{
    const QByteArrayList have = names(list);
    QByteArrayList out;
    for (const QByteArray &w : wanted)
        if (!have.contains(w))
            out.append(w);
    return out;
}

// The order matters as well as the content: cssValues() compares these with the last four names of
// a property's list, element by element.
const QByteArrayList CssWide{"inherit", "initial", "unset", "revert"};

} // namespace

// Qt Test runs each private slot as a test of its own and pairs it by name with the slot of the
// same name ending in _data, which fills the rows first. A renamed test needs its _data slot
// renamed too, or its QFETCH calls find no columns. The slots share no state, so their order is
// free.
class TestVocabulary : public QObject {
    Q_OBJECT

private slots:
    void elements_data();
    void elements();
    void attributes_data();
    void attributes();
    void unknownElementHasTheGlobalAttributes();
    void attributeValues_data();
    void attributeValues();
    void cssValues_data();
    void cssValues();
    void ranking_data();
    void ranking();
    void cssNames_data();
    void cssNames();
    void namedReferences_data();
    void namedReferences();
    void characterReferencesAreTheToolbars();
    void tablesAreInLookupOrder();
};

void TestVocabulary::elements_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("deprecated");
    QTest::addColumn<bool>("isVoid");
    QTest::newRow("div") << QByteArray("div") << true << false << false;
    QTest::newRow("a") << QByteArray("a") << true << false << false;
    QTest::newRow("img") << QByteArray("img") << true << false << true;
    QTest::newRow("input") << QByteArray("input") << true << false << true;
    QTest::newRow("br") << QByteArray("br") << true << false << true;
    QTest::newRow("marquee") << QByteArray("marquee") << true << true << false;
    QTest::newRow("font") << QByteArray("font") << true << true << false;
    QTest::newRow("center") << QByteArray("center") << true << true << false;
    // The two lookups take this name differently: the list search gets "br", while isVoidElement()
    // gets "BR" as written and has to fold the case itself.
    QTest::newRow("upper-case BR") << QByteArray("BR") << true << false << true;
    // For a name that is not known, the deprecated column is never read. The void column still is:
    // an unknown or empty name must count as not void.
    QTest::newRow("unknown") << QByteArray("blinky") << false << false << false;
    QTest::newRow("empty") << QByteArray() << false << false << false;
}

void TestVocabulary::elements()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, known);
    QFETCH(bool, deprecated);
    QFETCH(bool, isVoid);
    // find() compares bytes exactly and the list holds lower-case names, so the row's name is
    // folded here rather than by the library.
    const std::optional<Entry> entry = find(vocabulary::elements(), name.toLower());
    QCOMPARE(entry.has_value(), known);
    if (entry)
        QCOMPARE(entry->deprecated, deprecated);
    QCOMPARE(vocabulary::isVoidElement(name), isVoid);
}

// The deprecated column counts only in rows where the attribute is present; in the others it is a
// filler.
void TestVocabulary::attributes_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("deprecated");
    QTest::newRow("body bgcolor") << QByteArray("body") << QByteArray("bgcolor") << true << true;
    QTest::newRow("table bgcolor") << QByteArray("table") << QByteArray("bgcolor") << true << true;
    // The element is in upper case because attributes() has to fold it. The attribute stays in
    // lower case in every row, as find() would miss it otherwise.
    QTest::newRow("TABLE BGCOLOR") << QByteArray("TABLE") << QByteArray("bgcolor") << true << true;
    QTest::newRow("font color") << QByteArray("font") << QByteArray("color") << true << true;
    QTest::newRow("p align, not in MDN's table") << QByteArray("p") << QByteArray("align") << true << true;
    QTest::newRow("a href") << QByteArray("a") << QByteArray("href") << true << false;
    QTest::newRow("input type") << QByteArray("input") << QByteArray("type") << true << false;
    QTest::newRow("input value") << QByteArray("input") << QByteArray("value") << true << false;
    QTest::newRow("div id, global") << QByteArray("div") << QByteArray("id") << true << false;
    QTest::newRow("div onclick, global") << QByteArray("div") << QByteArray("onclick") << true << false;
    // area's own accesskey is deprecated; the global one is not, and it is listed once.
    QTest::newRow("area accesskey") << QByteArray("area") << QByteArray("accesskey") << true << false;
    QTest::newRow("td nowrap") << QByteArray("td") << QByteArray("nowrap") << true << true;
    QTest::newRow("th nowrap") << QByteArray("th") << QByteArray("nowrap") << true << true;
    QTest::newRow("role") << QByteArray("div") << QByteArray("role") << true << false;
    QTest::newRow("aria-label") << QByteArray("span") << QByteArray("aria-label") << true << false;
    QTest::newRow("aria-grabbed, deprecated") << QByteArray("li") << QByteArray("aria-grabbed") << true << true;
    QTest::newRow("popover") << QByteArray("div") << QByteArray("popover") << true << false;
    QTest::newRow("button popovertarget") << QByteArray("button") << QByteArray("popovertarget") << true << false;
    QTest::newRow("onmouseenter, global") << QByteArray("p") << QByteArray("onmouseenter") << true << false;
    QTest::newRow("onpointerdown, global") << QByteArray("p") << QByteArray("onpointerdown") << true << false;
    // This row and the next belong together: the handler is offered on body and must not slip into
    // the global attributes that div gets.
    QTest::newRow("body onbeforeunload") << QByteArray("body") << QByteArray("onbeforeunload") << true << false;
    QTest::newRow("div onbeforeunload") << QByteArray("div") << QByteArray("onbeforeunload") << false << false;
    QTest::newRow("div bgcolor") << QByteArray("div") << QByteArray("bgcolor") << false << false;
    // A value joined to its attribute's name must not be offered as an attribute. The value "text"
    // is expected from attributeValues() instead, where "type_text" is excluded as well.
    QTest::newRow("input type_text is no attribute")
        << QByteArray("input") << QByteArray("type_text") << false << false;
    QTest::newRow("img behaviour is no attribute")
        << QByteArray("img") << QByteArray("aspect_ratio_computed_from_attributes") << false << false;
}

void TestVocabulary::attributes()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, attribute);
    QFETCH(bool, present);
    QFETCH(bool, deprecated);
    const QList<Entry> list = vocabulary::attributes(element);
    const std::optional<Entry> entry = find(list, attribute);
    QCOMPARE(entry.has_value(), present);
    if (entry)
        QCOMPARE(entry->deprecated, deprecated);
    // adjacent_find sees only neighbours that are equal, so the names are sorted in a copy first:
    // id, class, id becomes class, id, id, and the pair is found. An attribute that is both the
    // element's own and global must therefore be merged into one entry. The check runs for absent
    // attributes too.
    QByteArrayList sorted = names(list);
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// An element name the tables don't have still gets a usable list, made of the global attributes
// alone.
void TestVocabulary::unknownElementHasTheGlobalAttributes()
{
    const QList<Entry> global = vocabulary::attributes("nosuchelement");
    QCOMPARE(missing(global, {"class", "id", "style", "title", "lang", "dir", "onclick"}), QByteArrayList());
    // These two belong to particular elements, as the rows of attributes_data() show with a, body
    // and table. Finding one here would mean that an element's own attributes had leaked into the
    // global list.
    QVERIFY(!find(global, "href"));
    QVERIFY(!find(global, "bgcolor"));
    // An empty name is treated like an unknown one. The lists are compared entry by entry, so the
    // order has to agree too.
    QCOMPARE(global, vocabulary::attributes(""));
    // Every global attribute is an attribute of a known element too.
    QCOMPARE(missing(vocabulary::attributes("a"), names(global)), QByteArrayList());
}

// The includes are a sample and not the full list, so a value that a row does not mention causes
// no failure. What must stay out is named in the excludes.
void TestVocabulary::attributeValues_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<QByteArrayList>("includes");
    QTest::addColumn<QByteArrayList>("excludes");
    QTest::newRow("input type") << QByteArray("input") << QByteArray("type")
                                << QByteArrayList{"text", "password", "checkbox", "radio", "submit", "hidden", "date"}
                                << QByteArrayList{"type_text"};
    // Unlike attributes_data(), this row has both names in upper case, because attributeValues()
    // takes both as keys and has to fold both.
    QTest::newRow("INPUT TYPE") << QByteArray("INPUT") << QByteArray("TYPE") << QByteArrayList{"text", "password"}
                                << QByteArrayList();
    // The same attribute has other values on another element: "password" is expected for input and
    // must not appear for button.
    QTest::newRow("button type") << QByteArray("button") << QByteArray("type")
                                 << QByteArrayList{"submit", "reset", "button"} << QByteArrayList{"password"};
    QTest::newRow("form method") << QByteArray("form") << QByteArray("method") << QByteArrayList{"get", "post"}
                                 << QByteArrayList();
    QTest::newRow("form enctype") << QByteArray("form") << QByteArray("enctype")
                                  << QByteArrayList{"multipart/form-data"} << QByteArrayList();
    QTest::newRow("a target") << QByteArray("a") << QByteArray("target")
                              << QByteArrayList{"_blank", "_self", "_parent", "_top"} << QByteArrayList();
    QTest::newRow("link rel") << QByteArray("link") << QByteArray("rel") << QByteArrayList{"stylesheet", "icon"}
                              << QByteArrayList{"alternate_stylesheet"};
    // With no list of its own for align, div gets the one that holds for any element. That list
    // has "justify" but not "middle".
    QTest::newRow("div align, any element's")
        << QByteArray("div") << QByteArray("align") << QByteArrayList{"left", "center", "right", "justify"}
        << QByteArrayList{"middle"};
    // An element's own list replaces the general one and is not merged with it. If the two were
    // joined, "justify" would come through from the general list and this row would fail.
    QTest::newRow("img align, its own") << QByteArray("img") << QByteArray("align")
                                        << QByteArrayList{"left", "right", "middle"} << QByteArrayList{"justify"};
    QTest::newRow("td valign") << QByteArray("td") << QByteArray("valign") << QByteArrayList{"top", "middle"}
                               << QByteArrayList();
    QTest::newRow("script type") << QByteArray("script") << QByteArray("type")
                                 << QByteArrayList{"text/javascript", "module"} << QByteArrayList();
    QTest::newRow("dir, global") << QByteArray("p") << QByteArray("dir") << QByteArrayList{"ltr", "rtl"}
                                 << QByteArrayList();
    QTest::newRow("iframe sandbox") << QByteArray("iframe") << QByteArray("sandbox")
                                    << QByteArrayList{"allow-scripts", "allow-popups"} << QByteArrayList();
    // The value has to be offered as it is written in a page, so the "_value" ending must be gone.
    // Both forms are checked, since a list holding the two side by side would pass on the includes
    // alone.
    QTest::newRow("hidden, from MDN's until-found_value")
        << QByteArray("div") << QByteArray("hidden") << QByteArrayList{"until-found"}
        << QByteArrayList{"until-found_value"};
    // The excluded names are abstract roles in ARIA, which serve to organise the others and are
    // not to be written in a page.
    QTest::newRow("role") << QByteArray("div") << QByteArray("role")
                          << QByteArrayList{"button", "navigation", "dialog", "tab", "tabpanel", "presentation"}
                          << QByteArrayList{"widget", "roletype"};
    QTest::newRow("aria-live") << QByteArray("div") << QByteArray("aria-live")
                               << QByteArrayList{"assertive", "off", "polite"} << QByteArrayList();
    QTest::newRow("aria-haspopup") << QByteArray("a") << QByteArray("aria-haspopup")
                                   << QByteArrayList{"true", "menu", "dialog"} << QByteArrayList();
    QTest::newRow("popover") << QByteArray("div") << QByteArray("popover") << QByteArrayList{"auto", "manual"}
                             << QByteArrayList();
    QTest::newRow("contenteditable, no behaviours")
        << QByteArray("div") << QByteArray("contenteditable") << QByteArrayList{"true", "false", "plaintext-only"}
        << QByteArrayList{"caret", "typing"};
}

void TestVocabulary::attributeValues()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, attribute);
    QFETCH(QByteArrayList, includes);
    QFETCH(QByteArrayList, excludes);
    const QList<Entry> values = vocabulary::attributeValues(element, attribute);
    QCOMPARE(missing(values, includes), QByteArrayList());
    // The excluded name is passed as the message, so a failure tells which one was found. QVERIFY2
    // leaves the function at the first such name.
    for (const QByteArray &name : excludes)
        QVERIFY2(!find(values, name), name.constData());
}

void TestVocabulary::cssValues_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArrayList>("includes");
    QTest::newRow("display") << QByteArray("display") << QByteArrayList{"block", "inline", "none", "flex", "grid"};
    QTest::newRow("DISPLAY") << QByteArray("DISPLAY") << QByteArrayList{"block", "inline-block"};
    QTest::newRow("color, named colours") << QByteArray("color") << QByteArrayList{"red", "currentcolor"};
    // A shorthand also offers the values of the properties it stands for: "red" is a colour that
    // background gets by way of background-color, next to "no-repeat".
    QTest::newRow("background, through background-color")
        << QByteArray("background") << QByteArrayList{"no-repeat", "red", "transparent"};
    QTest::newRow("border-style") << QByteArray("border-style") << QByteArrayList{"solid", "dashed", "none"};
    QTest::newRow("list-style-type") << QByteArray("list-style-type") << QByteArrayList{"disc", "decimal"};
    // The empty includes do more than skip a check: cssValues() takes them as the sign of an
    // unknown property. A row for a known property must therefore name at least one value.
    QTest::newRow("unknown") << QByteArray("no-such-property") << QByteArrayList();
}

void TestVocabulary::cssValues()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArrayList, includes);
    const QList<Entry> values = vocabulary::cssValues(property);
    QCOMPARE(missing(values, includes), QByteArrayList());
    // The size is checked before it is used in the subtraction below, which would otherwise give a
    // negative start for a shorter list.
    QVERIFY(values.size() >= CssWide.size());
    // The keywords that every property accepts come last, after the property's own values. In a
    // list of ten names, mid(6) gives the four that are compared.
    QCOMPARE(names(values).mid(values.size() - CssWide.size()), CssWide);
    // An unknown property gets these keywords and nothing else, not an empty list.
    if (includes.isEmpty())
        QCOMPARE(names(values), CssWide);
    // A function's arguments are not values of their own: rgb( ... from ... ), repeat( auto-fill ... ).
    QVERIFY(!find(values, "from"));
    QVERIFY(!find(values, "auto-fill"));
    // A row that expects values must also name a property that is offered for completion, which
    // catches a misspelt row. The unknown property is let through by its empty includes.
    QVERIFY(find(vocabulary::cssProperties(), property.toLower()).has_value() || includes.isEmpty());
}

// Names are offered by their use in the counted pages first, the rest by name: the first entry
// that begins with what is typed is the one a person most likely means.
void TestVocabulary::ranking_data()
{
    QTest::addColumn<QByteArray>("list"); // "elements", "css" or an element for its attributes
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("<di: div before dialog") << QByteArray("elements") << QByteArray("di") << QByteArray("div");
    QTest::newRow("<s: the most used") << QByteArray("elements") << QByteArray("s") << QByteArray("script");
    QTest::newRow("<img s: src") << QByteArray("img") << QByteArray("s") << QByteArray("src");
    // The empty name selects the global attributes. With no element to count for, their order
    // comes from use over all elements.
    QTest::newRow("unknown element: by use anywhere") << QByteArray("") << QByteArray("s") << QByteArray("style");
    QTest::newRow("back: background") << QByteArray("css") << QByteArray("back") << QByteArray("background");
    QTest::newRow("col: color") << QByteArray("css") << QByteArray("col") << QByteArray("color");
    // Every name starts with an empty prefix, so this row asks for the very first entry of the
    // whole list.
    QTest::newRow("--: no pattern") << QByteArray("css") << QByteArray("") << QByteArray("color");
}

void TestVocabulary::ranking()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, first);
    // Any text other than the two words is taken as an element's name, the empty one included.
    const QList<Entry> entries = list == "elements" ? vocabulary::elements()
                                 : list == "css"    ? vocabulary::cssProperties()
                                                    : vocabulary::attributes(list);
    // The search goes in list order, so it finds what a completion popup would put on top for this
    // prefix. The check for end() has to come before the entry is read.
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.name.startsWith(typed); });
    QVERIFY(found != entries.end());
    QCOMPARE(found->name, first);

    // The names no counted page uses come last, by name.
    namespace data = vocabulary::data;
    // Collected in the order of the raw tables, which is by name, as tablesAreInLookupOrder()
    // verifies. That is why the list can be compared with the tail as it stands, without sorting.
    QByteArrayList unused;
    if (list == "elements") {
        for (const data::Element &e : data::elements())
            if (e.uses == 0)
                unused << e.name;
    } else if (list == "css") {
        for (const data::CssProperty &p : data::cssProperties())
            if (p.uses == 0)
                unused << p.name;
    } else {
        // Attribute lists end here: their rows check only the first match, not the order of the
        // unused names.
        return;
    }
    // Without this, a table in which every name had a use would pass the next check by comparing
    // two empty lists.
    QVERIFY(!unused.isEmpty());
    // With 100 entries and 7 unused names, mid(93) must give exactly those 7 in the same order. A
    // name without uses that was left out of the offered list, or placed among the used ones,
    // fails here.
    QCOMPARE(names(entries).mid(entries.size() - unused.size()), unused);
}

void TestVocabulary::cssNames_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("deprecated");
    QTest::newRow("color") << QByteArray("color") << false;
    QTest::newRow("font-stretch") << QByteArray("font-stretch") << true;
    QTest::newRow("page-break-before") << QByteArray("page-break-before") << true;
    QTest::newRow("page-break-after") << QByteArray("page-break-after") << true;
    QTest::newRow("page-break-inside") << QByteArray("page-break-inside") << true;
    QTest::newRow("-moz-user-focus") << QByteArray("-moz-user-focus") << true;
    QTest::newRow("clip, obsolete in MDN's data") << QByteArray("clip") << true;
}

void TestVocabulary::cssNames()
{
    QFETCH(QByteArray, property);
    QFETCH(bool, deprecated);
    const QList<Entry> properties = vocabulary::cssProperties();
    // The name is not folded, so rows must be in lower case. The check below guards the access to
    // the entry, as QVERIFY returns on failure.
    const std::optional<Entry> entry = find(properties, property);
    QVERIFY(entry);
    QCOMPARE(entry->deprecated, deprecated);
    // Every name is one to write: no pattern such as "--*".
    for (const Entry &e : properties)
        QVERIFY2(!e.name.contains('*'), e.name.constData());
}

// Names are given without the leading "&", and the ";" is part of the name. That is how "eacute"
// and "eacute;" can be two entries while "euro" alone is none.
void TestVocabulary::namedReferences_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("characters");
    QTest::newRow("eacute;") << QByteArray("eacute;") << QStringLiteral("é");
    QTest::newRow("euro;") << QByteArray("euro;") << QStringLiteral("€");
    QTest::newRow("legacy without ';'") << QByteArray("eacute") << QStringLiteral("é");
    // One name can stand for more than one code point, here U+2242 followed by the combining
    // U+0338, so the result is a string and not a single character.
    QTest::newRow("two characters") << QByteArray("NotEqualTilde;") << QStringLiteral("\u2242\u0338");
    QTest::newRow("a line feed") << QByteArray("NewLine;") << QStringLiteral("\n");
    QTest::newRow("euro needs its ';'") << QByteArray("euro") << QString();
    QTest::newRow("case counts") << QByteArray("EURO;") << QString();
    QTest::newRow("none") << QByteArray("frob;") << QString();
}

void TestVocabulary::namedReferences()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, characters);
    const QString found = vocabulary::namedReference(name);
    QCOMPARE(found, characters);
    // QString compares a null string equal to an empty one, so the line above can't tell them
    // apart. An unknown name has to give a null string, which callers can test with isNull().
    QCOMPARE(found.isNull(), characters.isNull());
}

void TestVocabulary::characterReferencesAreTheToolbars()
{
    const QList<Entry> refs = vocabulary::characterReferences();
    // In this list the names are whole references as typed in a page, with "&" and ";", unlike the
    // names that namedReference() takes. The note holds the character itself.
    const std::optional<Entry> copy = find(refs, "&copy;");
    QVERIFY(copy);
    QCOMPARE(copy->note, QStringLiteral("©"));
    // This one is listed by number, 8482 being U+2122 in decimal, so a search for a named form
    // would not be the same entry.
    const std::optional<Entry> trade = find(refs, "&#8482;");
    QVERIFY(trade);
    QCOMPARE(trade->note, QStringLiteral("™"));

    // The same references as the 特殊字符 page of the snippets, which the tables were made from.
    const QString sources = qEnvironmentVariable("QUILLORA_SOURCE_DIR");
    QVERIFY2(!sources.isEmpty(), "QUILLORA_SOURCE_DIR names the source tree (ctest sets it)");
    QFile snippets(sources + "/src/snippets/Snippets.h");
    QVERIFY2(snippets.open(QIODevice::ReadOnly), qPrintable(snippets.fileName()));
    const QString text = QString::fromUtf8(snippets.readAll());
    // The comment in the header serves as an anchor. Rewording it there makes this test fail even
    // if the references are unchanged.
    const qsizetype start = text.indexOf(u"// Toolbar page 特殊字符");
    QVERIFY(start >= 0);
    // The section runs from the anchor to the first blank line after it: with the anchor at 500
    // and the blank line at 900, 400 characters are taken. A blank line put between the references
    // would cut the list short.
    const QString section = text.mid(start, text.indexOf(u"\n\n", start) - start);
    QByteArrayList listed;
    // Only references that fill a whole string literal count, and the group leaves out the quotes.
    // Named and numeric forms both match.
    for (const auto &m : QRegularExpression(R"re("(&#?[A-Za-z0-9]+;)")re").globalMatch(section))
        listed.append(m.captured(1).toUtf8());
    // The header has them in toolbar order, while characterReferences() is expected in byte order,
    // where "&#8482;" comes before "&copy;" because "#" sorts before letters. Repeats are kept, so
    // the number of entries has to agree as well.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(names(refs), listed);
}

void TestVocabulary::tablesAreInLookupOrder()
{
    namespace data = vocabulary::data;
    using data::Attribute, data::CssProperty, data::CssValue, data::Element, data::Value;
    // The tables hold C strings, and comparing those directly would compare addresses. The view
    // makes the comparison go by content, byte by byte.
    auto sv = [](const char *s) { return std::string_view(s); };
    QVERIFY(std::ranges::is_sorted(data::elements(), {}, [&](const Element &e) { return sv(e.name); }));
    // The element decides first and the name only among equal elements, so the attributes of one
    // element stand together as one run.
    QVERIFY(std::ranges::is_sorted(data::attributes(), {},
                                   [&](const Attribute &a) { return std::tuple(sv(a.element), sv(a.name)); }));
    // The value itself is not part of the key. One attribute has several rows with equal keys,
    // which is_sorted accepts, and their order among themselves is left open.
    QVERIFY(std::ranges::is_sorted(data::values(), {},
                                   [&](const Value &v) { return std::tuple(sv(v.element), sv(v.attribute)); }));
    QVERIFY(std::ranges::is_sorted(data::cssProperties(), {}, [&](const CssProperty &p) { return sv(p.name); }));
    QVERIFY(std::ranges::is_sorted(data::cssValues(), {}, [&](const CssValue &v) { return sv(v.property); }));
    QVERIFY(std::ranges::is_sorted(data::attributeUses(), {},
                                   [&](const data::AttributeUse &u) { return std::tuple(sv(u.element), sv(u.name)); }));
    // Byte order puts capitals before small letters and a name before its longer form: "NewLine;",
    // then "eacute", then "eacute;". A sort that ignores case would break the lookup, as case
    // counts in these names.
    QVERIFY(
        std::ranges::is_sorted(data::namedReferences(), {}, [&](const data::NamedReference &r) { return sv(r.name); }));
    // A table that lost some rows would still be sorted, so the exact count is checked too. It has
    // to be changed together with the table.
    QCOMPARE(data::namedReferences().size(), size_t(2231));
    // Looked up in lower case.
    for (const Element &e : data::elements())
        QVERIFY2(QByteArray(e.name) == QByteArray(e.name).toLower(), e.name);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestVocabulary)
#include "test_vocabulary.moc"
