/*
 * Finds the tag at a caret in the parsed page, then keeps the name spans of that tag and its
 * partner right while the text changes. The pair from tagPairAt goes to FollowedName::follow. From
 * then on edit() has to hear of each edit in order, since it shifts the stored offsets by that
 * edit's length alone.
 */
#include "editor/TagPairs.h"

namespace editor {

namespace {

// The characters a renamed tag name may hold (ASCII alone: a hanzi typed after a name ends it).
bool nameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

TagPair pairOfStartTag(const markup::Markup &page, int e)
{
    const markup::Element &element = page.elements()[e];
    TagPair pair;
    pair.tag = {element.start, element.tagEnd};
    pair.name = element.nameSpan;
    if (!element.endTag.isNull()) {
        pair.partner = element.endTag;
        // The name starts after the two bytes of "</": an end tag at 5 with the name "div" gives 7
        // to 10.
        pair.partnerName = {element.endTag.start + 2, element.endTag.start + 2 + element.name.size()};
    }
    return pair;
}

TagPair pairOfEndTag(const markup::Markup &page, int k)
{
    const markup::EndTag &end = page.endTags()[k];
    TagPair pair;
    pair.tag = end.span;
    pair.name = {end.span.start + 2, std::min(end.span.start + 2 + end.name.size(), end.span.end)};
    if (end.element >= 0) {
        const markup::Element &element = page.elements()[end.element];
        pair.partner = {element.start, element.tagEnd};
        pair.partnerName = element.nameSpan;
    }
    return pair;
}

} // namespace

TagPair tagPairAt(const markup::Markup &page, qsizetype offset)
{
    // In "<b></b>" a caret at 3 gets the end tag; one at 7 is past the last byte, so 6 is tried.
    for (const qsizetype at : {offset, offset - 1}) {
        if (at < 0 || at >= page.size())
            continue;
        if (const int e = page.startTagAt(at); e >= 0)
            return pairOfStartTag(page, e);
        if (const int k = page.endTagAt(at); k >= 0)
            return pairOfEndTag(page, k);
    }
    return {};
}

void FollowedName::follow(const TagPair &pair)
{
    m_following = pair.hasPartner();
    m_name = pair.name;
    m_partnerName = pair.partnerName;
}

bool FollowedName::edit(bool insert, qsizetype position, qsizetype length)
{
    if (!m_following)
        return false;
    const qsizetype end = insert ? position : position + length;
    // The partner's name is only ever moved, never edited here.
    if (end >= m_partnerName.start && position <= m_partnerName.end) {
        // Both bounds count, so even an insertion right at an end of the partner's name stops the
        // following.
        m_following = false;
        return false;
    }
    const qsizetype delta = insert ? length : -length;
    if (position >= m_name.start && end <= m_name.end) {
        // In "<div></div>", one byte inserted at 4 turns the name 1-4 into 1-5 and the partner's
        // 7-10 into 8-11.
        m_name.end += delta;
        if (m_partnerName.start > m_name.start) {
            m_partnerName.start += delta;
            m_partnerName.end += delta;
        }
        return true;
    }
    if (end > m_name.start && position < m_name.end) {
        m_following = false; // reaches from inside the name to outside it
        return false;
    }
    // The edit now lies clear of both names: one behind a span leaves it alone, one before it
    // shifts it whole.
    for (markup::Span *span : {&m_name, &m_partnerName})
        if (end <= span->start) {
            span->start += delta;
            span->end += delta;
        }
    return false;
}

void FollowedName::partnerRenamed(qsizetype newLength)
{
    // Taken before the end is overwritten, because size() depends on it.
    const qsizetype delta = newLength - m_partnerName.size();
    m_partnerName.end = m_partnerName.start + newLength;
    if (m_name.start > m_partnerName.start) {
        m_name.start += delta;
        m_name.end += delta;
    }
}

NameReading readTagName(QByteArrayView edited)
{
    qsizetype n = 0;
    while (n < edited.size() && nameByte(edited[n]))
        ++n;
    // A name starts with a letter; anything else there is no tag name.
    if (n > 0 && !((edited[0] >= 'a' && edited[0] <= 'z') || (edited[0] >= 'A' && edited[0] <= 'Z')))
        return {QByteArray(), false};
    // Empty input gives an empty name with whole true; "1a" gives an empty name with whole false.
    return {edited.first(n).toByteArray(), n == edited.size()};
}

} // namespace editor
