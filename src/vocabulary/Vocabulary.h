#pragma once
// The HTML and CSS names completion offers: elements, their attributes and the global ones, the
// fixed values of enumerated attributes, CSS properties and their keywords, and the character
// references of the 特殊字符 toolbar page. The tables come from MDN's compatibility and CSS data
// (VocabularyData.cpp, written by tools/gen_vocabulary.py). Deprecated names are listed and
// marked, not left out: legacy pages use bgcolor, font and center.
//
// Names given to a lookup are read ASCII case-insensitively, as HTML and CSS read them: "TD" and
// "BGCOLOR" find td and bgcolor.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vocabulary {

struct Entry {
    QByteArray name;
    bool deprecated = false;
    QString note; // the zh-CN description where the data has one, the character a reference stands for

    friend bool operator==(const Entry &, const Entry &) = default;
};

// The lists of names are ranked as completion offers them: the names the pages counted by the
// generator use most come first, then the rest by name ("div" before "dialog").

// Every element, ranked.
QList<Entry> elements();
// Whether the element has no end tag (br, img, input, ...); false for an unknown one.
bool isVoidElement(QByteArrayView element);
// The element's own attributes and the global ones, ranked by their use on that element, then
// on any, each once: one that is also
// global is deprecated only where both say so. An unknown element has the global ones alone.
QList<Entry> attributes(QByteArrayView element);
// The fixed values of the attribute on that element, in the order they are offered: the element's
// own where it has some, otherwise those the attribute has on any element; empty for a free value.
QList<Entry> attributeValues(QByteArrayView element, QByteArrayView attribute);

// Every CSS property, ranked.
QList<Entry> cssProperties();
// The keywords the property's syntax accepts, then the CSS-wide ones (inherit, initial, unset,
// revert), which are all an unknown property has.
QList<Entry> cssValues(QByteArrayView property);

// The program's character references ("&copy;"), sorted, the note holding the character.
QList<Entry> characterReferences();

// The characters HTML's named reference stands for, by the name written after the '&' with its
// ';' ("eacute;") or without it for the legacy ones that a browser reads so ("eacute", "amp");
// a null string for a name that is none. Names are case-sensitive here, as in HTML.
QString namedReference(QByteArrayView name);
// The longest name of a named reference (its ';' included).
constexpr qsizetype LongestReferenceName = 32;

} // namespace vocabulary
