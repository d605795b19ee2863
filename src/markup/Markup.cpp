#include "markup/Markup.h"

#include "markup/Quirks.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <bit>
#include <initializer_list>
#include <vector>

namespace markup {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool oneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

// What the tree builder needs to know of a name, as bits. The first group are the sets the
// implied ends look for and stop at; each has a stack of the open elements in it.
enum Trait : quint32 {
    Wall = 1u << 0,          // the default scope's limits: tables, cells and the like
    ListWall = 1u << 1,      // where the search for an <li>, <dd> or <dt> to end stops
    CellWall = 1u << 2,      // where the search for a cell to end stops
    RowWall = 1u << 3,       // where the search for a row to end stops
    SectionWall = 1u << 4,   // where the search for a tbody, thead or tfoot to end stops
    Foreign = 1u << 5,       // svg, math: "/>" ends an element in them
    ListItem = 1u << 6,      // li
    Definition = 1u << 7,    // dd, dt
    Paragraph = 1u << 8,     // p
    Cell = 1u << 9,          // td, th
    Row = 1u << 10,          // tr
    TableSection = 1u << 11, // tbody, thead, tfoot
    Anchor = 1u << 12,       // a
    Button = 1u << 13,       // button: it limits the search for an open p alone
    List = 1u << 14,         // ul, ol: they limit the search for an open li of an end tag
    Special = 1u << 15,      // the blocks a misnested formatting element's end tag leaves open
    Void = 1u << 16,         // without content
    RawTextTrait = 1u << 17, // content is text up to its own end tag
    EndsParagraph = 1u << 18,
    TablePart = 1u << 19, // an end tag of these is not stopped by a wall
    Heading = 1u << 20,
    Option = 1u << 21,
    Optgroup = 1u << 22,
    Html = 1u << 23,       // html and body: their end tags end nothing
    Formatting = 1u << 24, // b, i, font, ...: an end tag over a block ends them alone
    Table = 1u << 25,      // table: it ends an open p, except in a quirks-mode page
};

// The number of traits with a stack of their own.
constexpr int Stacked = 16;

quint32 traitsOf(const QByteArray &name)
{
    quint32 t = 0;
    const bool wall =
        oneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "svg", "math"});
    const bool tablePart = oneOf(name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"});
    if (wall)
        t |= Wall;
    if (tablePart)
        t |= TablePart;
    if (wall || tablePart ||
        oneOf(name, {"button", "body", "ul", "ol", "dl", "menu", "dir", "form", "fieldset", "select", "section",
                     "article", "nav", "aside", "blockquote"}))
        t |= ListWall;
    if (oneOf(name, {"tr", "table", "tbody", "thead", "tfoot", "html"}))
        t |= CellWall;
    if (oneOf(name, {"table", "tbody", "thead", "tfoot", "html"}))
        t |= RowWall;
    if (oneOf(name, {"table", "html"}))
        t |= SectionWall;
    if (oneOf(name, {"svg", "math"}))
        t |= Foreign;
    if (name == "button")
        t |= Button;
    if (oneOf(name, {"ul", "ol"}))
        t |= List;
    if (name == "li")
        t |= ListItem;
    if (oneOf(name, {"dd", "dt"}))
        t |= Definition;
    if (name == "p")
        t |= Paragraph;
    if (oneOf(name, {"td", "th"}))
        t |= Cell;
    if (name == "tr")
        t |= Row;
    if (oneOf(name, {"tbody", "thead", "tfoot"}))
        t |= TableSection;
    if (name == "a")
        t |= Anchor;
    if (oneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "image",
                     "input", "keygen", "link", "meta", "param", "source", "track", "wbr"}))
        t |= Void;
    if (oneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"}))
        t |= RawTextTrait;
    if (oneOf(name,
              {"address",  "article",    "aside",  "blockquote", "center",  "details", "dialog", "dir",  "div", "dl",
               "fieldset", "figcaption", "figure", "footer",     "form",    "h1",      "h2",     "h3",   "h4",  "h5",
               "h6",       "header",     "hgroup", "hr",         "li",      "listing", "main",   "menu", "nav", "ol",
               "p",        "plaintext",  "pre",    "section",    "summary", "ul",      "dd",     "dt",   "xmp"}))
        t |= EndsParagraph;
    if (oneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}))
        t |= Heading;
    if (name == "option")
        t |= Option;
    if (name == "optgroup")
        t |= Optgroup;
    if (oneOf(name, {"html", "body"}))
        t |= Html;
    if (oneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}))
        t |= Formatting;
    if (name == "table")
        t |= Table;
    // The special category, less the void elements, which are never open.
    if ((wall && !(t & Foreign)) || tablePart || (t & (ListWall | EndsParagraph | RawTextTrait | Html)) ||
        oneOf(name, {"frameset", "head", "marquee", "search", "annotation-xml", "foreignobject", "desc", "mi", "mo",
                     "mn", "ms", "mtext"}))
        t |= Special;
    return t;
}

