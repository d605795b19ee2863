// A document's format from its bytes: the byte-order mark, the declarations a browser's prescan
// finds, and the choice between GB18030 and UTF-8 when nothing decides.
#include "encoding/Format.h"

#include "encoding/CodePageInternal.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace codepage {

using namespace internal;

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// Where the prescan looks for meta elements, as a browser's does.
constexpr qsizetype PrescanLength = 1024;

// The names this program reads (the WHATWG labels of GBK, gb18030, UTF-8 and UTF-16, and cp936),
// lower case.
struct Label {
    const char *name;
    Encoding encoding;
    bool utf16 = false;
};
constexpr Label Labels[] = {
    {"chinese", Encoding::Gb18030},
    {"csgb2312", Encoding::Gb18030},
    {"csiso58gb231280", Encoding::Gb18030},
    {"gb2312", Encoding::Gb18030},
    {"gb_2312", Encoding::Gb18030},
    {"gb_2312-80", Encoding::Gb18030},
    {"gbk", Encoding::Gb18030},
    {"iso-ir-58", Encoding::Gb18030},
    {"x-gbk", Encoding::Gb18030},
    {"gb18030", Encoding::Gb18030},
    {"cp936", Encoding::Gb18030},
    {"windows-936", Encoding::Gb18030},
    {"unicode-1-1-utf-8", Encoding::Utf8},
    {"unicode11utf8", Encoding::Utf8},
    {"unicode20utf8", Encoding::Utf8},
    {"utf-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"x-unicode20utf8", Encoding::Utf8},
    // A page without a byte-order mark that declares UTF-16 is read as UTF-8.
    {"csunicode", Encoding::Utf8, true},
    {"iso-10646-ucs-2", Encoding::Utf8, true},
    {"ucs-2", Encoding::Utf8, true},
    {"unicode", Encoding::Utf8, true},
    {"unicodefeff", Encoding::Utf8, true},
    {"unicodefffe", Encoding::Utf8, true},
    {"utf-16", Encoding::Utf8, true},
    {"utf-16le", Encoding::Utf8, true},
    {"utf-16be", Encoding::Utf8, true},
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the editor's character (valid UTF-8) that lead starts.
int characterLength(uint8_t lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

const Label *label(const QByteArray &name)
{
    QByteArray key = name.trimmed();
    for (char &c : key)
        c = lower(c);
    for (const Label &l : Labels)
        if (key == l.name)
            return &l;
    return nullptr;
}

// The prescan of a text (n bytes) for its declarations.
class Prescan {
public:
    // Tags are looked for in the first `within` bytes of the text.
    Prescan(const char *text, qsizetype n, qsizetype within) : m_text(text), m_n(n), m_within(within) {}

    QList<Declaration> run()
    {
        qsizetype at = QByteArrayView(m_text, m_n).startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
        startDeclarations(at);
        const qsizetype limit = std::min(m_n, m_within);
        while (at < limit) {
            if (m_text[at] != '<') {
                ++at;
            } else if (startsWith(at, "<!--")) {
                // A comment ends at the first "-->" whose dashes may be those of "<!--".
                const qsizetype close = find(at + 2, "-->");
                at = close < 0 ? m_n : close + 3;
            } else if (startsWith(at, "<meta") && at + 5 < m_n && (isSpace(m_text[at + 5]) || m_text[at + 5] == '/')) {
                at = meta(at + 5);
            } else if (at + 1 < m_n && (isLetter(m_text[at + 1]) ||
                                        (m_text[at + 1] == '/' && at + 2 < m_n && isLetter(m_text[at + 2])))) {
                // Another tag: its attributes are walked so that a '>' inside quotes does not end it.
                at += m_text[at + 1] == '/' ? 2 : 1;
                while (at < m_n && !isSpace(m_text[at]) && m_text[at] != '>')
                    ++at;
                Attribute a;
                while (attribute(at, a)) {
                }
            } else if (startsWith(at, "<!") || startsWith(at, "</") || startsWith(at, "<?")) {
                const qsizetype close = find(at + 2, ">");
                at = close < 0 ? m_n : close + 1;
            } else {
                ++at;
            }
        }
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const Declaration &a, const Declaration &b) { return a.offset < b.offset; });
        return m_found;
    }

private:
    struct Attribute {
        QByteArray name; // lower case
        qsizetype value = 0;
        qsizetype valueLength = 0;
    };

    bool startsWith(qsizetype at, const char *word, bool anyCase = true) const
    {
        const qsizetype k = qsizetype(std::strlen(word));
        if (m_n - at < k)
            return false;
        for (qsizetype i = 0; i < k; ++i)
            if ((anyCase ? lower(m_text[at + i]) : m_text[at + i]) != word[i])
                return false;
        return true;
    }

    qsizetype find(qsizetype from, const char *word) const
    {
        return QByteArrayView(m_text, m_n).indexOf(QByteArrayView(word), from);
    }

    void add(Declaration::Kind kind, qsizetype offset, qsizetype length)
    {
        if (length <= 0)
            return;
        Declaration d;
        d.kind = kind;
        d.offset = offset;
        d.length = length;
        d.name = QByteArray(m_text + offset, length);
        m_found.append(d);
    }

    // A style sheet's @charset and an XML declaration stand at the very start.
    void startDeclarations(qsizetype at)
    {
        if (startsWith(at, "@charset \"", false)) {
            const qsizetype from = at + 10;
            const qsizetype close = find(from, "\"");
            if (close > from && startsWith(close, "\";", false))
                add(Declaration::Kind::CssCharset, from, close - from);
        } else if (startsWith(at, "<?xml", false) && at + 5 < m_n && isSpace(m_text[at + 5])) {
            const qsizetype end = find(at, "?>");
            if (end < 0)
                return;
            qsizetype p = find(at, "encoding");
            if (p < 0 || p > end)
                return;
            p += 8;
            while (p < end && isSpace(m_text[p]))
                ++p;
            if (p >= end || m_text[p] != '=')
                return;
            ++p;
            while (p < end && isSpace(m_text[p]))
                ++p;
            if (p >= end || (m_text[p] != '"' && m_text[p] != '\''))
                return;
            const char quote = m_text[p++];
            qsizetype close = p;
            while (close < end && m_text[close] != quote)
                ++close;
            if (close < end)
                add(Declaration::Kind::XmlDeclaration, p, close - p);
        }
    }

    // The next attribute of a tag from at, as a browser's prescan reads it; false at the tag's end
    // (at is then past its '>').
    bool attribute(qsizetype &at, Attribute &a)
    {
        while (at < m_n && (isSpace(m_text[at]) || m_text[at] == '/'))
            ++at;
        if (at >= m_n)
            return false;
        if (m_text[at] == '>') {
            ++at;
            return false;
        }
        a = Attribute();
        // The name: up to '=' (not as its first character), a blank, '/' or '>'.
        do {
            a.name += lower(m_text[at++]);
        } while (at < m_n && m_text[at] != '=' && !isSpace(m_text[at]) && m_text[at] != '/' && m_text[at] != '>');
        while (at < m_n && isSpace(m_text[at]))
            ++at;
        if (at >= m_n || m_text[at] != '=')
            return true; // no value
        ++at;
        while (at < m_n && isSpace(m_text[at]))
            ++at;
        if (at >= m_n)
            return true;
        if (m_text[at] == '"' || m_text[at] == '\'') {
            const char quote = m_text[at++];
            a.value = at;
            while (at < m_n && m_text[at] != quote)
                ++at;
            a.valueLength = at - a.value;
            if (at < m_n)
                ++at;
            return true;
        }
        if (m_text[at] == '>')
            return true; // an empty value; the next call ends the tag
        a.value = at;
        while (at < m_n && !isSpace(m_text[at]) && m_text[at] != '>')
            ++at;
        a.valueLength = at - a.value;
        return true;
    }

    bool valueIs(const Attribute &a, const char *word) const
    {
        return a.valueLength == qsizetype(std::strlen(word)) && startsWith(a.value, word);
    }

    // A meta element's attributes from at: its charset, or the charset in the content of an
    // http-equiv Content-Type. Returns where the element ends.
    qsizetype meta(qsizetype at)
    {
        Attribute a;
        std::optional<Attribute> charset, content;
        bool contentType = false;
        QList<QByteArray> seen;
        while (attribute(at, a)) {
            if (seen.contains(a.name))
                continue; // only the first of each name counts
            seen.append(a.name);
            if (a.name == "charset")
                charset = a;
            else if (a.name == "content")
                content = a;
            else if (a.name == "http-equiv")
                contentType = valueIs(a, "content-type");
        }
        if (charset)
            add(Declaration::Kind::MetaCharset, charset->value, trimmedLength(charset->value, charset->valueLength));
        if (contentType && content)
            contentCharset(content->value, content->value + content->valueLength);
        return at;
    }

    qsizetype trimmedLength(qsizetype from, qsizetype length) const
    {
        while (length > 0 && isSpace(m_text[from + length - 1]))
            --length;
        return length;
    }

    // "text/html; charset=gb2312": the name after "charset", its blanks and '=', quoted or not.
    void contentCharset(qsizetype p, const qsizetype end)
    {
        for (;;) {
            while (p < end && !(end - p >= 7 && startsWith(p, "charset")))
                ++p;
            if (p >= end)
                return;
            p += 7;
            while (p < end && isSpace(m_text[p]))
                ++p;
            if (p < end && m_text[p] == '=')
                break;
        }
        ++p;
        while (p < end && isSpace(m_text[p]))
            ++p;
        if (p >= end)
            return;
        if (m_text[p] == '"' || m_text[p] == '\'') {
            const char quote = m_text[p++];
            qsizetype close = p;
            while (close < end && m_text[close] != quote)
                ++close;
            if (close < end)
                add(Declaration::Kind::HttpEquiv, p, close - p);
            return;
        }
        qsizetype close = p;
        while (close < end && !isSpace(m_text[close]) && m_text[close] != ';')
            ++close;
        add(Declaration::Kind::HttpEquiv, p, close - p);
    }

    const char *m_text;
    qsizetype m_n;
    qsizetype m_within;
    QList<Declaration> m_found;
};

// What a UTF-8 reading of the bytes finds.
struct Utf8Census {
    qsizetype sequences = 0;   // valid sequences beyond ASCII
    qsizetype twoByte = 0;     // of them two bytes long
    qsizetype gbShaped = 0;    // two-byte ones whose second byte is 0xA1-0xBF (a GB2312 hanzi trail)
    qsizetype rare = 0;        // two-byte ones of letters no language writes running text in
    uint32_t leads = 0;        // the leads of the two-byte ones, bit lead - 0xC0
    qsizetype errors = 0;      // invalid pieces (a truncated sequence counts once)
    bool truncatedEnd = false; // the data ends inside a sequence

    bool valid() const { return errors == 0 && !truncatedEnd; }
};

// The two-byte UTF-8 leads of letters running text in a living language does not use: Latin
// extended B, IPA and modifier letters, combining marks, Coptic, old and extended Cyrillic,
// Hebrew points, Syriac, Thaana, N'Ko (only second bytes 0xA1-0xBF are asked about). Cyrillic
// (0xD0), Greek (0xCE), Latin-1 and Latin extended A (0xC2-0xC5), Armenian, Hebrew and Arabic
// letters are common.
bool rareLead(uint32_t lead)
{
    return (lead >= 0xC6 && lead <= 0xCD) || lead == 0xCF || (lead >= 0xD1 && lead <= 0xD4) || lead == 0xD6 ||
           lead >= 0xDC;
}

// wholly: every invalid piece is counted, not only those of the page's first lines.
Utf8Census census(const char *text, qsizetype n, bool wholly = false)
{
    Utf8Census c;
    const uint8_t *p = bytes(text);
    const uint8_t *const end = p + n;
    while (p < end) {
        p += asciiRun(p, end);
        if (p == end)
            break;
        uint32_t cp = 0;
        const int k = sequence(p, end, cp);
        if (k > 0) {
            ++c.sequences;
            if (k == 2) {
                ++c.twoByte;
                c.leads |= 1u << (p[0] - 0xC0);
                if (p[1] >= 0xA1) {
                    ++c.gbShaped;
                    if (rareLead(p[0]))
                        ++c.rare;
                }
            }
            p += k;
            continue;
        }
        // The lead and the continuation bytes that follow it, as many as it wants, are one error.
        const uint32_t lead = *p;
        const int wants = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xC2 ? 1 : 0;
        int got = 0;
        while (got < wants && p + 1 + got < end && isContinuation(p[1 + got]))
            ++got;
        p += 1 + got;
        if (p == end && wants > 0 && got < wants)
            c.truncatedEnd = true;
        else
            ++c.errors;
        // Sixteen invalid pieces before nine valid characters for each: not UTF-8 with a few stray
        // bytes, whatever follows (a GB18030 page is told after its first lines, not its last).
        if (!wholly && c.errors >= 16 && c.errors * 9 > c.sequences)
            break;
    }
    return c;
}

// The two-byte UTF-8 leads of one script each (bit lead - 0xC0): a text in one language keeps to
// one of them. Latin-1 and Latin extended A; Greek; Cyrillic; Armenian; Hebrew; Arabic.
constexpr uint32_t leadRange(uint32_t from, uint32_t to)
{
    return ((2u << (to - 0xC0)) - 1) & ~((1u << (from - 0xC0)) - 1);
}
constexpr uint32_t Scripts[] = {leadRange(0xC2, 0xC5), leadRange(0xCE, 0xCF), leadRange(0xD0, 0xD4),
                                leadRange(0xD4, 0xD6), leadRange(0xD6, 0xD7), leadRange(0xD8, 0xDB)};

// Valid UTF-8 that is more likely GB18030: every character beyond ASCII is two bytes whose GB18030
// reading is a GB2312 hanzi (lead 0xC2-0xDF, trail 0xA1-0xBF), and read as UTF-8 they are mostly
// letters no running text uses, or letters of several scripts at once. "<p>图片</p>" is "ͼƬ" in
// UTF-8; a word of French, Russian or Greek stays UTF-8. (Measured on random GB2312 level-one
// hanzi: of the valid-UTF-8 ones about 63% of single characters, 96% of pairs and all longer
// words go GB18030; a single hanzi whose UTF-8 reading is a common letter stays UTF-8.)
bool gbChosenOverUtf8(const Utf8Census &c)
{
    if (c.sequences == 0 || c.twoByte != c.sequences || c.gbShaped != c.sequences)
        return false;
    if (c.rare > 0 && 2 * c.rare >= c.sequences)
        return true;
    return std::none_of(std::begin(Scripts), std::end(Scripts),
                        [&](uint32_t script) { return (c.leads & ~script) == 0; });
}

// Mostly UTF-8, with a few stray bytes: at least four well-formed sequences beyond ASCII and at
// least nine out of ten of the pieces beyond ASCII. A truncated sequence at the very end (a page
// cut off) does not count against it.
bool mostlyUtf8(const Utf8Census &c)
{
    return c.sequences >= 4 && c.sequences >= 9 * c.errors;
}

} // namespace

