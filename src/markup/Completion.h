#pragma once
// What to offer while typing, read from the page's walk (markup::Markup) at the caret: the kind
// of place the caret is in (an element name after '<', an end tag after "</", an attribute name
// or value in a start tag, a character reference after '&', a CSS property or keyword), where the
// word being completed starts and the names that fit there. Also the end tag that a typed '>' or
// "</" calls for.
//
// Each function takes the walk of the text: of all of it, or of its first bytes up to the caret
// at least (a window before the caret, WalkWindow bytes at most, walked for the question). What
// lies after the caret is read only to see whether an end tag follows already.
// The text is any code page that keeps ASCII bytes for ASCII characters (UTF-8, GB18030, the
// editor's form); offsets are offsets in those bytes.
#include "markup/Markup.h"
#include "vocabulary/Vocabulary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace markup {

// How far before the caret a walk made for one question starts.
inline constexpr qsizetype WalkWindow = 256 * 1024;

enum class CompletionKind {
    None,
    ElementName,        // after '<'
    EndTagName,         // after "</"
    AttributeName,      // in a start tag, between attributes or in an attribute's name
    AttributeValue,     // in an attribute's value (quoted or not)
    CharacterReference, // after '&'; the names are whole references, "&nbsp;"
    CssProperty,        // in a declaration block: style contents, a style="" value, a style sheet
    CssValue,           // after "property:"
};

struct CompletionOptions {
    bool asked = false;       // asked for (Ctrl+Space): offered inside <% %>, comments and scripts too
    bool cssDocument = false; // the whole text is a style sheet (no walk is read)
};

struct Completion {
    CompletionKind kind = CompletionKind::None;
    qsizetype wordStart = -1; // where the word being completed starts; the caret when none is typed yet
    QByteArray element;       // the element whose tag it is; for an end tag the innermost open one, as written
    QByteArray attribute;     // the attribute whose value it is; for a CSS value, the property
    QList<vocabulary::Entry> candidates; // all that fit the place; the list filters them by the typed word
};

// The completion for the caret at offset caret of text, page being its walk (see above).
Completion findCompletion(const Markup &page, QByteArrayView text, qsizetype caret,
                          const CompletionOptions &options = {});

// The name, as written, of the start tag that a '>' typed at caret would end, when that element
// wants its end tag put after it: not a void element, not "/>", not in a quoted value or <% %>,
// not in a comment, a script, a style or the text of textarea, title and the like (there a tag
// is no tag), nor when its end tag follows already (after white space). Empty otherwise.
QByteArray closingTagAt(const Markup &page, QByteArrayView text, qsizetype caret);

// The name, as written, of the element that a "</" ends when its '/' is typed at caret (just
// after a '<'): the innermost element the walk has open there; in the contents of a style,
// textarea, title and the like, that element. Empty when none is open, or in a comment, <% %> or
// a script.
QByteArray endTagFor(const Markup &page, QByteArrayView text, qsizetype caret);

} // namespace markup
