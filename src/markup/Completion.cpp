#include "markup/Completion.h"

#include <algorithm>
#include <cstring>
#include <string.h>
#include <utility>

namespace markup {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9');
}

// The ranges are ASCII only, so a byte of a multi-byte character ends a name. isCssChar leaves out
// ':' and '.', which separate words in CSS.
bool isNameChar(char c)
{
    return isAlnum(c) || c == '-' || c == '_' || c == ':' || c == '.';
}

bool isCssChar(char c)
{
    return isAlnum(c) || c == '-' || c == '_';
}

qsizetype lastOf(QByteArrayView text, char c, qsizetype from, qsizetype before)
{
    // An empty range must leave here, as a negative length would become a huge size_t.
    if (before <= from)
        return -1;
    const void *hit = ::memrchr(text.data() + from, c, size_t(before - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

// The character reference being written before caret: the offset of its '&', or -1.
qsizetype referenceStart(QByteArrayView text, qsizetype caret, qsizetype from)
{
    // Steps back over at most 32 letters, digits and '#'. In "a&nb" with the caret at 4, j stops
    // at 2 and the result is 1; after "&amp;" the ';' stops it at once and the result is -1.
    qsizetype j = caret;
    while (j > from && caret - j < 32 && (isAlnum(text[j - 1]) || text[j - 1] == '#'))
        --j;
    return j > from && text[j - 1] == '&' ? j - 1 : -1;
}

// Completes a property or a value in the CSS between segmentStart and caret. inBlock is true for a
// style attribute, whose declarations have no braces around them; otherwise the braces before the
// word decide.
Completion cssCompletion(QByteArrayView text, qsizetype segmentStart, qsizetype caret, bool inBlock)
{
    Completion c;
    qsizetype word = caret;
    while (word > segmentStart && isCssChar(text[word - 1]))
        --word;
    const QByteArrayView segment = text.sliced(segmentStart, caret - segmentStart);
    // With neither mark present both sides are -1, which is not a comment.
    if (segment.lastIndexOf("/*") > segment.lastIndexOf("*/"))
        return c; // in a comment
    // Back to just after the separator that governs the word. Earlier words of the same value are
    // passed over, so "border: 1px so" still reaches the ':' and gives a value.
    qsizetype j = word;
    while (j > segmentStart && !std::strchr(":;{}", text[j - 1]))
        --j;
    if (!inBlock) {
        const qsizetype open = lastOf(text, '{', segmentStart, word);
        inBlock = open >= 0 && open > lastOf(text, '}', segmentStart, word);
    }
    if (!inBlock)
        return c; // a selector
    c.wordStart = word;
    // In "color: re" the word starts at 7 and j is 6, after the ':'; the name before it, 0 to 5,
    // is "color" and selects the values.
    if (j > segmentStart && text[j - 1] == ':') {
        qsizetype end = j - 1;
        while (end > segmentStart && isSpace(text[end - 1]))
            --end;
        qsizetype start = end;
        while (start > segmentStart && isCssChar(text[start - 1]))
            --start;
        if (start == end)
            return {};
        c.kind = CompletionKind::CssValue;
        c.attribute = text.sliced(start, end - start).toByteArray();
        c.candidates = vocabulary::cssValues(c.attribute);
    } else {
        c.kind = CompletionKind::CssProperty;
        c.candidates = vocabulary::cssProperties();
    }
    return c;
}

// The program's references (the 特殊字符 page) and the five that markup itself needs.
QList<vocabulary::Entry> references()
{
    QList<vocabulary::Entry> list = vocabulary::characterReferences();
    // Added only when the program's list lacks the name, so none of the five appears twice. They
    // go at the end, which is why the list is sorted afterwards.
    for (const auto &reference : {std::pair{"&amp;", u"&"}, std::pair{"&gt;", u">"}, std::pair{"&lt;", u"<"},
                                  std::pair{"&nbsp;", u"\u00A0"}, std::pair{"&quot;", u"\""}}) {
        const QByteArray name = reference.first;
        if (std::none_of(list.begin(), list.end(), [&](const vocabulary::Entry &e) { return e.name == name; }))
            list.append({name, false, QString::fromUtf16(reference.second)});
    }
    std::sort(list.begin(), list.end(),
              [](const vocabulary::Entry &a, const vocabulary::Entry &b) { return a.name < b.name; });
    return list;
}

Completion referenceCompletion(qsizetype amp)
{
    Completion c;
    c.kind = CompletionKind::CharacterReference;
    // The '&' belongs to the word, because the names in references() such as "&amp;" include it.
    c.wordStart = amp;
    c.candidates = references();
    return c;
}

// Whether the region r, which holds the byte before the caret, holds the caret too: it goes on
// after it, or it ends there without its closing mark (the walk's text ends in it).
bool holdsCaret(const Region &r, QByteArrayView text, qsizetype caret)
{
    if (r.span.end > caret)
        return true;
    const QByteArrayView s = text.sliced(r.span.start, r.span.size());
    switch (r.kind) {
    case Kind::Asp:
        return !(s.size() >= 4 && s.endsWith("%>"));
    case Kind::Comment:
        return s.startsWith("<!--") ? !(s.size() >= 5 && s.endsWith("-->")) : !s.endsWith('>');
    case Kind::Cdata:
        return !(s.size() >= 12 && s.endsWith("]]>"));
    case Kind::Doctype:
    case Kind::Instruction:
        return !s.endsWith('>');
    default: // contents of a raw-text element: up to its end tag, which is not part of them
        return true;
    }
}

bool isContents(Kind kind)
{
    return kind == Kind::Comment || kind == Kind::Asp || kind == Kind::Doctype || kind == Kind::Instruction ||
           kind == Kind::Cdata || kind == Kind::Script || kind == Kind::Style || kind == Kind::RawText;
}

// The region holding the caret when it is one whose contents are no markup (a comment, <% %>,
// raw text, ...); a region of kind Text otherwise.
Region contentsAt(const Markup &page, QByteArrayView text, qsizetype caret)
{
    if (caret <= 0)
        return {};
    const Region r = page.regionAt(caret - 1);
    return isContents(r.kind) && holdsCaret(r, text, caret) ? r : Region{};
}

// The element whose start tag holds the caret (after its '<', before its '>'); -1 when none.
int startTagHolding(const Markup &page, qsizetype caret)
{
    const int e = caret > 0 ? page.startTagAt(caret - 1) : -1;
    if (e < 0)
        return -1;
    const Element &element = page.elements()[e];
    return element.unfinished || caret < element.tagEnd ? e : -1;
}

// The innermost element open at offset that has not had its end tag (html and body run on past
// theirs); -1 when none.
int openElementAt(const Markup &page, qsizetype offset)
{
    int e = page.elementAt(offset);
    while (e >= 0 && !page.elements()[e].endTag.isNull() && page.elements()[e].endTag.end <= offset)
        e = page.elements()[e].parent;
    return e;
}

QByteArray writtenName(const Markup &page, QByteArrayView text, int e, qsizetype upTo)
{
    const Span name = page.elements()[e].nameSpan;
    return text.sliced(name.start, std::min(name.end, upTo) - name.start).toByteArray();
}

// Where the caret is in the start tag of element e.
struct TagPlace {
    enum Place { Name, Between, AttributeName, Value, Elsewhere };
    Place place = Elsewhere;
    qsizetype wordStart = -1; // of the name or value being written
    int attribute = -1;       // whose name or value it is
};

TagPlace placeInTag(const Markup &page, QByteArrayView text, int e, qsizetype caret)
{
    const Element &element = page.elements()[e];
    if (caret <= element.nameSpan.end)
        return {TagPlace::Name, element.nameSpan.start, -1};
    if (const Region r = page.regionAt(caret - 1); r.kind == Kind::Asp && holdsCaret(r, text, caret))
        return {};
    for (int i = element.firstAttribute + element.attributeCount - 1; i >= element.firstAttribute; --i) {
        const Attribute &a = page.attributes()[i];
        if (a.name.start >= caret)
            continue;
        if (caret <= a.name.end)
            return {TagPlace::AttributeName, a.name.start, i};
        if (a.equals < 0 || caret <= a.equals)
            break;
        if (caret < a.value.start)
            return {}; // between '=' and the quote
        if (caret <= a.value.end)
            return {TagPlace::Value, a.value.start, i};
        break;
    }
    if (text[caret - 1] == '/')
        return {};
    return {TagPlace::Between, caret, -1};
}

Completion tagCompletion(const Markup &page, QByteArrayView text, int e, qsizetype caret)
{
    const TagPlace at = placeInTag(page, text, e, caret);
    const QByteArray lowerName = page.elements()[e].name;
    Completion c;
    c.element = writtenName(page, text, e, caret);
    c.wordStart = at.wordStart;
    switch (at.place) {
    case TagPlace::Name:
        c.kind = CompletionKind::ElementName;
        c.candidates = vocabulary::elements();
        return c;
    case TagPlace::Between:
    case TagPlace::AttributeName:
        c.kind = CompletionKind::AttributeName;
        c.candidates = vocabulary::attributes(lowerName);
        return c;
    case TagPlace::Value: {
        const Span name = page.attributes()[at.attribute].name;
        const QByteArray attribute = text.sliced(name.start, name.size()).toByteArray();
        if (const qsizetype amp = referenceStart(text, caret, at.wordStart); amp >= 0)
            return referenceCompletion(amp);
        if (attribute.compare("style", Qt::CaseInsensitive) == 0)
            return cssCompletion(text, at.wordStart, caret, true);
        c.kind = CompletionKind::AttributeValue;
        c.attribute = attribute;
        qsizetype word = caret;
        while (word > at.wordStart && !isSpace(text[word - 1]))
            --word;
        c.wordStart = word;
        c.candidates = vocabulary::attributeValues(lowerName, attribute.toLower());
        return c;
    }
    case TagPlace::Elsewhere:
        break;
    }
    return {};
}

Completion endTagCompletion(const Markup &page, QByteArrayView text, qsizetype lt, qsizetype caret)
{
    Completion c;
    c.kind = CompletionKind::EndTagName;
    c.wordStart = lt + 2;
    const int open = openElementAt(page, lt);
    if (open >= 0) {
        c.element = writtenName(page, text, open, caret);
        c.candidates.append({c.element, false, {}});
    }
    const QByteArray openName = open >= 0 ? page.elements()[open].name : QByteArray();
    for (vocabulary::Entry &e : vocabulary::elements())
        if (e.name != openName)
            c.candidates.append(std::move(e));
    return c;
}

} // namespace

Completion findCompletion(const Markup &page, QByteArrayView text, qsizetype caret, const CompletionOptions &options)
{
    if (caret < 0 || caret > text.size())
        return {};
    if (options.cssDocument)
        return cssCompletion(text, std::max<qsizetype>(0, caret - WalkWindow), caret, false);
    if (caret == 0)
        return {};
    const Region region = contentsAt(page, text, caret);
    const bool endTagBegun = caret >= 2 && text[caret - 2] == '<' && text[caret - 1] == '/';
    if (endTagBegun && region.kind == Kind::Comment && region.span.start == caret - 2)
        return endTagCompletion(page, text, caret - 2, caret); // "</" before what is no name (yet)
    switch (region.kind) {
    case Kind::Style:
        return cssCompletion(text, region.span.start, caret, false);
    case Kind::Comment:
    case Kind::Asp:
    case Kind::Script: {
        if (!options.asked)
            return {};
        // Asked for, the contents are read as markup of their own.
        const QByteArrayView s = text.sliced(region.span.start, caret - region.span.start);
        const qsizetype from = region.span.start + (region.kind == Kind::Asp      ? 2
                                                    : region.kind == Kind::Script ? 0
                                                    : s.startsWith("<!--")        ? 4
                                                                                  : 2);
        const QByteArrayView inner = text.sliced(from, caret - from);
        Completion c = findCompletion(Markup(inner), inner, inner.size(), options);
        if (c.kind != CompletionKind::None)
            c.wordStart += from;
        return c;
    }
    case Kind::Text:
        break;
    default:
        return {};
    }
    if (const int e = startTagHolding(page, caret); e >= 0)
        return tagCompletion(page, text, e, caret);
    if (const int k = page.endTagAt(caret - 1); k >= 0) {
        const Span span = page.endTags()[k].span;
        const bool name = std::all_of(text.begin() + span.start + 2, text.begin() + caret, isNameChar);
        return name && caret >= span.start + 2 ? endTagCompletion(page, text, span.start, caret) : Completion{};
    }
    if (text[caret - 1] == '<') {
        Completion c;
        c.kind = CompletionKind::ElementName;
        c.wordStart = caret;
        c.candidates = vocabulary::elements();
        return c;
    }
    if (endTagBegun)
        return endTagCompletion(page, text, caret - 2, caret);
    if (const qsizetype amp = referenceStart(text, caret, std::max<qsizetype>(0, caret - 32)); amp >= 0)
        return referenceCompletion(amp);
    return {};
}

QByteArray closingTagAt(const Markup &page, QByteArrayView text, qsizetype caret)
{
    if (caret <= 0 || caret > text.size() || text[caret - 1] == '/')
        return {};
    const int e = startTagHolding(page, caret);
    if (e < 0 || page.elements()[e].isVoid)
        return {};
    const TagPlace at = placeInTag(page, text, e, caret);
    if (at.place == TagPlace::Elsewhere || (at.place == TagPlace::Value && page.attributes()[at.attribute].quote))
        return {};
    const QByteArray name = writtenName(page, text, e, caret);
    if (vocabulary::isVoidElement(name.toLower()))
        return {};
    // Its end tag may follow already, after white space.
    qsizetype j = caret;
    while (j < text.size() && isSpace(text[j]))
        ++j;
    if (j + 2 + name.size() <= text.size() && text.sliced(j, 2) == "</" &&
        text.sliced(j + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
        qsizetype k = j + 2 + name.size();
        while (k < text.size() && isSpace(text[k]))
            ++k;
        if (k == text.size() || text[k] == '>')
            return {};
    }
    return name;
}

QByteArray endTagFor(const Markup &page, QByteArrayView text, qsizetype caret)
{
    if (caret <= 0 || caret > text.size() || text[caret - 1] != '<')
        return {};
    const Region region = contentsAt(page, text, caret);
    if (region.kind == Kind::Style ||
        (region.kind == Kind::RawText && region.element >= 0 && page.elements()[region.element].name != "plaintext"))
        return writtenName(page, text, region.element, text.size());
    if (page.regionAt(caret - 1).kind != Kind::Text)
        return {}; // a '<' in a comment, <% %>, a script, a tag
    const int open = openElementAt(page, caret - 1);
    return open >= 0 ? writtenName(page, text, open, text.size()) : QByteArray();
}

} // namespace markup
