#include "preview/PageMap.h"

#include "markup/Markup.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace preview {

namespace {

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

QList<SourceElement> sourceElements(QByteArrayView text)
{
    return sourceElements(markup::Markup(text), text);
}

QList<SourceElement> sourceElements(const markup::Markup &page, QByteArrayView text)
{
    QList<SourceElement> out;
    out.reserve(page.elements().size());
    for (const markup::Element &e : page.elements()) {
        if (e.unfinished) // the browser drops a tag the page ends in
            continue;
        Attributes attributes;
        for (int k = 0; k < e.attributeCount; ++k) {
            const markup::Attribute &a = page.attributes()[e.firstAttribute + k];
            const QByteArray name = text.sliced(a.name.start, a.name.size()).toByteArray().toLower();
            attributes.add(name, a.value.isNull() ? QByteArrayView() : text.sliced(a.value.start, a.value.size()));
        }
        out.append({e.name == "image" ? QByteArray("img") : e.name, signature(attributes), e.start, e.tagEnd, e.end,
                    e.parent});
    }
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

PageMap::PageMap(const QByteArray &text, const QList<QByteArray> &rendered)
    : PageMap(text, std::make_shared<const markup::Markup>(text), rendered)
{
}

PageMap::PageMap(const QByteArray &text, std::shared_ptr<const markup::Markup> page, const QList<QByteArray> &rendered)
    : m_text(text), m_markup(std::move(page)), m_source(sourceElements(*m_markup, text)),
      m_rendered(alignElements(m_source, rendered))
{
    index(rendered.size());
}

void PageMap::index(qsizetype renderedCount)
{
    m_startOf.fill(-1, renderedCount);
    for (qsizetype i = 0; i < m_source.size(); ++i)
        if (m_rendered[i] >= 0)
            m_startOf[m_rendered[i]] = m_source[i].start;
}

PageMap PageMap::followed(const QByteArray &text, std::shared_ptr<const markup::Markup> page) const
{
    PageMap map;
    map.m_text = text;
    map.m_source = m_source;
    map.m_rendered = m_rendered;
    const QList<markup::Element> &elements = page->elements();
    for (qsizetype i = 0; i < map.m_source.size() && i < elements.size(); ++i) {
        SourceElement &e = map.m_source[i];
        e.start = elements[i].start;
        e.tagEnd = elements[i].tagEnd;
        e.end = elements[i].end;
    }
    map.m_markup = std::move(page);
    map.index(m_startOf.size());
    return map;
}

PageMap PageMap::spliced(const QByteArray &text, std::shared_ptr<const markup::Markup> page, int element,
                         int inside) const
{
    PageMap map;
    map.m_text = text;
    map.m_source = sourceElements(*page, text);
    const int rendered = m_rendered[element];
    const int oldInside =
        int(std::count_if(m_source.begin() + element + 1, m_source.end(), [&](const SourceElement &e) {
            return e.start < m_source[element].end;
        })); // (its elements follow it in source order)
    const int newInside = int(map.m_source.size() - (m_source.size() - oldInside));
    const int shift = inside - oldInside;
    map.m_rendered.reserve(map.m_source.size());
    for (int i = 0; i <= element; ++i)
        map.m_rendered.append(m_rendered[i] > rendered + oldInside ? m_rendered[i] + shift : m_rendered[i]);
    for (int k = 0; k < newInside; ++k)
        map.m_rendered.append(k < inside ? rendered + 1 + k : -1);
    for (qsizetype i = element + 1 + oldInside; i < m_source.size(); ++i)
        map.m_rendered.append(m_rendered[i] > rendered + oldInside ? m_rendered[i] + shift : m_rendered[i]);
    map.m_markup = std::move(page);
    map.index(m_startOf.size() + shift);
    return map;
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
