#include "preview/PageMap.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace preview {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool oneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

// Elements without content: they end with their start tag.
bool isVoid(const QByteArray &name)
{
    return oneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                        "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool isRawText(const QByteArray &name)
{
    return oneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"});
}

// Start tags that end an open <p>.
bool endsParagraph(const QByteArray &name)
{
    return oneOf(name,
                 {"address",  "article",    "aside",  "blockquote", "center",  "details", "dialog", "dir",  "div", "dl",
                  "fieldset", "figcaption", "figure", "footer",     "form",    "h1",      "h2",     "h3",   "h4",  "h5",
                  "h6",       "header",     "hgroup", "hr",         "li",      "listing", "main",   "menu", "nav", "ol",
                  "p",        "plaintext",  "pre",    "section",    "summary", "ul",      "dd",     "dt",   "xmp"});
}

// Where a search for an open element to end stops: the walls of tables, cells and the like.
bool isWall(const QByteArray &name)
{
    return oneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "svg",
                        "math", "button"});
}

bool isTablePart(const QByteArray &name)
{
    return oneOf(name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"});
}

// A tag's attributes as the page's scripts see them: by name in lower case (the first of the same
// name counts), the values with their character references read.
struct Attributes {
    QList<QByteArray> names;
    QList<QByteArrayView> values;
    void add(QByteArray name, QByteArrayView value)
    {
        if (!names.contains(name)) {
            names.append(std::move(name));
            values.append(value);
        }
    }
};

QString referencesRead(QByteArrayView value)
{
    QString text = QString::fromUtf8(value);
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const std::pair<const char *, QChar> named[] = {{"amp", u'&'},  {"lt", u'<'},    {"gt", u'>'},
                                                           {"quot", u'"'}, {"apos", u'\''}, {"nbsp", QChar(0xa0)}};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        if (semi > i + 1 && semi - i <= 10) {
            const QStringView ref = QStringView(text).sliced(i + 1, semi - i - 1);
            bool ok = false;
            char32_t code = 0;
            if (ref.startsWith(u'#'))
                code = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X') ? ref.sliced(2).toUInt(&ok, 16)
                                                                            : ref.sliced(1).toUInt(&ok, 10);
            else
                for (const auto &[name, ch] : named)
                    if (ref == QLatin1String(name)) {
                        code = ch.unicode();
                        ok = true;
                    }
            if (ok && code > 0 && code <= 0x10ffff) {
                out += QString::fromUcs4(&code, 1);
                i = semi;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The same hash as the page's list gives an element: over "name=value" of its attributes, sorted,
// joined by U+0001, as UTF-16 code units (FNV-1a).
quint32 signature(const Attributes &attributes)
{
    if (attributes.names.isEmpty())
        return 0x811c9dc5u;
    QStringList parts;
    for (qsizetype k = 0; k < attributes.names.size(); ++k)
        parts << QString::fromUtf8(attributes.names[k]) + QLatin1Char('=') + referencesRead(attributes.values[k]);
    parts.sort();
    quint32 h = 0x811c9dc5u;
    for (QChar c : parts.join(QChar(1)))
        h = (h ^ c.unicode()) * 0x01000193u;
    return h;
}

// The offset after the '>' of a tag whose name ended at i, or -1 when the text ends inside it (the
// browser then drops the tag). selfClosing: the tag ended with "/>".
qsizetype tagEnd(QByteArrayView t, qsizetype i, bool *selfClosing, Attributes *attributes)
{
    const qsizetype n = t.size();
    *selfClosing = false;
    while (i < n) {
        const char c = t[i];
        if (c == '>')
            return i + 1;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '/') {
            if (i + 1 < n && t[i + 1] == '>') {
                *selfClosing = true;
                return i + 2;
            }
            ++i;
            continue;
        }
        // An attribute: its name (a first '=' belongs to it), then perhaps '=' and a value.
        const qsizetype nameStart = i++;
        while (i < n && !isSpace(t[i]) && t[i] != '/' && t[i] != '>' && t[i] != '=')
            ++i;
        QByteArray name = t.sliced(nameStart, i - nameStart).toByteArray();
        for (char &ch : name)
            ch = lower(ch);
        while (i < n && isSpace(t[i]))
            ++i;
        if (i >= n || t[i] != '=') {
            attributes->add(std::move(name), {});
            continue;
        }
        ++i;
        while (i < n && isSpace(t[i]))
            ++i;
        if (i >= n)
            return -1;
        if (t[i] == '"' || t[i] == '\'') {
            const qsizetype close = t.indexOf(t[i], i + 1);
            if (close < 0)
                return -1;
            attributes->add(std::move(name), t.sliced(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < n && !isSpace(t[i]) && t[i] != '>')
                ++i;
            attributes->add(std::move(name), t.sliced(valueStart, i - valueStart));
        }
    }
    return -1;
}

// Where the raw text of an element named name, starting at i, ends: at its end tag's '<', or at
// the end of the text.
qsizetype rawTextEnd(QByteArrayView t, qsizetype i, const QByteArray &name)
{
    const qsizetype n = t.size();
    for (qsizetype at = t.indexOf("</", i); at >= 0; at = t.indexOf("</", at + 2)) {
        const qsizetype after = at + 2 + name.size();
        if (after > n)
            break;
        bool same = true;
        for (qsizetype k = 0; k < name.size() && same; ++k)
            same = lower(t[at + 2 + k]) == name[k];
        if (same && (after == n || isSpace(t[after]) || t[after] == '/' || t[after] == '>'))
            return at;
    }
    return n;
}

// The open elements while walking, and their ends as they are found.
class Tree {
public:
    explicit Tree(QList<SourceElement> &out) : m_out(out) {}

    void start(QByteArray name, qsizetype at, qsizetype tagEnd, bool selfClosing, quint32 signature)
    {
        if (name == "image")
            name = "img";
        impliedEnds(name, at);
        SourceElement e{name, signature, at, tagEnd, tagEnd, m_open.empty() ? -1 : m_open.back()};
        m_out.append(e);
        const bool foreign = std::any_of(m_open.begin(), m_open.end(),
                                         [this](int k) { return m_out[k].name == "svg" || m_out[k].name == "math"; });
        if (!isVoid(name) && !(selfClosing && (foreign || name == "svg" || name == "math")))
            m_open.push_back(int(m_out.size() - 1));
    }

    void end(const QByteArray &name, qsizetype at, qsizetype tagEnd)
    {
        if (name == "body" || name == "html")
            return; // the body goes on to the end of the page
        for (int k = int(m_open.size()) - 1; k >= 0; --k) {
            const QByteArray &open = m_out[m_open[k]].name;
            if (open == name) {
                closeFrom(k, at);
                m_out[m_open.back()].end = tagEnd;
                m_open.pop_back();
                return;
            }
            if (isWall(open) && !isTablePart(name))
                return;
        }
    }

    void finish(qsizetype at)
    {
        closeFrom(0, at);
        for (int k : m_open)
            m_out[k].end = at;
        m_open.clear();
    }

private:
    // Ends the elements above level k at at.
    void closeFrom(int k, qsizetype at)
    {
        while (int(m_open.size()) > k + 1) {
            m_out[m_open.back()].end = at;
            m_open.pop_back();
        }
    }

    // Ends the open element found by match (searching down from the top) with those above it,
    // unless stop is met first.
    template <class Match, class Stop> void endOpen(qsizetype at, Match match, Stop stop)
    {
        for (int k = int(m_open.size()) - 1; k >= 0; --k) {
            const QByteArray &open = m_out[m_open[k]].name;
            if (match(open)) {
                closeFrom(k - 1, at);
                return;
            }
            if (stop(open))
                return;
        }
    }

    void impliedEnds(const QByteArray &name, qsizetype at)
    {
        auto is = [](std::initializer_list<const char *> names) {
            return [names](const QByteArray &open) { return oneOf(open, names); };
        };
        auto special = [](const QByteArray &open) {
            return isWall(open) || isTablePart(open) ||
                   oneOf(open, {"body", "ul", "ol", "dl", "menu", "dir", "form", "fieldset", "select", "section",
                                "article", "nav", "aside", "blockquote"});
        };
        if (name == "li")
            endOpen(at, is({"li"}), special);
        else if (name == "dd" || name == "dt")
            endOpen(at, is({"dd", "dt"}), special);
        if (endsParagraph(name))
            endOpen(at, is({"p"}), isWall);
        if (oneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}) && !m_open.empty() &&
            oneOf(m_out[m_open.back()].name, {"h1", "h2", "h3", "h4", "h5", "h6"}))
            closeFrom(int(m_open.size()) - 2, at);
        if (name == "td" || name == "th")
            endOpen(at, is({"td", "th"}), is({"tr", "table", "tbody", "thead", "tfoot", "html"}));
        else if (name == "tr")
            endOpen(at, is({"tr"}), is({"table", "tbody", "thead", "tfoot", "html"}));
        else if (oneOf(name, {"tbody", "thead", "tfoot"}))
            endOpen(at, is({"tbody", "thead", "tfoot"}), is({"table", "html"}));
        else if (name == "option" || name == "optgroup") {
            if (!m_open.empty() && m_out[m_open.back()].name == "option")
                closeFrom(int(m_open.size()) - 2, at);
            if (name == "optgroup" && !m_open.empty() && m_out[m_open.back()].name == "optgroup")
                closeFrom(int(m_open.size()) - 2, at);
        } else if (name == "a")
            endOpen(at, is({"a"}), isWall);
    }

    QList<SourceElement> &m_out;
    std::vector<int> m_open;
};

// The shortest edit between a and b that keeps equal items in order, as the index in b of each
// item of a (or -1). Gives up (returns false) beyond maxEdits.
bool shortestEdit(const std::vector<int> &a, const std::vector<int> &b, std::vector<int> &match, int maxEdits)
{
    const int n = int(a.size());
    const int m = int(b.size());
    const int most = std::min(n + m, maxEdits);
    std::vector<int> v(2 * size_t(most) + 3, 0);
    const int off = most + 1;
    std::vector<std::vector<int>> trace; // v after each round, for k from -d to d
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m)
                found = d;
        }
        trace.emplace_back(v.begin() + off - d, v.begin() + off + d + 1);
    }
    if (found < 0)
        return false;
    int x = n;
    int y = m;
    for (int d = found; d >= 0; --d) {
        const int k = x - y;
        int startX = 0;
        int prevX = 0;
        int prevY = 0;
        if (d > 0) {
            const std::vector<int> &prev = trace[d - 1]; // k' at prev[k' + d - 1]
            auto at = [&](int kk) { return prev[size_t(kk + d - 1)]; };
            const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
            const int prevK = down ? k + 1 : k - 1;
            prevX = at(prevK);
            prevY = prevX - prevK;
            startX = down ? prevX : prevX + 1;
        }
        for (int sx = x, sy = y; sx > startX;)
            match[size_t(--sx)] = --sy;
        x = prevX;
        y = prevY;
    }
    return true;
}

} // namespace