std::optional<Encoding> Declaration::encoding() const
{
    if (const Label *l = label(name))
        return l->encoding;
    return std::nullopt;
}

const Declaration *Format::declared() const
{
    for (const Declaration &d : declarations)
        if (d.encoding())
            return &d;
    return nullptr;
}

bool Format::declarationDisagrees() const
{
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    for (const Declaration &d : declarations) {
        const Label *l = label(d.name);
        if (!l)
            continue;
        // A UTF-16 document may call itself UTF-16 (a browser then goes by the byte-order mark).
        if (utf16 ? !l->utf16 : l->encoding != encoding)
            return true;
    }
    return false;
}

QList<Declaration> findDeclarations(const char *text, qsizetype n)
{
    if (n <= 0)
        return {};
    return Prescan(text, n, PrescanLength).run();
}

QList<Declaration> findEditorDeclarations(Encoding encoding, const char *editorText, qsizetype n)
{
    if (n <= 0)
        return {};
    qsizetype within = PrescanLength;
    if (encoding == Encoding::Gb18030 || encoding == Encoding::Utf8) {
        // Where the document's first PrescanLength bytes end in the editor's form: a hanzi is two
        // bytes of GB18030 and three of the editor's, a stray byte one and four.
        qsizetype encoded = 0;
        within = 0;
        while (within < n && encoded < PrescanLength) {
            const qsizetype k = std::min<qsizetype>(n - within, characterLength(uint8_t(editorText[within])));
            encoded += k == 1 ? 1 : encodedLength(encoding, editorText + within, k);
            within += k;
        }
    }
    return Prescan(editorText, n, within).run();
}

