/*
 * Works out from the raw bytes around a caret what is being written there and which words could
 * complete it. findCompletion first asks surroundingsAt whether the caret is in markup, a style, a
 * script, a comment or a server block, then finds the nearest '<' and hands over to the CSS, tag
 * or text helper. innermostOpenElement names the element an end tag should close, and closingTagAt
 * decides whether a start tag needs one added. Nothing is kept between calls: each call looks back
 * over a bounded window, and offsets count from the start of the text, with -1 for none.
 */
#include "markup/Completion.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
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

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether text holds word (lower case ASCII) at offset, in any case.
bool holdsAt(QByteArrayView text, qsizetype offset, QByteArrayView word)
{
    if (offset < 0 || offset + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (lower(text[offset + i]) != word[i])
            return false;
    return true;
}

// Whether text holds the tag name word (lower case) at offset, ended by something not a name.
bool holdsName(QByteArrayView text, qsizetype offset, QByteArrayView word, qsizetype end)
{
    return offset + word.size() <= end && holdsAt(text, offset, word) &&
           (offset + word.size() == end || !isNameChar(text[offset + word.size()]));
}

qsizetype lastOf(QByteArrayView text, char c, qsizetype from, qsizetype before)
{
    // An empty range must leave here, as a negative length would become a huge size_t.
    if (before <= from)
        return -1;
    const void *hit = ::memrchr(text.data() + from, c, size_t(before - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

// The last occurrence of word (lower case) starting in [from, before), in any case; -1 when none.
qsizetype lastWord(QByteArrayView text, QByteArrayView word, qsizetype from, qsizetype before)
{
    // Each turn searches strictly before the last hit, so the loop ends. The first byte is
    // compared exactly, so word has to begin with a character that has no case; the callers pass
    // words starting with '<'.
    for (qsizetype at = lastOf(text, word[0], from, before); at >= 0; at = lastOf(text, word[0], from, at))
        if (holdsAt(text, at, word))
            return at;
    return -1;
}

qsizetype nameEnd(QByteArrayView text, qsizetype from, qsizetype end)
{
    while (from < end && isNameChar(text[from]))
        ++from;
    return from;
}

// The '<' of the tag or region the caret may be in: the last '<' before caret that does not
// start a <% %> block ended before it (a block inside a tag or value leaves the tag around it).
qsizetype lastTagStart(QByteArrayView text, qsizetype caret, qsizetype window)
{
    // In <a href="<% x %> with the caret at the end, the inner '<' is passed over because its %>
    // comes before the caret, and the '<' of the a is returned. Without that %> the inner '<'
    // would be the result.
    const qsizetype from = std::max<qsizetype>(0, caret - window);
    for (qsizetype lt = lastOf(text, '<', from, caret); lt >= 0; lt = lastOf(text, '<', from, lt)) {
        if (lt + 1 < caret && text[lt + 1] == '%') {
            const qsizetype close = QByteArrayView(text.data() + lt, caret - lt).indexOf("%>");
            if (close >= 0)
                continue;
        }
        return lt;
    }
    return -1;
}

// A start tag read from its '<' up to end.
struct TagScan {
    enum Place { Name, Between, AttributeName, AfterEquals, Value, AfterSlash };
    bool closed = false; // a '>' outside quotes comes before end
    qsizetype closedAt = -1;
    // A view into the scanned text, as is attribute: both are valid only as long as that text is.
    QByteArrayView name;
    Place place = Name;
    qsizetype wordStart = -1;  // of the attribute name or value being written
    QByteArrayView attribute;  // the attribute whose value is being written
    qsizetype valueStart = -1; // after its quote
    char quote = 0;
};

// Reads forward from the '<' and stops at end, which callers looking for the caret's place set to
// the caret: the state on return is then the caret's. lt must be before end.
TagScan scanTag(QByteArrayView text, qsizetype lt, qsizetype end)
{
    TagScan scan;
    qsizetype i = nameEnd(text, lt + 1, end);
    scan.name = text.sliced(lt + 1, i - lt - 1);
    if (i == end)
        return scan;
    // White space does not clear it, so "href =" is still read as one attribute; a '/' does.
    QByteArrayView pending; // an attribute name that a '=' may still follow
    scan.place = TagScan::Between;
    while (i < end) {
        const char c = text[i];
        if (c == '>') {
            scan.closed = true;
            scan.closedAt = i;
            return scan;
        }
        if (isSpace(c)) {
            scan.place = TagScan::Between;
            ++i;
        } else if (c == '/') {
            scan.place = TagScan::AfterSlash;
            pending = {};
            ++i;
        } else if (c == '=' && !pending.isNull()) {
            scan.attribute = pending;
            pending = {};
            ++i;
            while (i < end && isSpace(text[i]))
                ++i;
            if (i == end) {
                scan.place = TagScan::AfterEquals;
                scan.wordStart = end;
                scan.valueStart = end;
                return scan;
            }
            const char q = text[i];
            if (q == '"' || q == '\'') {
                // A '>' between quotes is passed over with the value. When the quote is not closed
                // before end, the value is the one being written.
                const qsizetype close = QByteArrayView(text.data() + i + 1, end - i - 1).indexOf(q);
                if (close < 0) {
                    scan.place = TagScan::Value;
                    scan.quote = q;
                    scan.valueStart = i + 1;
                    return scan;
                }
                // Over both quotes: for "ab" with its first quote at 10, close is 2 and reading
                // goes on at 14.
                i += close + 2;
            } else {
                // A '/' does not end an unquoted value, so href=a/b is read whole.
                const qsizetype start = i;
                while (i < end && !isSpace(text[i]) && text[i] != '>')
                    ++i;
                if (i == end) {
                    scan.place = TagScan::Value;
                    scan.valueStart = start;
                    return scan;
                }
            }
            // attribute keeps the name of the value just passed, so it means something only while
            // place is AfterEquals or Value.
            scan.place = TagScan::Between;
        } else {
            const qsizetype start = i;
            while (i < end && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
                ++i;
            // A '=' with no name before it moves nothing here: pending becomes empty but not null,
            // and the next turn takes the '=' as one after an empty name. Testing isEmpty instead
            // of isNull above would loop forever.
            pending = text.sliced(start, i - start);
            if (i == end) {
                scan.place = TagScan::AttributeName;
                scan.wordStart = start;
                return scan;
            }
        }
    }
    return scan;
}

// The contents of a script or style, and the other elements whose contents are no markup, which
// a look back skips whole.
constexpr std::initializer_list<const char *> RawTextElements = {"script", "style", "textarea", "title", "xmp"};

// Whether the element named (lower case) ends where a sibling named later starts.
bool endedBy(QByteArrayView name, QByteArrayView later)
{
    auto among = [&](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&](const char *n) { return later == QByteArrayView(n); });
    };
    // Empty when no element has been met yet at this level, so nothing can have ended the one
    // asked about.
    if (later.isEmpty())
        return false;
    if (name == "li")
        return later == "li";
    if (name == "dt" || name == "dd")
        return among({"dt", "dd"});
    if (name == "option")
        return among({"option", "optgroup"});
    if (name == "tr")
        return among({"tr", "tbody", "tfoot"});
    if (name == "td" || name == "th")
        return among({"td", "th", "tr", "tbody", "tfoot"});
    if (name == "thead" || name == "tbody")
        return among({"tbody", "tfoot"});
    if (name == "p")
        return among({"address",  "article", "aside",  "blockquote", "details", "div",   "dl",
                      "fieldset", "figure",  "footer", "form",       "h1",      "h2",    "h3",
                      "h4",       "h5",      "h6",     "header",     "hr",      "main",  "menu",
                      "nav",      "ol",      "p",      "pre",        "section", "table", "ul"});
    return false;
}

// The '>' ending the start tag at lt, before end (quotes read); -1 when it is not ended there.
qsizetype startTagEnd(QByteArrayView text, qsizetype lt, qsizetype end)
{
    // At most TagWindow bytes are read, so a longer tag counts as not ended.
    const TagScan scan = scanTag(text, lt, std::min(end, lt + TagWindow));
    return scan.closed ? scan.closedAt : -1;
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

// In text outside any tag: only a character reference is completed there.
Completion textCompletion(QByteArrayView text, qsizetype caret)
{
    const qsizetype amp = referenceStart(text, caret, std::max<qsizetype>(0, caret - TagWindow));
    return amp >= 0 ? referenceCompletion(amp) : Completion{};
}

Completion tagCompletion(QByteArrayView text, qsizetype lt, qsizetype caret)
{
    Completion c;
    const TagScan scan = scanTag(text, lt, caret);
    // The tag ended before the caret, so the caret is in the text after it.
    if (scan.closed)
        return textCompletion(text, caret);
    c.element = scan.name.toByteArray();
    switch (scan.place) {
    case TagScan::Name:
        c.kind = CompletionKind::ElementName;
        c.wordStart = lt + 1;
        // The whole vocabulary is given here, as in the other cases; the part already typed is
        // marked only by wordStart.
        c.candidates = vocabulary::elements();
        return c;
    case TagScan::Between:
        c.kind = CompletionKind::AttributeName;
        // Nothing is typed yet, so the word is empty and starts at the caret.
        c.wordStart = caret;
        c.candidates = vocabulary::attributes(scan.name);
        return c;
    case TagScan::AttributeName:
        c.kind = CompletionKind::AttributeName;
        c.wordStart = scan.wordStart;
        c.candidates = vocabulary::attributes(scan.name);
        return c;
    case TagScan::AfterEquals:
    case TagScan::Value: {
        // Tried before the style and value cases, since a reference can be written in the value of
        // any attribute. The search goes back no further than the start of the value.
        if (const qsizetype amp = referenceStart(text, caret, scan.valueStart); amp >= 0)
            return referenceCompletion(amp);
        // The size test is needed because holdsAt alone would accept a longer name that begins
        // with "style".
        if (scan.attribute.size() == 5 && holdsAt(scan.attribute, 0, "style"))
            return cssCompletion(text, scan.valueStart, caret, true);
        c.kind = CompletionKind::AttributeValue;
        c.attribute = scan.attribute.toByteArray();
        // Only the last word after white space is completed, so in class="a b" with the caret
        // after b the word is b, and the a before it stays.
        qsizetype word = caret;
        while (word > scan.valueStart && !isSpace(text[word - 1]))
            --word;
        c.wordStart = word;
        c.candidates = vocabulary::attributeValues(scan.name, scan.attribute);
        return c;
    }
    case TagScan::AfterSlash:
        return {};
    }
    return {};
}

} // namespace

// Goes back from one '<' to the one before until a comment, a server block or an ended tag
// decides. In "<script>if (a < b" the '<' before b has no end, so the search moves on to <script>,
// which is ended, and the answer is Script. With nothing decisive in OpenWindow bytes or 64 steps
// it is Markup.
Surroundings surroundingsAt(QByteArrayView text, qsizetype offset)
{
    const qsizetype from = std::max<qsizetype>(0, offset - OpenWindow);
    qsizetype at = offset;
    for (int step = 0; step < 64; ++step) {
        const qsizetype lt = lastTagStart(text, at, at - from);
        if (lt < 0)
            return Surroundings::Markup;
        // Comments and server blocks are tested before the search for '>', as a '>' inside them
        // would pass for the end of a tag. The length is held at 0 or more because offset may lie
        // within the "<!--" itself.
        if (holdsAt(text, lt, "<!--"))
            return QByteArrayView(text.data() + lt + 4, std::max<qsizetype>(0, offset - lt - 4)).indexOf("-->") >= 0
                       ? Surroundings::Markup
                       : Surroundings::Comment;
        if (holdsAt(text, lt, "<%"))
            return Surroundings::Asp; // not ended before at (lastTagStart)
        // A start tag is read with its quotes, so a '>' in a value does not end it; for an end tag
        // or anything else the first '>' does.
        const bool startTag = lt + 1 < offset && isAlpha(text[lt + 1]);
        const qsizetype end =
            startTag ? startTagEnd(text, lt, offset) : QByteArrayView(text.data() + lt, offset - lt).indexOf('>');
        if (end >= 0) {
            if (holdsName(text, lt + 1, "script", offset))
                return Surroundings::Script;
            if (holdsName(text, lt + 1, "style", offset))
                return Surroundings::Style;
            return Surroundings::Markup;
        }
        // A tag not ended yet is the one being written, or a '<' in a comment, a server block
        // or a script: what surrounds it surrounds offset.
        at = lt;
    }
    return Surroundings::Markup;
}

Completion findCompletion(QByteArrayView text, qsizetype caret, const CompletionOptions &options)
{
    if (caret < 0 || caret > text.size())
        return {};
    if (options.cssDocument)
        return cssCompletion(text, std::max<qsizetype>(0, caret - OpenWindow), caret, false);
    Surroundings around = surroundingsAt(text, caret);
    // The lexer knows a comment, a server block or a script that holds a '<' of its own; what it
    // calls markup may still be a style's contents, which it does not tell apart.
    if (options.lexed != Surroundings::Unknown && around != Surroundings::Style)
        around = options.lexed;
    // Unasked, nothing is offered in these places; when the user asks, the caret is treated as if
    // it were in markup.
    if (!options.asked &&
        (around == Surroundings::Comment || around == Surroundings::Asp || around == Surroundings::Script))
        return {};
    const qsizetype lt = lastTagStart(text, caret, TagWindow);
    // Has to come before the tag cases: they would see an ended <style> tag and offer character
    // references only.
    if (around == Surroundings::Style && lt >= 0) {
        const qsizetype contents = startTagEnd(text, lt, caret);
        if (contents >= 0)
            return cssCompletion(text, contents + 1, caret, false);
    }
    if (lt < 0)
        return textCompletion(text, caret);
    // Also keeps the read of text[lt + 1] below within the text when the '<' is its last byte.
    if (lt + 1 == caret) {
        Completion c;
        c.kind = CompletionKind::ElementName;
        c.wordStart = caret;
        c.candidates = vocabulary::elements();
        return c;
    }
    const char next = text[lt + 1];
    if (next == '/') {
        // The caret is past the name, so there is no end tag name to complete.
        if (nameEnd(text, lt + 2, caret) != caret)
            return textCompletion(text, caret);
        Completion c;
        c.kind = CompletionKind::EndTagName;
        c.wordStart = lt + 2;
        c.element = innermostOpenElement(text, lt);
        const QByteArray open = c.element.toLower();
        // The open element goes first, spelled as in its start tag; the loop below leaves it out
        // of the others so that it is listed once.
        if (!c.element.isEmpty())
            c.candidates.append({c.element, false, {}});
        for (vocabulary::Entry &e : vocabulary::elements())
            if (e.name != open)
                c.candidates.append(std::move(e));
        return c;
    }
    if (isAlpha(next))
        return tagCompletion(text, lt, caret);
    return textCompletion(text, caret);
}

// Gives the name for an end tag to add when the start tag before caret is ended there, or nothing
// when none is wanted. It must be asked before the '>' is in front of the caret: a tag already
// closed gives nothing.
QByteArray closingTagAt(QByteArrayView text, qsizetype caret, Surroundings lexed)
{
    if (caret <= 0 || caret > text.size() || text[caret - 1] == '/')
        return {};
    const qsizetype lt = lastTagStart(text, caret, TagWindow);
    if (lt < 0 || lt + 1 >= caret || !isAlpha(text[lt + 1]))
        return {};
    const TagScan scan = scanTag(text, lt, caret);
    // Inside an open quote a '>' would be part of the value and not end the tag.
    if (scan.closed || (scan.place == TagScan::Value && scan.quote))
        return {};
    if (vocabulary::isVoidElement(scan.name))
        return {};
    // The question is what surrounds the tag, so the search starts at its '<'. The lexer's answer
    // wins, except that its Markup may be a style's contents.
    Surroundings around = lexed != Surroundings::Unknown ? lexed : surroundingsAt(text, lt);
    if (lexed == Surroundings::Markup && surroundingsAt(text, lt) == Surroundings::Style)
        around = Surroundings::Style;
    if (around != Surroundings::Markup)
        return {};
    // An end tag of the same name already following, with only white space between, makes another
    // needless: "<b" before "</b>" gives nothing. One cut off by the end of the text counts too.
    qsizetype j = caret;
    while (j < text.size() && isSpace(text[j]))
        ++j;
    if (holdsAt(text, j, "</") && holdsName(text, j + 2, scan.name.toByteArray().toLower(), text.size())) {
        qsizetype k = j + 2 + scan.name.size();
        while (k < text.size() && isSpace(text[k]))
            ++k;
        if (k == text.size() || text[k] == '>')
            return {};
    }
    return scan.name.toByteArray();
}

// Reads backwards, pairing start tags with the end tags already met; the first start tag left
// without a partner is the open one. The result is as written in the text, and empty when the
// window holds none or starts inside a comment, server block or raw element.
QByteArray innermostOpenElement(QByteArrayView text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype from = std::max<qsizetype>(0, offset - OpenWindow);
    QList<QByteArray> ended; // end tags met looking back, nearest first, not yet matched
    QByteArray laterSibling; // the element met last at the level looked from
    for (qsizetype i = offset - 1; i >= from; --i) {
        const char c = text[i];
        if (c == '>') {
            // A comment or <% %> block is skipped whole.
            if (i - 2 >= from && text[i - 1] == '-' && text[i - 2] == '-') {
                const qsizetype open = lastWord(text, "<!--", from, i - 2);
                if (open < 0)
                    return {};
                i = open;
            } else if (i - 1 >= from && text[i - 1] == '%') {
                const qsizetype open = lastWord(text, "<%", from, i - 1);
                if (open < 0)
                    return {};
                i = open;
            }
            // Any other '>' says nothing yet: its tag is read when the loop reaches the '<'.
            continue;
        }
        if (c != '<' || i + 1 >= offset)
            continue;
        if (text[i + 1] == '/') {
            const qsizetype end = nameEnd(text, i + 2, offset);
            QByteArray name = text.sliced(i + 2, end - i - 2).toByteArray().toLower();
            if (name.isEmpty())
                continue;
            if (std::any_of(RawTextElements.begin(), RawTextElements.end(),
                            [&](const char *raw) { return name == raw; })) {
                // Its contents are no markup: on to its start tag, which it ends.
                const qsizetype start = lastWord(text, "<" + name, from, i);
                if (start < 0)
                    return {};
                i = start;
                // Only while no end tag is waiting is this element at the level looked from;
                // otherwise it lies inside an element already ended.
                if (ended.isEmpty())
                    laterSibling = name;
                continue;
            }
            ended.append(std::move(name));
            continue;
        }
        if (!isAlpha(text[i + 1]))
            continue;
        const qsizetype end = nameEnd(text, i + 1, offset);
        const QByteArrayView written = text.sliced(i + 1, end - i - 1);
        const QByteArray name = written.toByteArray().toLower();
        const qsizetype tagEnd = startTagEnd(text, i, offset);
        // A '<' with no '>' before offset is no finished tag, and a void or self-closed element
        // has no contents to be open.
        if (tagEnd < 0 || text[tagEnd - 1] == '/' || vocabulary::isVoidElement(name))
            continue;
        if (!ended.isEmpty()) {
            // Ends an end tag met after it, and any met since that ended nothing; an element
            // that no end tag names was ended by its parent's.
            const qsizetype match = ended.lastIndexOf(name);
            // The last match is the one nearest this start tag. In "<ul><li>a</li></ul>" ended
            // grows to ul, li; <li> cuts it to ul, and <ul> empties it and becomes laterSibling.
            // In "<b><i></b>" the <i> matches nothing and is passed over.
            if (match >= 0) {
                ended.resize(match);
                if (ended.isEmpty())
                    laterSibling = name;
            }
            continue;
        }
        // In "<ul><li>a<li>b</li>" the second <li> pairs with its end tag and becomes
        // laterSibling, which ends the first <li>; the answer is ul.
        if (endedBy(name, laterSibling)) {
            laterSibling = name;
            continue;
        }
        return written.toByteArray();
    }
    return {};
}

} // namespace markup
