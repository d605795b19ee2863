#pragma once
// The four reference lists of the left-hand reference area, in display order.
// Entries are inserted exactly as listed (plus a line end); odd entries, such as
// unbalanced tags and the empty entries at the ends, are part of the lists.
#include <QStringList>

namespace library {

const QStringList &aspKeywords();     // AspKeywordList, page "vb", 140 entries
const QStringList &htmlTags();        // HtmlTagList, page "html", 108 entries
const QStringList &ihtmlTags();       // IhtmlTagList, page "ihtml", 188 entries
const QStringList &serverVariables(); // ServerVariableList, page "asp", 24 entries

} // namespace library
