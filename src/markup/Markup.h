#pragma once
// The page's markup as the source has it, in one walk over its bytes: the elements with the byte
// offsets of their tags, the spans of each start tag's attributes (name, '=', quote, raw value),
// end tags (matched or not), comments, <% %> blocks, doctypes, processing instructions, CDATA and
// the contents of script, style and the other raw-text elements, which hold no elements.
//
// Elements end as the browser's tree builder ends them: at their end tag, or where a later tag
// implies it (a <p> ended by a block, an <li> by the next <li>, cells, rows, options; void
// elements at once; a <table> ends a <p> unless the doctype leaves the page in quirks mode). An end
// tag looks for its element within the scope the tree builder gives it (a button limits only the
// search for a p, a list that for an li), and the end tag of a formatting element (b, font, ...)
// with a block open inside it ends that element alone: the block goes on, in the formatting
// element's parent, so the two overlap. html and body run on to the end of the page, as in the
// browser; their end tags are still recorded.
//
// The text is any code page that keeps ASCII bytes for ASCII characters (UTF-8, GB18030, the
// editor's form); offsets are offsets in those bytes. The walk is linear in the page's length and
// in its nesting: the open elements are kept per name and per kind of boundary, so neither an end
// tag nor an implied end searches the whole stack.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace markup {

// Bytes [start, end) of the page. Null (start < 0) when there is none.
struct Span {
    qsizetype start = -1;
    qsizetype end = -1;

    bool isNull() const { return start < 0; }
    qsizetype size() const { return end - start; }
    bool contains(qsizetype offset) const { return offset >= start && offset < end; }
    friend bool operator==(const Span &, const Span &) = default;
};

struct Attribute {
    Span name;             // as written, in any case
    qsizetype equals = -1; // the '=', or -1 for an attribute without a value
    char quote = 0;        // '"' or '\'', 0 when unquoted or without a value
    Span value;            // raw (references and <% %> unread), without quotes; null without '='

    // The value with its quotes; null without '='.
    Span quotedValue() const { return quote && !value.isNull() ? Span{value.start - 1, value.end + 1} : value; }
};

struct Element {
    QByteArray name;        // lower case
    Span nameSpan;          // the name in its start tag
    qsizetype start = 0;    // at its '<'
    qsizetype tagEnd = 0;   // after the '>' of its start tag
    qsizetype end = 0;      // after its end tag, or where it was ended
    Span endTag;            // from its "</" to after the '>'; null when it has none
    int parent = -1;        // the element it is in, by index; -1 at the top
    int firstAttribute = 0; // its attributes are attributes()[firstAttribute, +attributeCount)
    int attributeCount = 0;
    bool selfClosing = false; // its start tag ends with "/>"
    bool isVoid = false;      // an element without content (br, img, ...)
    bool unfinished = false;  // the page ends inside its start tag: tagEnd and end are the page's end
};

struct EndTag {
    QByteArray name;  // lower case
    Span span;        // from "</" to after its '>' (to the page's end when it ends inside it)
    int element = -1; // the element it ends; -1 when it ends none
};

enum class Kind {
    Text,
    StartTag, // inside a start tag, outside its name and attributes (spaces, '<', '>', "/>")
    TagName,  // a start tag's name
    AttributeName,
    AttributeValue, // the value with its quotes
    EndTag,
    Comment,     // <!-- -->, and </ not followed by a letter
    Asp,         // <% %>, wherever it is (text, inside a tag or a value, a script)
    Doctype,     // <! > other than comments and CDATA
    Instruction, // <? >
    Cdata,       // <![CDATA[ ]]>
    Script,      // the content of a script element
    Style,       // the content of a style element
    RawText,     // the content of textarea, title, xmp, noscript, ... and what follows plaintext
};

struct Region {
    Kind kind = Kind::Text;
    Span span;          // the region (the part of the tag for tag parts); null for text
    int element = -1;   // the element whose tag or content it is in (for an end tag, the one it ends)
    int attribute = -1; // the attribute, by index in attributes(), for a name, value or <% %> in one
};

class Markup {
public:
    Markup() = default;
    explicit Markup(QByteArrayView text);

    // The walks made in this process so far, and the bytes they walked (any text: a page, a
    // window of it, a fragment): what a change costs in walks, for benchmarks and tests.
    static quint64 walksMade();
    static quint64 bytesWalked();

    qsizetype size() const { return m_size; }
    // In source order of their start tags.
    const QList<Element> &elements() const { return m_elements; }
    const QList<Attribute> &attributes() const { return m_attributes; }
    // Every end tag in source order, matched or not.
    const QList<EndTag> &endTags() const { return m_endTags; }
    // Comments, <% %> blocks, doctypes, instructions, CDATA and raw-text contents, in order of
    // their starts. Only a <% %> block lies inside another region (a script's or style's content).
    const QList<Region> &regions() const { return m_regions; }

    // What the byte at offset is part of.
    Region regionAt(qsizetype offset) const;
    // The innermost element whose start tag or content holds the byte at offset (from its '<'
    // to before its end); -1 when none.
    int elementAt(qsizetype offset) const;
    // The elements holding the byte at offset, outermost first (elementAt() and its ancestors).
    QList<int> openAt(qsizetype offset) const;
    // The element whose start tag holds the byte at offset; -1 when none.
    int startTagAt(qsizetype offset) const;
    // The end tag (index in endTags()) holding the byte at offset; -1 when none.
    int endTagAt(qsizetype offset) const;
    // For a start tag holding offset, its end tag; for an end tag, its element's start tag
    // (from '<' to tagEnd). Null when the tag has no partner or offset is in no tag.
    Span partnerOf(qsizetype offset) const;

private:
    friend class Walk;
    qsizetype m_size = 0;
    QList<Element> m_elements;
    QList<Attribute> m_attributes;
    QList<EndTag> m_endTags;
    QList<Region> m_regions;
    QList<int> m_aspRegions;   // indices in m_regions of the <% %> blocks
    QList<int> m_otherRegions; // and of the rest, which do not overlap
};

} // namespace markup

Q_DECLARE_TYPEINFO(markup::Span, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(markup::Attribute, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(markup::Region, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(markup::Element, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(markup::EndTag, Q_RELOCATABLE_TYPE);