QList<SourceElement> sourceElements(QByteArrayView t)
{
    QList<SourceElement> out;
    Tree tree(out);
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = t.indexOf('<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        const char c = t[lt + 1];
        if (c == '%') { // a server block
            const qsizetype close = t.indexOf("%>", lt + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == '!' && t.sliced(lt).startsWith("<!--")) {
            if (lt + 4 < n && t[lt + 4] == '>')
                i = lt + 5;
            else if (t.sliced(lt).startsWith("<!--->"))
                i = lt + 6;
            else {
                const qsizetype close = t.indexOf("-->", lt + 4);
                i = close < 0 ? n : close + 3;
            }
        } else if (c == '!' || c == '?' || (c == '/' && lt + 2 < n && !isLetter(t[lt + 2]))) {
            const qsizetype close = t.indexOf('>', lt + 2);
            i = close < 0 ? n : close + 1;
        } else if (isLetter(c) || c == '/') {
            const bool closing = c == '/';
            qsizetype j = lt + (closing ? 2 : 1);
            QByteArray name;
            while (j < n && !isSpace(t[j]) && t[j] != '/' && t[j] != '>')
                name += lower(t[j++]);
            bool selfClosing = false;
            Attributes attributes;
            const qsizetype after = tagEnd(t, j, &selfClosing, &attributes);
            if (after < 0)
                break; // the text ends inside the tag
            i = after;
            if (closing) {
                tree.end(name, lt, after);
                continue;
            }
            tree.start(name, lt, after, selfClosing, signature(attributes));
            if (name == "plaintext")
                break;
            if (isRawText(name))
                i = rawTextEnd(t, after, name);
        } else {
            i = lt + 1;
        }
    }
    tree.finish(n);
    return out;
}

namespace {

// The alignment of a with b, as the index in b of each item of a (or -1): what agrees at both
// ends as it stands, the middle by the shortest edit.
std::vector<int> align(const std::vector<int> &a, const std::vector<int> &b)
{
    std::vector<int> match(a.size(), -1);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        match[head] = int(head);
        ++head;
    }
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        match[a.size() - 1 - tail] = int(b.size() - 1 - tail);
        ++tail;
    }
    const std::vector<int> midA(a.begin() + qsizetype(head), a.end() - qsizetype(tail));
    const std::vector<int> midB(b.begin() + qsizetype(head), b.end() - qsizetype(tail));
    std::vector<int> mid(midA.size(), -1);
    if (!shortestEdit(midA, midB, mid, 2000)) {
        // Too different for an exact alignment: each item takes the next equal one not far ahead.
        std::fill(mid.begin(), mid.end(), -1);
        size_t j = 0;
        for (size_t i = 0; i < midA.size(); ++i)
            for (size_t k = j; k < midB.size() && k < j + 64; ++k)
                if (midB[k] == midA[i]) {
                    mid[i] = int(k);
                    j = k + 1;
                    break;
                }
    }
    for (size_t i = 0; i < mid.size(); ++i)
        if (mid[i] >= 0)
            match[head + i] = int(head) + mid[i];
    return match;
}

} // namespace

