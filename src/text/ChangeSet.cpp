#include "text/ChangeSet.h"

#include "text/TextDocument.h"

#include <algorithm>
#include <utility>

namespace text {

ChangeSet::ChangeSet(const QList<markup::Replacement> &replacements)
{
    for (const markup::Replacement &r : replacements)
        replace(r.start, r.end, r.bytes);
}

bool ChangeSet::replace(qsizetype start, qsizetype end, const QByteArray &editorBytes)
{
    if (start < 0 || end < start)
        return false;
    // Spans that only touch do not overlap; an insertion strictly inside a span does.
    for (const markup::Replacement &r : m_replacements)
        if (start < r.end && r.start < end)
            return false;
    // Text order: by start, an insertion before a span that begins where it is, and among
    // insertions at one place the order they came in.
    const auto key = [](const markup::Replacement &r) { return std::pair(r.start, r.end > r.start); };
    const markup::Replacement added{start, end, editorBytes};
    const auto at = std::upper_bound(m_replacements.begin(), m_replacements.end(), added,
                                     [&](const auto &a, const auto &b) { return key(a) < key(b); });
    m_replacements.insert(at, added);
    return true;
}

qsizetype ChangeSet::mapped(qsizetype position) const
{
    qsizetype moved = position;
    for (const markup::Replacement &r : m_replacements) {
        const qsizetype delta = moved - position; // of the replacements before this one
        if (r.end < position || (r.end == position && r.start < r.end))
            moved += r.bytes.size() - (r.end - r.start);
        else if (r.start < position)
            moved = r.start + r.bytes.size() + delta;
        else
            break;
    }
    return moved;
}

void ChangeSet::replaceIn(TextHolder &holder) const
{
    for (auto r = m_replacements.crbegin(); r != m_replacements.crend(); ++r)
        holder.replaceText(long(r->start), long(r->end), r->bytes);
}

void ChangeSet::applyTo(TextDocument &document) const
{
    if (isEmpty())
        return;
    TextHolder &holder = *document.holder();
    holder.oneStep([&] { replaceIn(holder); }, 0);
}

} // namespace text
