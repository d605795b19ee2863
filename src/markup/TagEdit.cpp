#include "markup/TagEdit.h"

#include <algorithm>

namespace markup {

namespace {

// The named references a page's attribute values commonly hold. Others stay as written, in
// decoding and in encoding alike, so they go round unchanged.
struct NamedReference {
    const char *name;
    char32_t code;
};
constexpr NamedReference NamedReferences[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},     {"trade", 0x2122}, {"middot", 0xB7},
    {"laquo", 0xAB},   {"raquo", 0xBB},    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"yen", 0xA5},
    {"times", 0xD7},   {"divide", 0xF7},   {"sect", 0xA7},    {"para", 0xB6},    {"deg", 0xB0},
};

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

// The reference at raw[at] ('&'): its length and character, or length 0 when none is read there.
std::pair<qsizetype, char32_t> referenceAt(QByteArrayView raw, qsizetype at)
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
            return {0, 0};
        if (i < n && raw[i] == ';')
            ++i;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        return {i - at, code};
    }
    while (i < n && (isAlpha(raw[i]) || isDigit(raw[i])))
        ++i;
    if (i == at + 1 || i >= n || raw[i] != ';')
        return {0, 0};
    const QByteArrayView name = raw.sliced(at + 1, i - at - 1);
    for (const NamedReference &r : NamedReferences)
        if (name == QByteArrayView(r.name))
            return {i + 1 - at, r.code};
    return {0, 0};
}

// Whether an '&' at text[at] would be read as the start of a reference of any name, known or
// not: such an '&' is written as "&amp;" so that the value reads back as it was given.
bool startsReference(const QString &text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'#')
        return true;
    while (i < n && text[i].unicode() < 128 && (isAlpha(char(text[i].unicode())) || isDigit(char(text[i].unicode()))))
        ++i;
    return i > at + 1 && i < n && text[i] == u';';
}

// A value as it is written between quote (or unquoted when quote is 0): '&' that would start a
// reference as "&amp;", and the quote it sits in as a reference; <% %> stays as typed.
QString escaped(const QString &value, char quote)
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
        if (!inAsp && c == u'&' && startsReference(value, i))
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
        const char32_t c[] = {code};
        out += QString::fromUcs4(c, 1);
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
            edits << Replacement{a.value.start, a.value.end, encode(escaped(now.value, quote))};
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