QList<int> alignElements(const QList<SourceElement> &source, const QList<QByteArray> &rendered)
{
    // First by name and attributes: that tells apart the elements of a run of the same name
    // (and the copies the parser makes of them). What is left between two such matches (an
    // element whose attributes a script changed, or that uses references this walk does not
    // read) is matched by name alone.
    QHash<QByteArray, int> ids;
    auto idOf = [&ids](const QByteArray &key) {
        const auto found = ids.constFind(key);
        return found != ids.cend() ? found.value() : ids.insert(key, int(ids.size())).value();
    };
    std::vector<int> a, b, aNames, bNames;
    for (const SourceElement &e : source) {
        a.push_back(idOf(e.name + ':' + QByteArray::number(e.signature)));
        aNames.push_back(idOf(e.name));
    }
    for (const QByteArray &entry : rendered) {
        const qsizetype colon = entry.lastIndexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.first(colon)).toLower();
        b.push_back(idOf(name + (colon < 0 ? QByteArray() : entry.sliced(colon))));
        bNames.push_back(idOf(name));
    }
    std::vector<int> match = align(a, b);
    size_t i = 0;
    size_t j = 0;
    for (size_t k = 0; k <= match.size(); ++k) {
        if (k < match.size() && match[k] < 0)
            continue;
        const size_t nextJ = k < match.size() ? size_t(match[k]) : b.size();
        if (k > i && nextJ > j) {
            const std::vector<int> gap =
                align(std::vector<int>(aNames.begin() + qsizetype(i), aNames.begin() + qsizetype(k)),
                      std::vector<int>(bNames.begin() + qsizetype(j), bNames.begin() + qsizetype(nextJ)));
            for (size_t g = 0; g < gap.size(); ++g)
                if (gap[g] >= 0)
                    match[i + g] = int(j) + gap[g];
        }
        i = k + 1;
        j = nextJ + 1;
    }
    return QList<int>(match.begin(), match.end());
}

PageMap::PageMap(QByteArrayView text, const QList<QByteArray> &rendered)
    : m_source(sourceElements(text)), m_rendered(alignElements(m_source, rendered)), m_startOf(rendered.size(), -1)
{
    for (qsizetype i = 0; i < m_source.size(); ++i)
        if (m_rendered[i] >= 0)
            m_startOf[m_rendered[i]] = m_source[i].start;
}

int PageMap::renderedAt(qsizetype position) const
{
    // The last element that starts at or before the position; the one that holds it is that one
    // or one of its ancestors.
    const auto after = std::upper_bound(m_source.begin(), m_source.end(), position,
                                        [](qsizetype p, const SourceElement &e) { return p < e.start; });
    int e = int(after - m_source.begin()) - 1;
    while (e >= 0 && (m_source[e].end <= position || m_rendered[e] < 0 || m_source[e].name == "html" ||
                      m_source[e].name == "body"))
        e = m_source[e].parent;
    return e < 0 ? -1 : m_rendered[e];
}

qsizetype PageMap::sourceOf(int rendered) const
{
    return rendered >= 0 && rendered < m_startOf.size() ? m_startOf[rendered] : -1;
}

} // namespace preview
