#pragma once
// The rows of VocabularyData.cpp, which tools/gen_vocabulary.py writes from MDN's data. Every table
// is sorted by its first columns (byte order) so that a lookup is a binary search; the values of
// one attribute and the keywords of one property keep the order they are offered in.
#include <span>

namespace vocabulary::data {

struct Element {
    const char *name;
    bool deprecated;
    bool isVoid; // no end tag
    int uses;    // start tags in the pages the generator counted
};

struct Attribute {
    const char *element; // "" for a global attribute
    const char *name;
    bool deprecated;
};

// How often the counted pages use an attribute on an element ("" for on any element).
struct AttributeUse {
    const char *element;
    const char *name;
    int uses;
};

struct Value {
    const char *element; // "*" for any element without values of its own for the attribute
    const char *attribute;
    const char *value;
    bool deprecated;
};

struct CssProperty {
    const char *name;
    bool deprecated;
    const char *note; // zh-CN, UTF-8, or ""
    int uses;         // declarations in the pages the generator counted
};

struct CssValue {
    const char *property;
    const char *keyword;
};

struct CharacterReference {
    const char *name;      // "&copy;"
    const char *character; // UTF-8
};

// HTML's named character references, as written after the '&' ("eacute;", and "eacute" for the
// legacy ones a browser reads without their ';').
struct NamedReference {
    const char *name;
    const char *characters; // UTF-8, one or two characters
};

std::span<const Element> elements();
std::span<const Attribute> attributes();
std::span<const AttributeUse> attributeUses();
std::span<const Value> values();
std::span<const CssProperty> cssProperties();
std::span<const CssValue> cssValues();
std::span<const char *const> cssWideKeywords();
std::span<const CharacterReference> characterReferences();
std::span<const NamedReference> namedReferences();

} // namespace vocabulary::data