int bitOf(quint32 trait)
{
    return std::countr_zero(trait);
}

} // namespace

// One walk over the page, building a Markup.
class Walk {
public:
    Walk(Markup &out, QByteArrayView text) : m(out), t(text), n(text.size()) { m.m_size = n; }

    void run();

private:
    struct Name {
        QByteArray name;
        quint32 traits = 0;
        std::vector<int> open; // depths in m_open of the open elements of this name
    };

    int nameId(qsizetype from, qsizetype to);
    qsizetype asp(qsizetype at, int element, int attribute);
    bool atAsp(qsizetype i) const { return t[i] == '<' && i + 1 < n && t[i + 1] == '%'; }
    qsizetype tag(qsizetype i, int element, bool *selfClosing, bool *complete);
    qsizetype rawText(qsizetype i, int element, int id);
    void addRegion(Kind kind, qsizetype start, qsizetype end, int element = -1, int attribute = -1);

    // The tree.
    void start(int id, qsizetype at, const Span &name, qsizetype tagEnd, bool selfClosing, int firstAttribute,
               bool complete);
    void end(int id, qsizetype at, qsizetype tagEnd);
    void adopt(int formatting, int furthest, qsizetype at, EndTag &tag);
    int depth() const { return int(m_open.size()); }
    // The depth of the innermost open element with one of the (stacked) traits; -1 when none.
    int innermost(quint32 traits) const
    {
        int found = -1;
        for (; traits; traits &= traits - 1) {
            const std::vector<int> &s = m_traitOpen[bitOf(traits)];
            if (!s.empty())
                found = std::max(found, s.back());
        }
        return found;
    }
    int innermostNamed(int id) const { return m_names[id].open.empty() ? -1 : m_names[id].open.back(); }
    void push(int element, int id);
    void popTo(int size, qsizetype at);
    void endOpen(qsizetype at, quint32 match, quint32 stop);
    void impliedEnds(quint32 traits, qsizetype at);
    const Name &topName() const { return m_names[m_openName.back()]; }

    Markup &m;
    QByteArrayView t;
    qsizetype n;
    QHash<QByteArray, int> m_ids;
    std::vector<Name> m_names;
    QByteArray m_key;
    std::vector<int> m_open;     // the open elements, outermost first
    std::vector<int> m_openName; // and their names
    std::vector<int> m_traitOpen[Stacked];
    // Quirks mode, as the page's doctype (one before its first element) sets it.
    bool m_quirks = true;
    bool m_modeSet = false;
};

int Walk::nameId(qsizetype from, qsizetype to)
{
    m_key.resize(to - from);
    for (qsizetype k = from; k < to; ++k)
        m_key[k - from] = lower(t[k]);
    const auto found = m_ids.constFind(m_key);
    if (found != m_ids.cend())
        return found.value();
    const int id = int(m_names.size());
    m_names.push_back({m_key, traitsOf(m_key), {}});
    m_ids.insert(m_key, id);
    return id;
}

