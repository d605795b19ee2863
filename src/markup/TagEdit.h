#pragma once
// Editing a start tag's attributes as the smallest change to its bytes. The attributes are read
// as a list (decoded values, in source order, duplicates included), changed by a dialog, and the
// difference is turned into replacements of the few spans that changed: a value's raw span (its
// quotes kept unless the new value needs others, the references it was written with kept where
// the characters around them change), a removed attribute with the blanks before it,
// new attributes before the tag's '>' or "/>". Everything else (order, case, unquoted and
// boolean attributes, references, <% %> in values and between attributes, line breaks inside
// the tag) stays byte for byte.
//
// The text is the editor's form (UTF-8); values are decoded from it, new values are encoded
// with the encode function given (the document's editorBytes).
#include "markup/Markup.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace markup {

struct TagAttribute {
    QByteArray name; // as written (or to be written)
    QString value;   // decoded; null for an attribute without a value
    int source = -1; // its index among the tag's attributes; -1 for an attribute to be added

    friend bool operator==(const TagAttribute &, const TagAttribute &) = default;
};
using TagAttributes = QList<TagAttribute>;

// Values by lower-case name: what a dialog with a field per attribute fills in and reports. A
// value is null for an attribute without one; a name that is missing is an attribute not there.
using AttributeValues = QMap<QByteArray, QString>;

struct Replacement {
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray bytes;
    friend bool operator==(const Replacement &, const Replacement &) = default;
};

using Encode = std::function<QByteArray(const QString &)>;

// A raw attribute value read as a browser reads it: character references decoded (numeric ones,
// the named ones of HTML's whole table, and the legacy ones without ';' where no letter, digit or
// '=' follows), except inside <% %>, which stays as written. In a value written anew, an '&' is
// "&amp;" only where it would be read as a reference.
QString decodeValue(QByteArrayView raw);

// The attributes of element's start tag, in source order.
TagAttributes readAttributes(QByteArrayView text, const Markup &markup, int element);

// The first value of each name (lower case).
AttributeValues valuesByName(const TagAttributes &attributes);

// attributes with the named ones (lower case) set as values says: the first attribute of a name
// takes its value, a name not yet there is appended, a name missing from values is removed
// (every attribute of that name). Attributes of other names stay as they are.
TagAttributes withValues(const TagAttributes &attributes, const QList<QByteArray> &names,
                         const AttributeValues &values);

// The replacements, in text order and not overlapping, that turn element's start tag with the
// attributes before (as readAttributes gave them) into one with the attributes after. Empty when
// nothing changed (values are compared decoded).
QList<Replacement> tagEdits(QByteArrayView text, const Markup &markup, int element, const TagAttributes &before,
                            const TagAttributes &after, const Encode &encode);

// text with the replacements made (applied last to first).
QByteArray applied(QByteArray text, const QList<Replacement> &replacements);

} // namespace markup
