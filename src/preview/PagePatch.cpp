/*
 * Turns the difference between the text a page was shown from and a new text into a script that
 * alters the page in place, or into a reload when the outcome is not certain. The two texts are
 * first reduced to one changed byte range. If both walks have the same elements, end tags and
 * regions around it, only a text run, a start tag, a style sheet or a textarea is patched;
 * otherwise the content of the smallest enclosing element that can take it is sent anew. Element
 * indices tie the old walk, the new walk and the page map together, so the checks on structure
 * must come before an index is used across them. The last function also builds the map that goes
 * with the patched page, where one can be derived.
 */
#include "preview/PagePatch.h"

#include "encoding/CodePage.h"
#include "markup/Markup.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace preview {

namespace {

using markup::Element;
using markup::Kind;
using markup::Markup;
using markup::Region;
using markup::Span;

bool oneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

// HTML parsers reopen these elements by themselves when something else closes them too early, so
// one source tag can give several elements in the page. misnested() rests on this list.
bool isFormatting(const QByteArray &name)
{
    return oneOf(name,
                 {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// The bytes [from, oldEnd) of the old text became [from, newEnd) of the new one.
struct Change {
    // All three are byte offsets. Both ranges share their start, so an insertion has oldEnd ==
    // from and a deletion has newEnd == from.
    qsizetype from = 0;
    qsizetype oldEnd = 0;
    qsizetype newEnd = 0;

    qsizetype delta() const { return newEnd - oldEnd; }
    // y is where the offset x of the old text is in the new one (x outside the change).
    bool maps(qsizetype x, qsizetype y) const
    {
        if (x < from)
            return y == x;
        if (x > oldEnd)
            return y == x + delta();
        // With three bytes inserted at 10, the old offset 10 may now be 10 (something that ended
        // there) or 13 (something that started there). Both are accepted, since the offset alone
        // does not tell which it was.
        if (x == from && x == oldEnd) // an insertion: before or after it
            return y == x || y == x + delta();
        if (x == from)
            return y == x;
        if (x == oldEnd)
            return y == x + delta();
        // Strictly inside replaced bytes no old offset has a counterpart, so a boundary there
        // counts as not kept.
        return false;
    }
    bool maps(const Span &x, const Span &y) const
    {
        // A null span matches only a null one: an end tag that appears or disappears is a change
        // of structure.
        return x.isNull() ? y.isNull() : !y.isNull() && maps(x.start, y.start) && maps(x.end, y.end);
    }
};

Change changeBetween(const QByteArray &a, const QByteArray &b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    // The common tail may only use what the common head left of the shorter text, or the two would
    // overlap on repeated bytes. For "aa" becoming "aaa" the head is 2 and the tail 0, which gives
    // the insertion [2, 3).
    const qsizetype head = std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin();
    const qsizetype tail = std::mismatch(a.rbegin(), a.rbegin() + (shorter - head), b.rbegin()).first - a.rbegin();
    Change c{head, a.size() - tail, b.size() - tail};
    // An insertion or deletion of markup may be seen as starting just after its first '<' (a tag
    // typed before an end tag): it is slid back to start with its own '<'.
    const QByteArray &longer = c.oldEnd > c.from ? a : b;
    // Sliding works only for a pure insertion or deletion, and only while the byte before the
    // range equals its last byte, since the result then describes the same edit. From "<p></p>" to
    // "<p><b></b></p>" the first guess is the insertion [4, 11), "b></b><"; one step back makes it
    // [3, 10), "<b></b>". The 64 steps bound the search.
    const qsizetype end = std::max(c.oldEnd, c.newEnd);
    if (c.oldEnd == c.from || c.newEnd == c.from)
        for (qsizetype k = 1; k <= 64 && c.from - k >= 0 && longer[c.from - k] == longer[end - k]; ++k)
            if (longer[c.from - k] == '<') {
                c = {c.from - k, c.oldEnd - k, c.newEnd - k};
                break;
            }
    return c;
}

// An element without an end tag of its own has its content reach to where it was ended.
qsizetype contentEnd(const Element &e)
{
    return e.endTag.isNull() ? e.end : e.endTag.start;
}

// Counts e itself as well as its ancestors; -1, for no element, gives false.
bool inHead(const Markup &m, int e)
{
    for (; e >= 0; e = m.elements()[e].parent)
        if (m.elements()[e].name == "head")
            return true;
    return false;
}

bool inForeign(const Markup &m, int e)
{
    for (; e >= 0; e = m.elements()[e].parent)
        if (oneOf(m.elements()[e].name, {"svg", "math"}))
            return true;
    return false;
}

// Only the last element can be the one the text breaks off in, so looking at it is enough.
bool unfinished(const Markup &m)
{
    return !m.elements().isEmpty() && m.elements().last().unfinished;
}

// Formatting elements the parser would copy or move about (ended by something other than their
// own end tag, or ended while an element in them is still open): what the page holds there is
// not what a walk of the source says, and new content there might be built differently.
bool misnested(const Markup &m)
{
    const QList<Element> &elements = m.elements();
    for (const Element &e : elements) {
        // A formatting element still open at the very end of the text is let through, as nothing
        // follows it that could be wrapped in a copy.
        if (isFormatting(e.name) && e.endTag.isNull() && e.end < m.size())
            return true;
        if (e.isVoid || !e.endTag.isNull())
            continue;
        for (int p = e.parent; p >= 0; p = elements[p].parent)
            if (isFormatting(elements[p].name)) {
                // An unclosed element that ends at or after the end tag of the nearest formatting
                // element around it was still open when that tag came. The walk up stops at that
                // nearest one, whichever way the test goes.
                if (!elements[p].endTag.isNull() && e.end >= elements[p].endTag.start)
                    return true;
                break;
            }
    }
    return false;
}

// Bytes held as characters of their own (stray bytes, zero bytes) read differently in the page.
bool hasStray(QByteArrayView bytes)
{
    return codepage::holdsBytes(bytes.data(), bytes.size());
}

// Source text the page reads as the walk does: no stray bytes, no server block.
bool plain(QByteArrayView source)
{
    return !hasStray(source) && !source.contains("<%");
}

// The parser drops a line end right after the start tag of pre, listing and textarea.
bool startsWithLineEnd(QByteArrayView source)
{
    return source.startsWith('\n') || source.startsWith('\r');
}

QString js(QByteArrayView source)
{
    const QString text = QString::fromUtf8(source);
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// The arguments are pasted in as script source, so strings must have gone through js() before. The
// last statement makes the function's answer the value of the whole script.
QString call(const char *function, const QStringList &arguments)
{
    return QLatin1String("var answer = window.__quilloraPatch.") + QLatin1String(function) + QLatin1Char('(') +
           arguments.join(QLatin1Char(',')) + QLatin1String(");\nanswer;\n");
}

QString number(qsizetype n)
{
    return QString::number(n);
}

// Line ends and zeros as the parser reads them, for a style sheet's text.
QString styleText(QByteArrayView source)
{
    // Pairs go first: replacing the single carriage returns before them would turn one CR LF into
    // two line ends.
    QString text = QString::fromUtf8(source);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0), QChar(0xfffd));
    return text;
}

// The two texts, their walks and the map of the old one.
struct Pages {
    // Apart from change these are references, so a Pages must not outlive the texts, walks and map
    // it was made from.
    const PageMap &map;
    const QByteArray &before;
    const Markup &was;
    const QByteArray &text;
    const Markup &page;
    Change change;

    // Takes an index of the old walk. A new-walk index may be passed only where the two are known
    // to agree, as after sameStructure(). An index out of range gives -1, the same as an element
    // with no rendered counterpart.
    int rendered(int e) const { return e >= 0 && e < map.rendered().size() ? map.rendered()[e] : -1; }
};

// Every element, end tag and region kept in both walks, outside the change.
bool sameStructure(const Pages &p)
{
    const Change &c = p.change;
    const QList<Element> &a = p.was.elements();
    const QList<Element> &b = p.page.elements();
    // Equal counts come first, because the loops below pair the lists by index.
    if (a.size() != b.size() || p.was.endTags().size() != p.page.endTags().size() ||
        p.was.regions().size() != p.page.regions().size())
        return false;
    // Attributes are left out of the comparison on purpose of the result: a changed attribute
    // inside a tag passes here and is picked up by tagPatch().
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].parent != b[i].parent || a[i].isVoid != b[i].isVoid ||
            a[i].selfClosing != b[i].selfClosing || !c.maps(a[i].start, b[i].start) ||
            !c.maps(a[i].tagEnd, b[i].tagEnd) || !c.maps(a[i].end, b[i].end) || !c.maps(a[i].endTag, b[i].endTag) ||
            !c.maps(a[i].nameSpan, b[i].nameSpan))
            return false;
    for (qsizetype i = 0; i < p.was.endTags().size(); ++i) {
        const markup::EndTag &x = p.was.endTags()[i];
        const markup::EndTag &y = p.page.endTags()[i];
        if (x.name != y.name || x.element != y.element || !c.maps(x.span, y.span))
            return false;
    }
    for (qsizetype i = 0; i < p.was.regions().size(); ++i) {
        const Region &x = p.was.regions()[i];
        const Region &y = p.page.regions()[i];
        if (x.kind != y.kind || x.element != y.element || !c.maps(x.span, y.span))
            return false;
    }
    return true;
}

// What the bytes [a, b) are part of, when all of them are part of one thing: a text run, one
// start tag (any part of it but its name), one raw-text content.
std::optional<Region> placeOf(const Markup &m, qsizetype a, qsizetype b)
{
    // The range must not be empty, since its last byte is looked up at b - 1; smallPatch() asks
    // only about a side that has bytes.
    const Region first = m.regionAt(a);
    const Region last = m.regionAt(b - 1);
    auto inTag = [](Kind k) { return k == Kind::StartTag || k == Kind::AttributeName || k == Kind::AttributeValue; };
    // A change may run from an attribute's name into its value, or over several attributes. These
    // count as one place as long as they belong to the same tag.
    if (inTag(first.kind) && inTag(last.kind) && first.element == last.element)
        return Region{Kind::StartTag, {}, first.element, -1};
    if (first.kind != last.kind || first.span != last.span || first.element != last.element)
        return std::nullopt;
    return first;
}

// The text run holding the bytes [a, b), which hold no markup: from the end of what is before them
// to the start of what follows.
Span textRun(const Markup &m, qsizetype a, qsizetype b)
{
    // Starts with the whole text and narrows it from both sides by the nearest element, end tag
    // and region. In "<p>ab<b>c</b>de</p>", with a change to "d" at [13, 14), the b start tag
    // raises the start to 8, its end tag to 13, and the end tag of p lowers the end to 15: the run
    // is "de". The binary searches need the lists sorted by start.
    Span run{0, m.size()};
    const QList<Element> &elements = m.elements();
    const auto e = std::lower_bound(elements.begin(), elements.end(), a,
                                    [](const Element &x, qsizetype p) { return x.start < p; });
    if (e != elements.begin())
        run.start = std::max(run.start, (e - 1)->tagEnd);
    const auto eNext =
        std::lower_bound(e, elements.end(), b, [](const Element &x, qsizetype p) { return x.start < p; });
    if (eNext != elements.end())
        run.end = std::min(run.end, eNext->start);
    auto bySpan = [&](const auto &list, auto spanOf) {
        const auto at = std::lower_bound(list.begin(), list.end(), a,
                                         [&](const auto &x, qsizetype p) { return spanOf(x).start < p; });
        if (at != list.begin())
            run.start = std::max(run.start, spanOf(*(at - 1)).end);
        const auto next =
            std::lower_bound(at, list.end(), b, [&](const auto &x, qsizetype p) { return spanOf(x).start < p; });
        if (next != list.end())
            run.end = std::min(run.end, spanOf(*next).start);
    };
    bySpan(m.endTags(), [](const markup::EndTag &t) { return t.span; });
    bySpan(m.regions(), [](const Region &r) { return r.span; });
    return run;
}

PagePatch reload()
{
    return {};
}

PagePatch textPatch(const Pages &p, bool onNewSide)
{
    const Change &c = p.change;
    const Markup &m = onNewSide ? p.page : p.was;
    // The run is looked up on the side that has the changed bytes, and the other side follows by
    // moving its end by delta(). If "abc" became "abXc", the new run is [0, 4), delta is 1 and the
    // old run is [0, 3).
    const Span run = onNewSide ? textRun(m, c.from, c.newEnd) : textRun(m, c.from, c.oldEnd);
    const Span oldRun = onNewSide ? Span{run.start, run.end - c.delta()} : run;
    const Span newRun = onNewSide ? run : Span{run.start, run.end + c.delta()};
    const int parent = m.elementAt(c.from);
    if (parent < 0 || p.rendered(parent) < 0 || inHead(m, parent))
        return reload();
    const Element &pe = m.elements()[parent];
    // The parser moves or drops text placed directly in tables and in some of the others, so the
    // text node may not sit where the source has it.
    if (oneOf(pe.name, {"html", "head", "table", "tbody", "thead", "tfoot", "tr", "colgroup", "frameset", "template"}))
        return reload();
    const QByteArrayView before = QByteArrayView(p.before).sliced(oldRun.start, oldRun.size());
    const QByteArrayView after = QByteArrayView(p.text).sliced(newRun.start, newRun.size());
    if (hasStray(before) || hasStray(after))
        return reload();
    // This matters only for a run that touches the start tag; further in, the line end is kept as
    // ordinary text.
    if (oneOf(pe.name, {"pre", "listing", "textarea"}) && run.start == pe.tagEnd &&
        (startsWithLineEnd(before) || startsWithLineEnd(after)))
        return reload();

    // The element before the run in the same parent, and the comments and text between them.
    const QList<Element> &elements = m.elements();
    // Begins at the last element that starts before the run and climbs until it is a direct child
    // of parent. Reaching parent itself means that no element precedes the run there, and the
    // anchor becomes -1.
    int anchor = int(std::lower_bound(elements.begin(), elements.end(), run.start,
                                      [](const Element &x, qsizetype q) { return x.start < q; }) -
                     elements.begin()) -
                 1;
    while (anchor >= 0 && anchor != parent && elements[anchor].parent != parent)
        anchor = elements[anchor].parent;
    if (anchor < 0)
        return reload();
    if (anchor == parent)
        anchor = -1;
    else if (p.rendered(anchor) < 0)
        return reload();
    const qsizetype from = anchor < 0 ? pe.tagEnd : elements[anchor].end;
    // An end tag in this stretch closed nothing that the search for the anchor accounts for, and
    // the parser may still build a node from it: a lone </p> makes an empty p.
    for (const markup::EndTag &t : m.endTags())
        if (t.span.start >= from && t.span.start < run.start)
            return reload();
    // One letter per node between the anchor and the run: t for text, c for a comment. With the
    // stretch starting at 10 and comments at [12, 20) and [20, 28) the shape is "tcc": text comes
    // before the first comment, and nothing lies between the two.
    QString shape;
    qsizetype at = from;
    for (const Region &r : m.regions()) {
        if (r.span.start < from || r.span.start >= run.start)
            continue;
        if (r.kind != Kind::Comment)
            return reload();
        if (r.span.start > at)
            shape += QLatin1Char('t');
        shape += QLatin1Char('c');
        at = r.span.end;
    }
    // A node made where there was none: what follows must be known, and nothing may be copied in.
    int next = -2;
    // An empty old run has no text node to change, so the place is given by what follows. Here
    // next stays -2, and the patch is refused, if neither a child of parent nor the end of its
    // content comes directly after, for instance when a comment does. With an old run that has
    // bytes, -2 is simply passed on.
    if (oldRun.size() == 0) {
        const auto following = std::lower_bound(elements.begin(), elements.end(), run.end,
                                                [](const Element &x, qsizetype q) { return x.start < q; });
        if (following != elements.end() && following->start == run.end && following->parent == parent)
            next = p.rendered(int(following - elements.begin()));
        else if (run.end == contentEnd(pe))
            next = -1;
        if (next == -2 || misnested(p.page))
            return reload();
    }
    PagePatch patch;
    patch.kind = PagePatch::Kind::Text;
    patch.script = call("text", {number(p.rendered(parent)), js(pe.name), number(anchor < 0 ? -1 : p.rendered(anchor)),
                                 js(shape.toLatin1()), number(next), js(before), js(after), QStringLiteral("false")});
    return patch;
}

// Element e's content before and after the change.
std::pair<QByteArrayView, QByteArrayView> contentOf(const Pages &p, int e)
{
    // The same index is used in both walks, so this holds only after sameStructure().
    const Element &a = p.was.elements()[e];
    const Element &b = p.page.elements()[e];
    return {QByteArrayView(p.before).sliced(a.tagEnd, contentEnd(a) - a.tagEnd),
            QByteArrayView(p.text).sliced(b.tagEnd, contentEnd(b) - b.tagEnd)};
}

PagePatch textareaPatch(const Pages &p, int e)
{
    const auto [before, after] = contentOf(p, e);
    if (p.rendered(e) < 0 || !plain(before) || !plain(after) || startsWithLineEnd(before) || startsWithLineEnd(after))
        return reload();
    PagePatch patch;
    patch.kind = PagePatch::Kind::Text;
    // Shares the text function of the page: no anchor, no nodes before the text, none after it.
    // The last argument, true here and false in textPatch(), marks the textarea.
    patch.script = call("text", {number(p.rendered(e)), js("textarea"), QStringLiteral("-1"), js(""),
                                 QStringLiteral("-1"), js(before), js(after), QStringLiteral("true")});
    return patch;
}

// The attributes of one start tag as written, by lower-case name and raw value.
QList<std::pair<QByteArray, QByteArray>> attributesOf(const Markup &m, const QByteArray &text, int e)
{
    // Duplicates stay in the list in source order, and values keep their character references
    // unread; a missing value and an empty one compare equal.
    QList<std::pair<QByteArray, QByteArray>> out;
    const Element &element = m.elements()[e];
    for (int k = 0; k < element.attributeCount; ++k) {
        const markup::Attribute &a = m.attributes()[element.firstAttribute + k];
        out.append({text.mid(a.name.start, a.name.size()).toLower(),
                    a.value.isNull() ? QByteArray() : text.mid(a.value.start, a.value.size())});
    }
    return out;
}

PagePatch tagPatch(const Pages &p, int e)
{
    const Element &a = p.was.elements()[e];
    const Element &b = p.page.elements()[e];
    if (p.rendered(e) < 0 || inHead(p.page, e) ||
        oneOf(b.name, {"html", "head", "body", "frameset", "script", "style", "base", "template"}))
        return reload();
    // From the end of the name up to and including the closing bracket, so all attributes are sent
    // as written, before and after.
    const QByteArrayView before = QByteArrayView(p.before).sliced(a.nameSpan.end, a.tagEnd - a.nameSpan.end);
    const QByteArrayView after = QByteArrayView(p.text).sliced(b.nameSpan.end, b.tagEnd - b.nameSpan.end);
    if (!plain(before) || !plain(after))
        return reload();
    // A handler that a load would run (onload, onerror) is not set by a patch.
    const auto was = attributesOf(p.was, p.before, e);
    const auto now = attributesOf(p.page, p.text, e);
    // Looking in both directions catches a handler that was added, removed or altered; altering
    // one makes its old pair missing from the new list. Handlers that stayed the same do not
    // prevent the patch.
    for (const auto &list : {std::pair(&was, &now), std::pair(&now, &was)})
        for (const auto &attribute : *list.first)
            if (attribute.first.startsWith("on") && !list.second->contains(attribute))
                return reload();
    PagePatch patch;
    patch.kind = PagePatch::Kind::Tag;
    // The map's name is preferred because it is the one the page uses: a source tag "image" is
    // listed there as "img".
    patch.script = call("tag", {number(p.rendered(e)), js(e < p.map.source().size() ? p.map.source()[e].name : b.name),
                                js(before), js(after)});
    return patch;
}

PagePatch stylePatch(const Pages &p, int e)
{
    const auto [before, after] = contentOf(p, e);
    // The kind of a region alone is not enough: the change must lie in the content of a style
    // element, whose whole text is then sent.
    if (p.page.elements()[e].name != "style" || p.rendered(e) < 0 || !plain(before) || !plain(after))
        return reload();
    PagePatch patch;
    patch.kind = PagePatch::Kind::Style;
    patch.script =
        call("style", {number(p.rendered(e)), js(styleText(before).toUtf8()), js(styleText(after).toUtf8())});
    return patch;
}

// A change that keeps every element, end tag and comment where it was.
PagePatch smallPatch(const Pages &p)
{
    const Change &c = p.change;
    std::optional<Region> was, now;
    // An empty side has no place and is not asked for one. Each side that has bytes must lie in a
    // single place, and when both have, it must be the same kind of place in the same element.
    if (c.oldEnd > c.from && !(was = placeOf(p.was, c.from, c.oldEnd)))
        return reload();
    if (c.newEnd > c.from && !(now = placeOf(p.page, c.from, c.newEnd)))
        return reload();
    if (was && now && (was->kind != now->kind || was->element != now->element))
        return reload();
    // The texts differ, so at least one side has bytes and one of the two is set. For a pure
    // deletion it is the old one.
    const Region &place = now ? *now : *was;
    switch (place.kind) {
    case Kind::Text:
        return textPatch(p, bool(now));
    case Kind::StartTag:
        return tagPatch(p, place.element);
    case Kind::Style:
        return stylePatch(p, place.element);
    // Of the raw-text elements only a textarea is patched here; a change in another one, or in a
    // comment, means a reload.
    case Kind::RawText:
        if (place.element >= 0 && p.page.elements()[place.element].name == "textarea")
            return textareaPatch(p, place.element);
        return reload();
    default:
        return reload();
    }
}

// The elements inside e (they follow it in source order).
int insideCount(const Markup &m, int e)
{
    const QList<Element> &elements = m.elements();
    // Source order puts the descendants directly after e, so counting can stop at the first
    // element that starts at or past the end of the content.
    const qsizetype end = contentEnd(elements[e]);
    int n = 0;
    while (e + 1 + n < elements.size() && elements[e + 1 + n].start < end)
        ++n;
    return n;
}

// The content of the smallest element around the change, when all outside it is kept.
PagePatch contentPatch(const Pages &p)
{
    const Change &c = p.change;
    const QList<Element> &a = p.was.elements();
    const QList<Element> &b = p.page.elements();
    int e = p.was.elementAt(c.from);
    for (; e >= 0; e = a[e].parent) {
        const Element &x = a[e];
        // The change must lie wholly in the content, touching neither the element's own start tag
        // nor its end tag.
        if (x.tagEnd > c.from || contentEnd(x) < c.oldEnd || e >= b.size())
            continue;
        const Element &y = b[e];
        // The same index must still be the same element, with only its end moved by the change. If
        // new markup closes it early or lets it run on, its parent is tried next.
        if (y.name == x.name && y.start == x.start && y.tagEnd == x.tagEnd && y.endTag.isNull() == x.endTag.isNull() &&
            contentEnd(y) == contentEnd(x) + c.delta() && y.end == x.end + c.delta())
            break;
    }
    if (e < 0)
        return reload();
    const Element &x = a[e];
    const Element &y = b[e];
    // These are refused because their content is read by rules of their own, as raw text or with
    // elements moved or left out, so content parsed separately could come out differently.
    if (p.rendered(e) < 0 || inHead(p.page, e) || inForeign(p.page, e) ||
        oneOf(y.name, {"html",   "head",     "table",    "tbody",    "thead",     "tfoot", "tr",     "colgroup",
                       "select", "template", "frameset", "textarea", "title",     "style", "script", "xmp",
                       "iframe", "noembed",  "noframes", "noscript", "plaintext", "object"}) ||
        misnested(p.page))
        return reload();
    const int oldInside = insideCount(p.was, e);
    const int newInside = insideCount(p.page, e);
    // With 10 elements, 2 of them inside, becoming 13 with 5 inside, shift is 3 and 8 lie outside
    // on both sides. If the outside counts differ, the change reached beyond the element.
    const int shift = newInside - oldInside;
    if (a.size() - oldInside != b.size() - newInside)
        return reload();
    // A script in the old content has already been part of the page, and replacing its element
    // would not undo what it did.
    for (int k = 0; k < oldInside; ++k)
        if (a[e + 1 + k].name == "script")
            return reload();
    // The map can be carried along when the page lists the element's own after it, in order.
    bool listedInOrder = true;
    // If e is rendered as 7 and its two descendants as 8 and 10, an element that the source lacks
    // sits at 9. The content can still be replaced, but planPatch() then builds no map for the
    // result.
    for (int k = 0; k < oldInside && listedInOrder; ++k)
        listedInOrder = p.rendered(e + 1 + k) == p.rendered(e) + 1 + k;
    // Indices up to e, -1 included, are the same in both walks; those after its content move by
    // shift.
    auto mapsParent = [&](int was, int now) { return was <= e ? now == was : now == was + shift; };
    // Elements before e start ahead of the change, so their start tags must be at equal offsets;
    // only their ends may lie behind it.
    for (int i = 0; i < e; ++i)
        if (a[i].name != b[i].name || a[i].parent != b[i].parent || a[i].start != b[i].start ||
            a[i].tagEnd != b[i].tagEnd || !c.maps(a[i].end, b[i].end) || !c.maps(a[i].endTag, b[i].endTag))
            return reload();
    for (qsizetype i = e + 1 + oldInside; i < a.size(); ++i) {
        const Element &u = a[i];
        const Element &v = b[i + shift];
        if (u.name != v.name || !mapsParent(u.parent, v.parent) || !c.maps(u.start, v.start) ||
            !c.maps(u.tagEnd, v.tagEnd) || !c.maps(u.end, v.end) || !c.maps(u.endTag, v.endTag))
            return reload();
    }
    for (int k = 0; k < newInside; ++k) {
        const Element &v = b[e + 1 + k];
        if (oneOf(v.name, {"script", "html", "head", "body", "frameset", "base"}) || v.unfinished)
            return reload();
    }
    // End tags and comments: the same outside; inside, nothing that ends what is outside, no
    // server block and no script.
    auto split = [](const auto &list, auto spanOf, qsizetype from, qsizetype to) {
        using Item = std::decay_t<decltype(list[0])>;
        QList<Item> before, inside, after;
        // Sorted by where an item starts, order kept. The end tag of e starts exactly at the end
        // of the content, so it falls in the last group and is compared with what is outside.
        for (const Item &item : list)
            (spanOf(item).start < from ? before : spanOf(item).start < to ? inside : after).append(item);
        return std::array<QList<Item>, 3>{before, inside, after};
    };
    const auto endSpan = [](const markup::EndTag &t) { return t.span; };
    const auto oldEnds = split(p.was.endTags(), endSpan, x.tagEnd, contentEnd(x));
    const auto newEnds = split(p.page.endTags(), endSpan, y.tagEnd, contentEnd(y));
    if (oldEnds[0].size() != newEnds[0].size() || oldEnds[2].size() != newEnds[2].size())
        return reload();
    for (qsizetype i = 0; i < oldEnds[0].size(); ++i)
        if (oldEnds[0][i].span != newEnds[0][i].span || oldEnds[0][i].element != newEnds[0][i].element)
            return reload();
    for (qsizetype i = 0; i < oldEnds[2].size(); ++i)
        if (!c.maps(oldEnds[2][i].span, newEnds[2][i].span) ||
            !mapsParent(oldEnds[2][i].element, newEnds[2][i].element))
            return reload();
    // An end tag in the new content must close one of the new inner elements. One that closes e or
    // an ancestor, or that matches nothing (-1), is refused.
    for (const markup::EndTag &t : newEnds[1])
        if (t.element <= e || t.element > e + newInside)
            return reload();
    const auto regionSpan = [](const Region &r) { return r.span; };
    const auto oldRegions = split(p.was.regions(), regionSpan, x.tagEnd, contentEnd(x));
    const auto newRegions = split(p.page.regions(), regionSpan, y.tagEnd, contentEnd(y));
    if (oldRegions[0].size() != newRegions[0].size() || oldRegions[2].size() != newRegions[2].size())
        return reload();
    for (qsizetype i = 0; i < oldRegions[0].size(); ++i)
        if (oldRegions[0][i].span != newRegions[0][i].span || oldRegions[0][i].kind != newRegions[0][i].kind)
            return reload();
    for (qsizetype i = 0; i < oldRegions[2].size(); ++i)
        if (!c.maps(oldRegions[2][i].span, newRegions[2][i].span) || oldRegions[2][i].kind != newRegions[2][i].kind)
            return reload();
    // The old content is searched too, as what a script or server block stood for in the page
    // cannot be told from the source.
    for (const auto *inside : {&oldRegions[1], &newRegions[1]})
        for (const Region &r : *inside)
            if (r.kind == Kind::Asp || r.kind == Kind::Script)
                return reload();
    const QByteArrayView source = QByteArrayView(p.text).sliced(y.tagEnd, contentEnd(y) - y.tagEnd);
    if (!plain(source))
        return reload();

    PagePatch patch;
    patch.kind = PagePatch::Kind::Content;
    patch.element = e;
    patch.inside = newInside;
    QStringList names;
    // The names as the page spells them, in source order, beside the count of elements that
    // spliced() needs.
    for (int k = 0; k < newInside; ++k)
        names << QString::fromLatin1(b[e + 1 + k].name == "image" ? QByteArray("img") : b[e + 1 + k].name);
    patch.names = names.join(QLatin1Char(' '));
    patch.listedInOrder = listedInOrder;
    patch.script = call("content", {number(p.rendered(e)), js(x.name), js(source)});
    return patch;
}

} // namespace