void Walk::addRegion(Kind kind, qsizetype start, qsizetype end, int element, int attribute)
{
    (kind == Kind::Asp ? m.m_aspRegions : m.m_otherRegions).append(int(m.m_regions.size()));
    m.m_regions.append({kind, {start, end}, element, attribute});
}

// A <% %> block at at: recorded, and the offset after it (the page's end when unclosed).
qsizetype Walk::asp(qsizetype at, int element, int attribute)
{
    const qsizetype close = t.indexOf("%>", at + 2);
    const qsizetype after = close < 0 ? n : close + 2;
    addRegion(Kind::Asp, at, after, element, attribute);
    return after;
}

// The rest of a tag whose name ended at i: its attributes (recorded for a start tag, element >= 0)
// and the offset after its '>'. complete: false when the page ends inside it (the page's end is
// returned then).
qsizetype Walk::tag(qsizetype i, int element, bool *selfClosing, bool *complete)
{
    *selfClosing = false;
    *complete = true;
    while (i < n) {
        const char c = t[i];
        if (c == '>')
            return i + 1;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (atAsp(i)) {
            i = asp(i, element, -1);
            continue;
        }
        if (c == '/') {
            if (i + 1 < n && t[i + 1] == '>') {
                *selfClosing = true;
                return i + 2;
            }
            ++i;
            continue;
        }
        // An attribute: its name (a first '=' belongs to it), then perhaps '=' and a value.
        const int index = element >= 0 ? int(m.m_attributes.size()) : -1;
        Attribute a;
        a.name.start = i++;
        while (i < n && !isSpace(t[i]) && t[i] != '/' && t[i] != '>' && t[i] != '=' && !atAsp(i))
            ++i;
        a.name.end = i;
        while (i < n && isSpace(t[i]))
            ++i;
        if (i < n && t[i] == '=') {
            a.equals = i++;
            while (i < n && isSpace(t[i]))
                ++i;
            if (i < n && (t[i] == '"' || t[i] == '\'')) {
                a.quote = t[i];
                a.value.start = ++i;
                while (i < n && t[i] != a.quote)
                    i = atAsp(i) ? asp(i, element, index) : i + 1;
                a.value.end = i;
                if (i < n)
                    ++i;
            } else {
                a.value.start = i;
                while (i < n && !isSpace(t[i]) && t[i] != '>')
                    i = atAsp(i) ? asp(i, element, index) : i + 1;
                a.value.end = i;
            }
            if (i >= n) { // the page ends in the value: it may go on when more is typed
                a.value.end = std::min(a.value.end, n);
                if (element >= 0)
                    m.m_attributes.append(a);
                break;
            }
        }
        if (element >= 0)
            m.m_attributes.append(a);
    }
    *complete = false;
    return n;
}

// The raw text of an element from i up to its end tag's '<' (or the page's end), recorded; <% %>
// blocks in it are skipped over.
qsizetype Walk::rawText(qsizetype i, int element, int id)
{
    const QByteArray &name = m_names[id].name;
    const Kind kind = name == "script" ? Kind::Script : name == "style" ? Kind::Style : Kind::RawText;
    const int region = int(m.m_regions.size());
    addRegion(kind, i, n, element);
    qsizetype at = i;
    for (;;) {
        at = t.indexOf('<', at);
        if (at < 0 || at + 1 >= n) {
            at = n;
            break;
        }
        if (t[at + 1] == '%') {
            at = asp(at, element, -1);
            continue;
        }
        const qsizetype after = at + 2 + name.size();
        if (t[at + 1] == '/' && after <= n) {
            bool same = true;
            for (qsizetype k = 0; k < name.size() && same; ++k)
                same = lower(t[at + 2 + k]) == name[k];
            if (same && (after == n || isSpace(t[after]) || t[after] == '/' || t[after] == '>'))
                break;
        }
        ++at;
    }
    m.m_regions[region].span.end = at;
    return at;
}

