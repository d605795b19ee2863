#include "markup/TagEdit.h"

#include "vocabulary/Vocabulary.h"

#include <algorithm>

namespace markup {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// What a numeric reference to code stands for: U+FFFD for none, the Windows-1252 character for
// the C1 controls, as a browser reads them.
char32_t numericCharacter(char32_t code)
{
    static constexpr char16_t C1[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
    };
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code >= 0x80 && code <= 0x9F ? C1[code - 0x80] : code;
}

// The reference at raw[at] ('&') as a browser reads it in an attribute value: its length and the
// characters it stands for, or length 0 where the '&' stands for itself. A named one is the
// longest name of HTML's table there; one without its ';' is read only when no letter, digit or
// '=' follows it.
std::pair<qsizetype, QString> referenceAt(QByteArrayView raw, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = raw.size();
    if (i < n && raw[i] == '#') {
        ++i;
        const bool hex = i < n && (raw[i] == 'x' || raw[i] == 'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        char32_t code = 0;
        while (i < n && (hex ? isHex(raw[i]) : isDigit(raw[i]))) {
            const char c = raw[i];
            const int d = isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(d), 0x110000);
            ++i;
        }
        if (i == digits)
            return {0, {}};
        if (i < n && raw[i] == ';')
            ++i;
        const char32_t c[] = {numericCharacter(code)};
        return {i - at, QString::fromUcs4(c, 1)};
    }
    const qsizetype limit = std::min(n, at + 1 + vocabulary::LongestReferenceName);
    while (i < limit && (isAlpha(raw[i]) || isDigit(raw[i])))
        ++i;
    if (i < limit && raw[i] == ';') {
        const QString found = vocabulary::namedReference(raw.sliced(at + 1, i + 1 - at - 1));
        if (!found.isNull())
            return {i + 1 - at, found};
    }
    for (; i > at + 1; --i) {
        const QString found = vocabulary::namedReference(raw.sliced(at + 1, i - at - 1));
        if (found.isNull())
            continue;
        if (i < n && (isAlpha(raw[i]) || isDigit(raw[i]) || raw[i] == '='))
            return {0, {}};
        return {i - at, found};
    }
    return {0, {}};
}

// Whether an '&' followed by after would be read as a reference: such an '&' is written as "&amp;"
// so that the value reads back as it was given. Only ASCII decides it.
bool startsReference(QStringView after)
{
    QByteArray ascii(qMin(after.size(), vocabulary::LongestReferenceName + 1) + 1, '&');
    for (qsizetype k = 1; k < ascii.size(); ++k)
        ascii[k] = after[k - 1].unicode() < 128 ? char(after[k - 1].unicode()) : '\x80';
    return referenceAt(ascii, 0).first > 0;
}

// A value as it is written between quote (or unquoted when quote is 0), followed by after (as
// written): '&' that would start a reference as "&amp;", and the quote it sits in as a
// reference; <% %> stays as typed.
QString escaped(const QString &value, char quote, const QString &after = {})
{
    QString out;
    out.reserve(value.size());
    bool inAsp = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (!inAsp && c == u'<' && i + 1 < value.size() && value[i + 1] == u'%') {
            inAsp = true;
        } else if (inAsp && c == u'%' && i + 1 < value.size() && value[i + 1] == u'>') {
            out += QStringLiteral("%>");
            ++i;
            inAsp = false;
            continue;
        }
        if (!inAsp && c == u'&' && startsReference(value.sliced(i + 1).left(40) + after.left(40)))
            out += QStringLiteral("&amp;");
        else if (!inAsp && quote == '"' && c == u'"')
            out += QStringLiteral("&quot;");
        else if (!inAsp && quote == '\'' && c == u'\'')
            out += QStringLiteral("&#39;");
        else
            out += c;
    }
    return out;
}

// A raw value cut in the pieces its reader sees: a <% %> block, a reference, one character;
// each with what it reads as.
struct Piece {
    qsizetype start, end;
    QString text;
};

QList<Piece> piecesOf(QByteArrayView raw)
{
    QList<Piece> pieces;
    for (qsizetype i = 0; i < raw.size();) {
        qsizetype end = i + 1;
        QString text;
        if (raw[i] == '<' && i + 1 < raw.size() && raw[i + 1] == '%') {
            const qsizetype close = raw.indexOf("%>", i + 2);
            end = close < 0 ? raw.size() : close + 2;
        } else if (raw[i] == '&') {
            auto [length, characters] = referenceAt(raw, i);
            end = i + std::max<qsizetype>(length, 1);
            text = length ? characters : QStringLiteral("&");
        } else {
            while (end < raw.size() && (uchar(raw[end]) & 0xC0) == 0x80)
                ++end;
        }
        if (text.isNull())
            text = QString::fromUtf8(raw.sliced(i, end - i));
        pieces.append({i, end, text});
        i = end;
    }
    return pieces;
}

