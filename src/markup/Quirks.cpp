/*
 * Decides quirks mode by reading a doctype once, left to right: the name, then a PUBLIC or SYSTEM
 * keyword, then the quoted identifiers. A malformed name or a missing required identifier settles
 * the answer at once; otherwise the identifiers are compared with fixed lists. They are lowered
 * while being read, because the lists are in lower case and the comparisons are exact.
 */
#include "markup/Quirks.h"

#include <QByteArray>

namespace markup {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// Only text is lowered, so a capital letter in prefix can never match. An empty prefix matches any
// text.
bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k)
        if (lower(text[k]) != prefix[k])
            return false;
    return true;
}

bool quirksDoctype(QByteArrayView d)
{
    // These nine bytes are skipped unchecked, so d must hold at least that many: sliced() below
    // needs an offset within d.
    qsizetype i = 2 + 7; // "<!doctype"
    auto skipSpaces = [&] {
        while (i < d.size() && isSpace(d[i]))
            ++i;
    };
    skipSpaces();
    const qsizetype nameStart = i;
    while (i < d.size() && !isSpace(d[i]))
        ++i;
    // The length test rejects longer names: "htmlx" passes the prefix test but has 5 bytes. A
    // missing name has 0 and also means quirks.
    if (!startsWithNoCase(d.sliced(nameStart), "html") || i - nameStart != 4)
        return true;
    skipSpaces();
    // A quoted identifier; false when it is missing or unclosed.
    auto quoted = [&](QByteArray *out) {
        skipSpaces();
        if (i >= d.size() || (d[i] != '"' && d[i] != '\''))
            return false;
        // The closing quote must be the same character as the opening one. On failure i has moved
        // past spaces only and out is untouched.
        const qsizetype close = d.indexOf(d[i], i + 1);
        if (close < 0)
            return false;
        for (qsizetype k = i + 1; k < close; ++k)
            out->append(lower(d[k]));
        i = close + 1;
        return true;
    };
    QByteArray publicId, systemId;
    bool hasSystem = false;
    if (startsWithNoCase(d.sliced(i), "public")) {
        i += 6;
        if (!quoted(&publicId))
            return true;
        // Failure here is no error: it only leaves hasSystem false for the HTML 4.01 test below.
        // An empty "" still counts as present.
        hasSystem = quoted(&systemId);
    } else if (startsWithNoCase(d.sliced(i), "system")) {
        i += 6;
        if (!quoted(&systemId))
            return true;
        hasSystem = true;
    }
    static const char *const oldDtds[] = {"+//silmaril//dtd html pro v0r11 19970101//",
                                          "-//as//dtd html 3.0 aswedit + extensions//",
                                          "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
                                          "-//ietf//dtd html",
                                          "-//metrius//dtd metrius presentational//",
                                          "-//microsoft//dtd internet explorer ",
                                          "-//netscape comm. corp.//dtd ",
                                          "-//o'reilly and associates//dtd html ",
                                          "-//spyglass//dtd html 2.0 extended//",
                                          "-//sq//dtd html 2.0 hotmetal + extensions//",
                                          "-//softquad",
                                          "-//sun microsystems corp.//dtd hotjava ",
                                          "-//w3c//dtd html 3",
                                          "-//w3c//dtd html 4.0 frameset//",
                                          "-//w3c//dtd html 4.0 transitional//",
                                          "-//w3c//dtd html experimental ",
                                          "-//w3c//dtd w3 html//",
                                          "-//w3o//dtd w3 html 3.0//",
                                          "-//webtechs//dtd mozilla html"};
    // Entries are prefixes, so "-//w3c//dtd html 3" also catches "-//w3c//dtd html 3.2 final//en".
    for (const char *old : oldDtds)
        if (publicId.startsWith(old))
            return true;
    if (!hasSystem && (publicId.startsWith("-//w3c//dtd html 4.01 frameset//") ||
                       publicId.startsWith("-//w3c//dtd html 4.01 transitional//")))
        return true;
    // These must match whole. A plain <!doctype html> arrives with both identifiers empty and gets
    // false.
    return publicId == "-//w3o//dtd w3 html strict 3.0//en//" || publicId == "-/w3c/dtd html 4.0 transitional/en" ||
           publicId == "html" || systemId == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd";
}

} // namespace markup
