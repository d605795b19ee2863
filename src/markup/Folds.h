#pragma once
// What folds in a page, line by line: elements with an end tag, comments, <% %> blocks and CDATA
// spanning lines, and the blocks in braces of style sheets (rules, @media) and scripts. Each line
// gets its depth in those blocks (the depth at its start) and whether a block starts on it; the
// editor turns that into its fold levels. A block's last line, the one with its end tag or '}',
// belongs to the block.
#include "markup/Markup.h"

#include <QByteArrayView>
#include <QList>

namespace markup {

// Set in a line's entry when a block starts on it; the rest of the entry is the line's depth.
constexpr int FoldHeader = 1 << 24;

// One entry per line of text (lines end at LF, CR LF or a lone CR, as in the editor). page is the
// markup of text; null when the text is a style sheet rather than a page.
QList<int> foldDepths(QByteArrayView text, const Markup *page);

// The blocks in braces of CSS or script text [span): pairs of offsets of a '{' and its '}',
// skipping comments, strings and <% %> blocks. A '{' left open runs to the span's end.
QList<Span> braceBlocks(QByteArrayView text, Span span, bool script);

} // namespace markup