// The bytes that make value out of raw (written in quote) with the least change: the pieces at
// its start and end that still read the same stay as written, references and all; only what is
// between them is written anew. The whole value is written anew where keeping would read otherwise.
QByteArray rewritten(QByteArrayView raw, const QString &value, char quote, const Encode &encode)
{
    const QList<Piece> pieces = piecesOf(raw);
    qsizetype first = 0, from = 0; // the pieces kept at the start, and where value goes on after them
    while (first < pieces.size() && QStringView(value).sliced(from).startsWith(pieces[first].text))
        from += pieces[first++].text.size();
    qsizetype last = pieces.size(), to = value.size(); // the first piece kept at the end
    while (last > first && to - pieces[last - 1].text.size() >= from &&
           QStringView(value).first(to).endsWith(pieces[last - 1].text))
        to -= pieces[--last].text.size();
    const qsizetype keptStart = first ? pieces[first - 1].end : 0;
    const qsizetype keptEnd = last < pieces.size() ? pieces[last].start : raw.size();
    const QByteArray tail = raw.sliced(keptEnd).toByteArray();
    const QByteArray bytes = raw.first(keptStart).toByteArray() +
                             encode(escaped(value.sliced(from, to - from), quote, QString::fromUtf8(tail))) + tail;
    return decodeValue(bytes) == value ? bytes : encode(escaped(value, quote));
}

