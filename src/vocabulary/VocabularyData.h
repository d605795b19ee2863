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
};

struct Attribute {
    const char *element; // "" for a global attribute
    const char *name;
    bool deprecated;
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
};

struct CssValue {
    const char *property;
    const char *keyword;
};

struct CharacterReference {
    const char *name;      // "&copy;"
    const char *character; // UTF-8
};

std::span<const Element> elements();
std::span<const Attribute> attributes();
std::span<const Value> values();
std::span<const CssProperty> cssProperties();
std::span<const CssValue> cssValues();
std::span<const char *const> cssWideKeywords();
std::span<const CharacterReference> characterReferences();

} // namespace vocabulary::data