PagePatch planPatch(const PageMap &shown, const QByteArray &text, const markup::Markup &page)
{
    if (shown.text() == text) {
        PagePatch same;
        same.kind = PagePatch::Kind::Same;
        return same;
    }
    // Null for an empty map, which leaves nothing to compare with. The count check below guards
    // the index: map and walk must number the elements alike.
    const Markup *was = shown.markup();
    // (A page that ends inside a tag is left to a load: the map leaves that tag out.)
    if (!was || unfinished(*was) || unfinished(page) || was->elements().size() != shown.source().size())
        return reload();
    const Pages pages{shown, shown.text(), *was, text, page, changeBetween(shown.text(), text)};
    // The choice is final: when the structure is kept but smallPatch() declines, the wider
    // contentPatch() is not tried.
    return sameStructure(pages) ? smallPatch(pages) : contentPatch(pages);
}

PlannedPatch planPatch(std::shared_ptr<const PageMap> shown, const QByteArray &text,
                       std::shared_ptr<const markup::Markup> walked)
{
    // shown must not be null. It is moved into the result here, so from now on it is reached
    // through planned.shown.
    PlannedPatch planned{{}, text, std::move(shown), nullptr};
    // The walk made or given here is shared with the next map, so the new text need not be walked
    // again for it.
    if (!walked)
        walked = std::make_shared<const Markup>(text);
    planned.patch = planPatch(*planned.shown, text, *walked);
    switch (planned.patch.kind) {
    case PagePatch::Kind::Reload:
        break;
    case PagePatch::Kind::Content:
        // spliced() numbers the new elements straight on from e and shifts those after them, which
        // holds only when the old ones were listed that way. Otherwise next stays null and the
        // caller has a patch without a map.
        if (planned.patch.listedInOrder)
            planned.next = std::make_shared<const PageMap>(
                planned.shown->spliced(text, walked, planned.patch.element, planned.patch.inside));
        break;
    default:
        // For the kinds that keep the elements as they are, an unchanged text included, the old
        // matches stay valid and only the offsets are taken from the new walk.
        planned.next = std::make_shared<const PageMap>(planned.shown->followed(text, walked));
        break;
    }
    return planned;
}

} // namespace preview