void Walk::push(int element, int id)
{
    const int d = depth();
    m_open.push_back(element);
    m_openName.push_back(id);
    m_names[id].open.push_back(d);
    const quint32 traits = m_names[id].traits;
    for (int b = 0; b < Stacked; ++b)
        if (traits & (1u << b))
            m_traitOpen[b].push_back(d);
}

// Ends the open elements above the first size at at.
void Walk::popTo(int size, qsizetype at)
{
    while (depth() > size) {
        const int id = m_openName.back();
        const quint32 traits = m_names[id].traits;
        m.m_elements[m_open.back()].end = at;
        m_names[id].open.pop_back();
        for (int b = 0; b < Stacked; ++b)
            if (traits & (1u << b))
                m_traitOpen[b].pop_back();
        m_open.pop_back();
        m_openName.pop_back();
    }
}

// Ends the innermost open element of the set match with those above it, unless an element of the
// set stop is open above it.
void Walk::endOpen(qsizetype at, quint32 match, quint32 stop)
{
    const int found = innermost(match);
    if (found >= 0 && found >= innermost(stop))
        popTo(found, at);
}

void Walk::impliedEnds(quint32 traits, qsizetype at)
{
    if (traits & ListItem)
        endOpen(at, ListItem, ListWall);
    else if (traits & Definition)
        endOpen(at, Definition, ListWall);
    if ((traits & EndsParagraph) || ((traits & Table) && !m_quirks))
        endOpen(at, Paragraph, Wall | Button);
    if ((traits & Heading) && depth() > 0 && (topName().traits & Heading))
        popTo(depth() - 1, at);
    if (traits & Cell)
        endOpen(at, Cell, CellWall);
    else if (traits & Row)
        endOpen(at, Row, RowWall);
    else if (traits & TableSection)
        endOpen(at, TableSection, SectionWall);
    else if (traits & (Option | Optgroup)) {
        if (depth() > 0 && (topName().traits & Option))
            popTo(depth() - 1, at);
        if ((traits & Optgroup) && depth() > 0 && (topName().traits & Optgroup))
            popTo(depth() - 1, at);
    } else if (traits & Anchor)
        endOpen(at, Anchor, Wall);
}

void Walk::start(int id, qsizetype at, const Span &name, qsizetype tagEnd, bool selfClosing, int firstAttribute,
                 bool complete)
{
    const quint32 traits = m_names[id].traits;
    m_modeSet = true;
    if (complete) // a tag the page ends in does not count yet
        impliedEnds(traits, at);
    Element e;
    e.name = m_names[id].name;
    e.nameSpan = name;
    e.start = at;
    e.tagEnd = e.end = tagEnd;
    e.parent = m_open.empty() ? -1 : m_open.back();
    e.firstAttribute = firstAttribute;
    e.attributeCount = int(m.m_attributes.size()) - firstAttribute;
    e.selfClosing = selfClosing;
    e.isVoid = traits & Void;
    e.unfinished = !complete;
    m.m_elements.append(std::move(e));
    const bool foreign = innermost(Foreign) >= 0 || (traits & Foreign);
    if (complete && !(traits & Void) && !(selfClosing && foreign))
        push(int(m.m_elements.size() - 1), id);
}

void Walk::end(int id, qsizetype at, qsizetype tagEnd)
{
    EndTag tag{m_names[id].name, {at, tagEnd}, -1};
    const quint32 traits = m_names[id].traits;
    const int found = innermostNamed(id);
    // What limits the search for the element to end: the default scope, and for a p also a
    // button, for an li a list.
    const quint32 stop = Wall | (traits & Paragraph ? quint32(Button) : 0u) | (traits & ListItem ? quint32(List) : 0u);
    if (traits & Html) {
        // The body goes on to the end of the page; its end tag is noted.
        if (found >= 0 && m.m_elements[m_open[found]].endTag.isNull()) {
            tag.element = m_open[found];
            m.m_elements[tag.element].endTag = tag.span;
        }
    } else if (found >= 0 && ((traits & TablePart) || innermost(stop) <= found)) {
        tag.element = m_open[found];
        const std::vector<int> &blocks = m_traitOpen[bitOf(Special)];
        const auto furthest = std::upper_bound(blocks.begin(), blocks.end(), found);
        if ((traits & Formatting) && furthest != blocks.end()) {
            adopt(found, *furthest, at, tag);
        } else {
            popTo(found + 1, at);
            m.m_elements[tag.element].endTag = tag.span;
            popTo(found, tagEnd);
        }
    }
    m.m_endTags.append(std::move(tag));
}