QByteArray declarationName(Encoding encoding, const QByteArray &replaced)
{
    bool upper = false;
    for (const char c : replaced) {
        if (c >= 'a' && c <= 'z')
            return encodingName(encoding).toLower().toLatin1();
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    return upper ? encodingName(encoding).toLatin1() : encodingName(encoding).toLower().toLatin1();
}

Format detectFormat(const QByteArray &bytes)
{
    Format f;
    const char *const d = bytes.constData();
    const qsizetype n = bytes.size();
    // A page read to its end once already: its stray bytes known.
    auto chosen = [&](Encoding encoding, std::optional<StrayCount> known = std::nullopt) {
        f.encoding = encoding;
        const StrayCount stray = known ? *known : countStrayBytes(encoding, d, n);
        f.strayBytes = stray.count;
        f.firstStray = stray.first;
        return f;
    };

    if (bytes.startsWith(Utf8Bom)) {
        f.bom = true;
        f.declarations = findDeclarations(d, n);
        return chosen(Encoding::Utf8);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        f.bom = true;
        const Encoding encoding = bytes.startsWith("\xFF\xFE") ? Encoding::Utf16Le : Encoding::Utf16Be;
        // Looked for in the editor's form of the text, where ASCII is one byte: of its start, where
        // the prescan looks.
        const QByteArray text = toEditor(encoding, d, std::min(n, 8 * PrescanLength));
        f.declarations = findDeclarations(text.constData(), text.size());
        return chosen(encoding);
    }

    f.declarations = findDeclarations(d, n);
    const Utf8Census utf8 = census(d, n);
    if (const Declaration *declared = f.declared()) {
        const Encoding encoding = *declared->encoding();
        if (encoding == Encoding::Utf8 && utf8.valid())
            return chosen(Encoding::Utf8, StrayCount{});
        // Declared UTF-8 and fewer invalid pieces so than as GB18030 (where each is a byte): UTF-8
        // with a few stray bytes (a Latin-1 "©" in a UTF-8 page), however short the page.
        if (encoding == Encoding::Utf8) {
            const Utf8Census whole = census(d, n, true);
            if (whole.errors + (whole.truncatedEnd ? 1 : 0) < gbStrayBytes(d, n).count)
                return chosen(Encoding::Utf8);
        }
        if (encoding == Encoding::Gb18030)
            if (const StrayCount gb = gbStrayBytes(d, n); gb.count == 0)
                return chosen(Encoding::Gb18030, gb);
    }
    if (utf8.valid() && utf8.sequences > 0) {
        if (!gbChosenOverUtf8(utf8))
            return chosen(Encoding::Utf8, StrayCount{});
        f.chosenOverUtf8 = true;
        return chosen(Encoding::Gb18030);
    }
    if (mostlyUtf8(utf8))
        return chosen(Encoding::Utf8);
    return chosen(Encoding::Gb18030);
}

} // namespace codepage