// Whether a value cannot stand unquoted.
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return true;
    for (const QChar c : value)
        if (c.isSpace() || c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>' || c == u'`')
            return true;
    return false;
}

// The quote a new or changed value is written in: the one it had (0 for none) unless the value
// holds it, then the other; double quotes for an unquoted value that needs quotes.
char quoteFor(const QString &value, char had)
{
    const bool doubles = value.contains(u'"');
    const bool singles = value.contains(u'\'');
    if (had == 0) {
        if (!needsQuotes(value))
            return 0;
        return doubles && !singles ? '\'' : '"';
    }
    if (had == '"' && doubles && !singles)
        return '\'';
    if (had == '\'' && singles && !doubles)
        return '"';
    return had;
}

QByteArray quoted(const QString &value, char quote, const Encode &encode)
{
    const QByteArray inner = encode(escaped(value, quote));
    return quote ? quote + inner + quote : inner;
}

// Whether every attribute name of the tag that has letters is written in upper case (false
// when it has none with letters).
bool upperCaseNames(QByteArrayView text, const Markup &markup, const Element &e)
{
    bool any = false;
    for (int k = 0; k < e.attributeCount; ++k) {
        const Attribute &a = markup.attributes()[e.firstAttribute + k];
        for (qsizetype i = a.name.start; i < a.name.end; ++i) {
            const char c = text[i];
            if (c >= 'a' && c <= 'z')
                return false;
            any = any || (c >= 'A' && c <= 'Z');
        }
    }
    return any;
}

bool upperCaseTag(QByteArrayView text, const Element &e)
{
    bool any = false;
    for (qsizetype i = e.nameSpan.start; i < e.nameSpan.end; ++i) {
        const char c = text[i];
        if (c >= 'a' && c <= 'z')
            return false;
        any = any || (c >= 'A' && c <= 'Z');
    }
    return any;
}

// Where new attributes go: before the '>' (or the "/>") that ends the tag and the blanks before it.
qsizetype insertionPoint(QByteArrayView text, const Element &e)
{
    qsizetype at = e.tagEnd - 1; // the '>'
    if (e.selfClosing && at > e.nameSpan.end && text[at - 1] == '/')
        --at;
    while (at > e.nameSpan.end && isBlank(text[at - 1]))
        --at;
    return at;
}

} // namespace

QString decodeValue(QByteArrayView raw)
{
    QString out;
    qsizetype plain = 0; // the start of the bytes not yet decoded
    auto flush = [&](qsizetype upTo) {
        out += QString::fromUtf8(raw.sliced(plain, upTo - plain));
        plain = upTo;
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<' && i + 1 < raw.size() && raw[i + 1] == '%') {
            const qsizetype close = QByteArrayView(raw).indexOf("%>", i + 2);
            i = close < 0 ? raw.size() - 1 : close + 1;
            continue;
        }
        if (raw[i] != '&')
            continue;
        const auto [length, code] = referenceAt(raw, i);
        if (!length)
            continue;
        flush(i);
        out += code;
        plain = i + length;
        i += length - 1;
    }
    flush(raw.size());
    return out.isNull() ? QString(QLatin1String("")) : out;
}

TagAttributes readAttributes(QByteArrayView text, const Markup &markup, int element)
{
    TagAttributes out;
    if (element < 0 || element >= markup.elements().size())
        return out;
    const Element &e = markup.elements()[element];
    for (int k = 0; k < e.attributeCount; ++k) {
        const Attribute &a = markup.attributes()[e.firstAttribute + k];
        TagAttribute t;
        t.name = text.sliced(a.name.start, a.name.size()).toByteArray();
        if (a.equals >= 0) {
            t.value =
                a.value.isNull() ? QString(QLatin1String("")) : decodeValue(text.sliced(a.value.start, a.value.size()));
        }
        t.source = k;
        out << t;
    }
    return out;
}

AttributeValues valuesByName(const TagAttributes &attributes)
{
    AttributeValues values;
    for (const TagAttribute &a : attributes) {
        const QByteArray name = a.name.toLower();
        if (!values.contains(name))
            values.insert(name, a.value);
    }
    return values;
}

TagAttributes withValues(const TagAttributes &attributes, const QList<QByteArray> &names, const AttributeValues &values)
{
    TagAttributes out;
    QList<QByteArray> set;
    for (const TagAttribute &a : attributes) {
        const QByteArray name = a.name.toLower();
        if (!names.contains(name)) {
            out << a;
            continue;
        }
        const auto value = values.constFind(name);
        if (value == values.constEnd())
            continue; // removed
        if (set.contains(name)) {
            out << a; // a later duplicate: the browser ignores it, so does the dialog
            continue;
        }
        TagAttribute changed = a;
        changed.value = *value;
        out << changed;
        set << name;
    }
    for (const QByteArray &name : names) {
        const auto value = values.constFind(name);
        if (value != values.constEnd() && !set.contains(name))
            out << TagAttribute{name, *value, -1};
    }
    return out;
}

QList<Replacement> tagEdits(QByteArrayView text, const Markup &markup, int element, const TagAttributes &before,
                            const TagAttributes &after, const Encode &encode)
{
    QList<Replacement> edits;
    if (element < 0 || element >= markup.elements().size())
        return edits;
    const Element &e = markup.elements()[element];
    if (e.unfinished)
        return edits;
    auto attribute = [&](int source) -> const Attribute & { return markup.attributes()[e.firstAttribute + source]; };

    // Removed: with the blanks before them.
    for (const TagAttribute &old : before) {
        if (old.source < 0 || old.source >= e.attributeCount)
            continue;
        const bool kept =
            std::any_of(after.begin(), after.end(), [&](const TagAttribute &a) { return a.source == old.source; });
        if (kept)
            continue;
        const Attribute &a = attribute(old.source);
        qsizetype start = a.name.start;
        while (start > e.nameSpan.end && isBlank(text[start - 1]))
            --start;
        const qsizetype end = a.equals < 0 ? a.name.end : std::max(a.quotedValue().end, a.equals + 1);
        edits << Replacement{start, end, {}};
    }

    // Kept: a new name, a new value.
    QByteArray added;
    const bool upper = e.attributeCount ? upperCaseNames(text, markup, e) : upperCaseTag(text, e);
    for (const TagAttribute &now : after) {
        if (now.source < 0 || now.source >= e.attributeCount) {
            const QByteArray name = upper ? now.name.toUpper() : now.name;
            added += ' ' + encode(QString::fromUtf8(name));
            if (!now.value.isNull())
                added += '=' + quoted(now.value, quoteFor(now.value, '"'), encode);
            continue;
        }
        const Attribute &a = attribute(now.source);
        if (text.sliced(a.name.start, a.name.size()) != QByteArrayView(now.name))
            edits << Replacement{a.name.start, a.name.end, now.name};
        const QString old = a.equals < 0       ? QString()
                            : a.value.isNull() ? QString(QLatin1String(""))
                                               : decodeValue(text.sliced(a.value.start, a.value.size()));
        // A value-less attribute and an empty value read alike.
        if (old.isEmpty() && now.value.isEmpty())
            continue;
        if (old == now.value)
            continue;
        if (a.equals < 0 || a.value.isNull()) {
            const qsizetype at = a.equals < 0 ? a.name.end : a.equals + 1;
            edits << Replacement{at, at,
                                 (a.equals < 0 ? "=" : "") + quoted(now.value, quoteFor(now.value, '"'), encode)};
            continue;
        }
        const char quote = quoteFor(now.value, a.quote);
        if (quote == a.quote)
            edits << Replacement{a.value.start, a.value.end,
                                 rewritten(text.sliced(a.value.start, a.value.size()), now.value, quote, encode)};
        else
            edits << Replacement{a.quotedValue().start, a.quotedValue().end, quoted(now.value, quote, encode)};
    }
    if (!added.isEmpty()) {
        const qsizetype at = insertionPoint(text, e);
        edits << Replacement{at, at, added};
    }
    std::sort(edits.begin(), edits.end(), [](const Replacement &x, const Replacement &y) { return x.start < y.start; });
    return edits;
}

QByteArray applied(QByteArray text, const QList<Replacement> &replacements)
{
    for (auto r = replacements.crbegin(); r != replacements.crend(); ++r)
        text.replace(r->start, r->end - r->start, r->bytes);
    return text;
}

} // namespace markup
