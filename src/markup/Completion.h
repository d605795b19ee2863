#pragma once
// What to offer while typing, found from the bytes just before the caret: the kind of place the
// caret is in (an element name after '<', an end tag after "</", an attribute name or value in a
// start tag, a character reference after '&', a CSS property or keyword), where the word being
// completed starts and the names that fit there. Also the end tag that a typed '>' or "</" calls
// for.
//
// Nothing here reads the whole page: the place is worked out from the tag around the caret
// (at most TagWindow bytes back), the innermost open element from at most OpenWindow bytes back.
// The text is any code page that keeps ASCII bytes for ASCII characters (UTF-8, GB18030, the
// editor's form); offsets are offsets in those bytes.
#include "vocabulary/Vocabulary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace markup {

inline constexpr qsizetype TagWindow = 8 * 1024;
inline constexpr qsizetype OpenWindow = 256 * 1024;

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

// What surrounds a place: plain markup (text and tags) or a region whose contents are no markup.
// The editor's lexer may know it better than a look back can (a '<' in a script or a comment);
// Unknown leaves it to the look back.
enum class Surroundings { Unknown, Markup, Comment, Asp, Script, Style };

struct CompletionOptions {
    bool asked = false;       // asked for (Ctrl+Space): offered inside <% %>, comments and scripts too
    bool cssDocument = false; // the whole text is a style sheet
    Surroundings lexed = Surroundings::Unknown; // what the lexer says of the byte before the caret
};

struct Completion {
    CompletionKind kind = CompletionKind::None;
    qsizetype wordStart = -1; // where the word being completed starts; the caret when none is typed yet
    QByteArray element;       // the element whose tag it is; for an end tag the innermost open one, as written
    QByteArray attribute;     // the attribute whose value it is; for a CSS value, the property
    QList<vocabulary::Entry> candidates; // all that fit the place; the list filters them by the typed word
};

// The completion for the caret at offset caret of text (the page, or a window of it around the
// caret: offsets are the window's).
Completion findCompletion(QByteArrayView text, qsizetype caret, const CompletionOptions &options = {});

// What surrounds offset, found by looking back from it (to the nearest '<', at most OpenWindow).
Surroundings surroundingsAt(QByteArrayView text, qsizetype offset);

// The name, as written, of the start tag that a '>' typed at caret would end, when that element
// wants its end tag put after it: not a void element, not "/>", not in <% %>, a comment, a script
// or a style, nor when its end tag follows already (after white space). Empty otherwise. lexed is
// what the lexer says of the tag's '<'.
QByteArray closingTagAt(QByteArrayView text, qsizetype caret, Surroundings lexed = Surroundings::Unknown);

// The innermost element open before offset (its start tag ended, no end tag of its own nor one
// implied since), looking back at most OpenWindow bytes and skipping comments, <% %> and the
// contents of scripts and styles; its name as written, empty when there is none.
QByteArray innermostOpenElement(QByteArrayView text, qsizetype offset);

} // namespace markup