// The end tag of a formatting element with a block open inside it ("<font><center>x</font>y"):
// it ends that element, and what lies between the two where the block starts; the block and
// what is open in it stay open, the block now in the formatting element's parent.
void Walk::adopt(int formatting, int furthest, qsizetype at, EndTag &tag)
{
    std::vector<std::pair<int, int>> kept; // element and name, from the block up
    for (int d = furthest; d < depth(); ++d)
        kept.emplace_back(m_open[d], m_openName[d]);
    const int block = m_open[furthest];
    popTo(furthest, at); // their ends are set again when they end
    popTo(formatting + 1, m.m_elements[block].start);
    Element &e = m.m_elements[tag.element];
    e.endTag = tag.span;
    popTo(formatting, tag.span.end);
    m.m_elements[block].parent = e.parent;
    for (const auto &[element, name] : kept)
        push(element, name);
}

void Walk::run()
{
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = t.indexOf('<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        const QByteArrayView rest = t.sliced(lt);
        const char c = t[lt + 1];
        if (c == '%') {
            i = asp(lt, -1, -1);
        } else if (rest.startsWith("<!--")) {
            if (lt + 4 < n && t[lt + 4] == '>')
                i = lt + 5;
            else if (rest.startsWith("<!--->"))
                i = lt + 6;
            else {
                const qsizetype close = t.indexOf("-->", lt + 4);
                i = close < 0 ? n : close + 3;
            }
            addRegion(Kind::Comment, lt, i);
        } else if (rest.startsWith("<![CDATA[")) {
            const qsizetype close = t.indexOf("]]>", lt + 9);
            i = close < 0 ? n : close + 3;
            addRegion(Kind::Cdata, lt, i);
        } else if (c == '!' || c == '?' || (c == '/' && lt + 2 < n && !isLetter(t[lt + 2]))) {
            const qsizetype close = t.indexOf('>', lt + 2);
            i = close < 0 ? n : close + 1;
            addRegion(c == '!' ? Kind::Doctype : c == '?' ? Kind::Instruction : Kind::Comment, lt, i);
            if (c == '!' && !m_modeSet && startsWithNoCase(rest.sliced(2), "doctype")) {
                m_modeSet = true;
                m_quirks = quirksDoctype(t.sliced(lt, i - lt - (t[i - 1] == '>' ? 1 : 0)));
            }
        } else if (isLetter(c) || c == '/') {
            const bool closing = c == '/';
            Span name{lt + (closing ? 2 : 1), 0};
            qsizetype j = name.start;
            while (j < n && !isSpace(t[j]) && t[j] != '/' && t[j] != '>' && !atAsp(j))
                ++j;
            name.end = j;
            if (name.size() == 0) // "</" at the page's end
                break;
            const int id = nameId(name.start, name.end);
            bool selfClosing = false;
            bool complete = true;
            const int element = closing ? -1 : int(m.m_elements.size());
            const int firstAttribute = int(m.m_attributes.size());
            const qsizetype after = tag(j, element, &selfClosing, &complete);
            i = after;
            if (closing) {
                if (complete)
                    end(id, lt, after);
                else
                    m.m_endTags.append({m_names[id].name, {lt, after}, -1});
                continue;
            }
            start(id, lt, name, after, selfClosing, firstAttribute, complete);
            if (!complete)
                break;
            if (m_names[id].name == "plaintext") {
                addRegion(Kind::RawText, after, n, element);
                break;
            }
            if (m_names[id].traits & RawTextTrait)
                i = rawText(after, element, id);
        } else {
            i = lt + 1;
        }
    }
    popTo(0, n);
}

