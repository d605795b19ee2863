#pragma once
// A change of the text in one piece: a list of replacements of spans of the editor's form, made
// from the last to the first (so that the offsets of those before stay right) by the text's
// holder, the one road in, as one undo step and one reported change. Editing a tag in its dialog,
// converting the page's encoding with its declarations, and a tag's partner renamed with it are
// each one of these.
#include "markup/TagEdit.h"

#include <QByteArray>
#include <QList>

namespace text {

class TextDocument;
class TextHolder;

class ChangeSet {
public:
    ChangeSet() = default;
    // The replacements given, in any order; one that overlaps another is left out.
    explicit ChangeSet(const QList<markup::Replacement> &replacements);

    // [start, end) of the editor's form replaced by editorBytes. False, and nothing added, when
    // the span overlaps one already in the set (insertions at the same place go in the order
    // they were added).
    bool replace(qsizetype start, qsizetype end, const QByteArray &editorBytes);

    bool isEmpty() const { return m_replacements.isEmpty(); }
    // In text order.
    const QList<markup::Replacement> &replacements() const { return m_replacements; }

    // Where a position of the text before stands in the text after: moved along by the
    // replacements before it; one inside a replaced span, or at the end of a replaced one, goes
    // directly after its new text.
    qsizetype mapped(qsizetype position) const;

    // Made to the document's text: one undo step, one change reported; nothing when empty.
    void applyTo(TextDocument &document) const;
    // Made by holder, from the last replacement to the first, in whatever step is open.
    void replaceIn(TextHolder &holder) const;

private:
    QList<markup::Replacement> m_replacements;
};

} // namespace text