namespace {
std::atomic<quint64> walks{0}, walked{0};
}

Markup::Markup(QByteArrayView text)
{
    walks.fetch_add(1, std::memory_order_relaxed);
    walked.fetch_add(quint64(text.size()), std::memory_order_relaxed);
    Walk(*this, text).run();
}

quint64 Markup::walksMade()
{
    return walks.load(std::memory_order_relaxed);
}

quint64 Markup::bytesWalked()
{
    return walked.load(std::memory_order_relaxed);
}

int Markup::startTagAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_elements.begin(), m_elements.end(), offset,
                                        [](qsizetype p, const Element &e) { return p < e.start; });
    if (after == m_elements.begin())
        return -1;
    const int e = int(after - m_elements.begin()) - 1;
    return offset < m_elements[e].tagEnd ? e : -1;
}

int Markup::endTagAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_endTags.begin(), m_endTags.end(), offset,
                                        [](qsizetype p, const EndTag &e) { return p < e.span.start; });
    if (after == m_endTags.begin())
        return -1;
    const int k = int(after - m_endTags.begin()) - 1;
    return m_endTags[k].span.contains(offset) ? k : -1;
}

Region Markup::regionAt(qsizetype offset) const
{
    // The last region of the list that starts at or before offset, if it holds it.
    auto within = [&](const QList<int> &list) -> const Region * {
        const auto after = std::upper_bound(list.begin(), list.end(), offset,
                                            [this](qsizetype p, int r) { return p < m_regions[r].span.start; });
        if (after == list.begin())
            return nullptr;
        const Region &r = m_regions[*(after - 1)];
        return r.span.contains(offset) ? &r : nullptr;
    };
    if (const Region *r = within(m_aspRegions))
        return *r;
    if (const Region *r = within(m_otherRegions))
        return *r;
    if (const int e = startTagAt(offset); e >= 0) {
        const Element &element = m_elements[e];
        if (element.nameSpan.contains(offset))
            return {Kind::TagName, element.nameSpan, e, -1};
        const auto first = m_attributes.begin() + element.firstAttribute;
        const auto last = first + element.attributeCount;
        const auto after =
            std::upper_bound(first, last, offset, [](qsizetype p, const Attribute &a) { return p < a.name.start; });
        if (after != first) {
            const Attribute &a = *(after - 1);
            const int index = int(after - 1 - m_attributes.begin());
            if (a.name.contains(offset))
                return {Kind::AttributeName, a.name, e, index};
            const Span value{a.quotedValue().start, std::min(a.quotedValue().end, element.tagEnd)};
            if (value.contains(offset))
                return {Kind::AttributeValue, value, e, index};
        }
        return {Kind::StartTag, {element.start, element.tagEnd}, e, -1};
    }
    if (const int k = endTagAt(offset); k >= 0)
        return {Kind::EndTag, m_endTags[k].span, m_endTags[k].element, -1};
    return {};
}

int Markup::elementAt(qsizetype offset) const
{
    // The last element that starts at or before offset; the one that holds it is that one or one
    // of its ancestors.
    const auto after = std::upper_bound(m_elements.begin(), m_elements.end(), offset,
                                        [](qsizetype p, const Element &e) { return p < e.start; });
    int e = int(after - m_elements.begin()) - 1;
    while (e >= 0 && m_elements[e].end <= offset)
        e = m_elements[e].parent;
    return e;
}

QList<int> Markup::openAt(qsizetype offset) const
{
    QList<int> open;
    for (int e = elementAt(offset); e >= 0; e = m_elements[e].parent)
        open.prepend(e);
    return open;
}

Span Markup::partnerOf(qsizetype offset) const
{
    if (const int e = startTagAt(offset); e >= 0)
        return m_elements[e].endTag;
    if (const int k = endTagAt(offset); k >= 0 && m_endTags[k].element >= 0) {
        const Element &e = m_elements[m_endTags[k].element];
        return {e.start, e.tagEnd};
    }
    return {};
}

} // namespace markup
