#include "sitesearch/FileSearch.h"

#include "document/DocumentFile.h"
#include "encoding/Format.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace sitesearch {

using codepage::Encoding;
using text::Matcher;
using text::SearchControl;

namespace {

// A line longer than this is shown around its match only, this many bytes either side.
constexpr qsizetype LongLine = 1000;
constexpr qsizetype Around = 100;

bool isUtf16(Encoding e)
{
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be;
}

bool hasUtf16Mark(const QByteArray &b)
{
    return b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Finds a literal's bytes, or, ignoring case, its ASCII with letters in either case. The calls
// of one scan go forward through the same bytes.
class Needle {
public:
    Needle(const QByteArray &bytes, bool caseless) : m_bytes(bytes), m_caseless(caseless)
    {
        m_lo = lower(bytes[0]);
        m_up = m_lo >= 'a' && m_lo <= 'z' ? char(m_lo - 32) : m_lo;
    }
    qsizetype size() const { return m_bytes.size(); }
    // The first occurrence at or after from, -1 for none.
    qsizetype find(const char *s, qsizetype n, qsizetype from)
    {
        const qsizetype k = m_bytes.size();
        if (!m_caseless) {
            const void *p =
                from + k <= n ? ::memmem(s + from, size_t(n - from), m_bytes.constData(), size_t(k)) : nullptr;
            return p ? static_cast<const char *>(p) - s : -1;
        }
        for (;;) {
            // The next place of the first byte in each case, kept between calls.
            if (m_nextLo < from)
                m_nextLo = next(s, n, from, m_lo);
            if (m_up != m_lo && m_nextUp < from)
                m_nextUp = next(s, n, from, m_up);
            const qsizetype at = m_up == m_lo ? m_nextLo : std::min(m_nextLo, m_nextUp);
            if (at + k > n)
                return -1;
            qsizetype i = 1;
            while (i < k && lower(s[at + i]) == lower(m_bytes[i]))
                ++i;
            if (i == k)
                return at;
            from = at + 1;
        }
    }

private:
    static qsizetype next(const char *s, qsizetype n, qsizetype from, char c)
    {
        const void *p = from < n ? std::memchr(s + from, c, size_t(n - from)) : nullptr;
        return p ? static_cast<const char *>(p) - s : n;
    }

    QByteArray m_bytes;
    bool m_caseless;
    char m_lo, m_up;
    qsizetype m_nextLo = -1, m_nextUp = -1;
};

bool holds(const QByteArray &bytes, const QByteArray &needle, bool caseless)
{
    return Needle(needle, caseless).find(bytes.constData(), bytes.size(), 0) >= 0;
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Lines and shown text of the matches of one subject, in order. raw: the subject is a file's
// bytes in encoding (GB18030 or UTF-8), else the editor's form.
class HitMaker {
public:
    HitMaker(const QByteArray &subject, Encoding encoding, bool raw, qsizetype keep, FileHits &out)
        : s(subject.constData()), n(subject.size()), m_encoding(encoding), m_raw(raw), m_keep(keep), m_out(out)
    {
    }

    void add(qsizetype start, qsizetype end)
    {
        ++m_out.count;
        if (m_out.hits.size() >= m_keep)
            return;
        advance(start);
        Hit hit;
        hit.line = m_line;
        if (m_raw) {
            if (m_columnAt < m_lineStart)
                m_columnAt = m_lineStart, m_column = 0;
            m_column += editorLength(m_columnAt, start);
            m_columnAt = start;
            hit.column = m_column;
            hit.length = editorLength(start, end);
        } else {
            hit.column = start - m_lineStart;
            hit.length = end - start;
        }
        const qsizetype lineEnd = std::min(m_nextLf, m_nextCr);
        qsizetype from = m_lineStart, to = lineEnd;
        if (to - from > LongLine) {
            from = shownStart(start);
            to = std::min(lineEnd, std::max(end, start) + Around);
            if (to < lineEnd)
                to = shownEnd(to, std::max(end, start));
        }
        hit.shown = m_raw ? codepage::toEditor(m_encoding, s + from, to - from) : QByteArray(s + from, to - from);
        hit.shownAt = m_raw ? editorLength(from, start) : start - from;
        m_out.hits.append(std::move(hit));
    }

private:
    qsizetype editorLength(qsizetype a, qsizetype b) const
    {
        return b <= a ? 0 : codepage::toEditor(m_encoding, s + a, b - a).size();
    }
    bool gbRaw() const { return m_raw && m_encoding == Encoding::Gb18030; }

    // A character starting near Around bytes before the match (the match itself at worst).
    qsizetype shownStart(qsizetype start) const
    {
        qsizetype at = std::max(m_lineStart, start - Around);
        if (gbRaw()) {
            const qsizetype floor = std::max(m_lineStart, at - Around);
            while (at > floor && !codepage::gbAlwaysSingle(static_cast<unsigned char>(s[at - 1])))
                --at;
            return at == floor && at != m_lineStart ? start : at;
        }
        while (at < start && isContinuation(s[at]))
            ++at;
        return at;
    }
    // The end of a character at or before `to` (not before the match's end).
    qsizetype shownEnd(qsizetype to, qsizetype floor) const
    {
        if (gbRaw()) {
            qsizetype at = to;
            while (at > floor && !codepage::gbAlwaysSingle(static_cast<unsigned char>(s[at - 1])))
                --at;
            return at;
        }
        while (to > floor && isContinuation(s[to]))
            --to;
        return to;
    }

    qsizetype find(char c, qsizetype from) const
    {
        const void *p = from < n ? std::memchr(s + from, c, size_t(n - from)) : nullptr;
        return p ? static_cast<const char *>(p) - s : n;
    }
    // Counts the line ends before `to`.
    void advance(qsizetype to)
    {
        if (!m_started) {
            m_nextLf = find('\n', 0);
            m_nextCr = find('\r', 0);
            m_started = true;
        }
        while (std::min(m_nextLf, m_nextCr) < to) {
            const qsizetype at = std::min(m_nextLf, m_nextCr);
            const qsizetype after = s[at] == '\r' && at + 1 < n && s[at + 1] == '\n' ? at + 2 : at + 1;
            ++m_line;
            m_lineStart = after;
            if (m_nextLf < after)
                m_nextLf = find('\n', after);
            if (m_nextCr < after)
                m_nextCr = find('\r', after);
        }
    }

    const char *s;
    qsizetype n;
    Encoding m_encoding;
    bool m_raw;
    qsizetype m_keep;
    FileHits &m_out;
    bool m_started = false;
    int m_line = 1;
    qsizetype m_lineStart = 0;
    qsizetype m_nextLf = 0, m_nextCr = 0;
    qsizetype m_columnAt = 0, m_column = 0;
};

} // namespace

// What a scan runs over: a file's bytes (raw), or the editor's form of a text.
struct FileSearcher::Subject {
    const QByteArray &data;
    Encoding encoding;
    bool raw;
};

FileSearcher::FileSearcher(const Query &query) : m_query(query)
{
    m_problem = queryProblem(query);
    if (!m_problem.isEmpty())
        return;
    text::SearchOptions options;
    options.pattern = query.pattern;
    options.matchCase = query.matchCase;
    options.wholeWord = query.wholeWord;
    options.regex = query.regex;
    options.watched = false; // files are short: a search stops between them and between matches
    m_editorPattern = codepage::fromText(query.pattern, Encoding::Gb18030);
    m_matcher = std::make_unique<Matcher>(m_editorPattern, options);
    // Ignoring case, an ASCII literal is its ASCII in either case in any encoding, unless it holds
    // k or s (which the Kelvin sign and the long s match too); a literal of characters without
    // case (Chinese, digits, punctuation) is itself.
    const bool ascii = std::all_of(m_editorPattern.begin(), m_editorPattern.end(),
                                   [](char c) { return c > 0 && lower(c) != 'k' && lower(c) != 's'; });
    const bool caseFree = std::all_of(query.pattern.begin(), query.pattern.end(), [](QChar c) {
        if (c.unicode() < 0x80)
            return !c.isLetter();
        if (c.isSurrogate())
            return false;
        switch (c.category()) {
        case QChar::Letter_Other:
            return true;
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Separator_Space:
            return c.toLower() == c && c.toUpper() == c && c.toCaseFolded() == c;
        default:
            return false;
        }
    });
    m_bytes = !query.regex && (query.matchCase || ascii || caseFree);
    m_caseless = !query.matchCase && !caseFree;
    if (m_bytes) {
        m_gbLiteral = codepage::fromEditor(Encoding::Gb18030, m_editorPattern.constData(), m_editorPattern.size());
        m_utf8Literal = codepage::fromEditor(Encoding::Utf8, m_editorPattern.constData(), m_editorPattern.size());
        m_utf16Literal[0] =
            codepage::fromEditor(Encoding::Utf16Le, m_editorPattern.constData(), m_editorPattern.size());
        m_utf16Literal[1] =
            codepage::fromEditor(Encoding::Utf16Be, m_editorPattern.constData(), m_editorPattern.size());
    }
    m_pieces = text::parseReplacement(query.replacement, query.regex);
}

FileSearcher::~FileSearcher() = default;

QString FileSearcher::endProblem(Matcher::End end)
{
    return end == Matcher::End::TooComplex ? QStringLiteral("表达式太复杂，这个文件没有查找完") : QString();
}

// The match of `length` bytes at `at` stands alone as a word: the matcher, with its word
// boundaries, is asked about the editor's form of the bytes from `from` (where a character
// starts) to the character after the match.
bool FileSearcher::wordAt(const Subject &subject, qsizetype from, qsizetype at, qsizetype length,
                          SearchControl &control) const
{
    const char *const s = subject.data.constData();
    const qsizetype to = std::min(subject.data.size(), at + length + 4);
    const QByteArray around =
        subject.raw ? codepage::toEditor(subject.encoding, s + from, to - from) : QByteArray(s + from, to - from);
    const qsizetype offset = subject.raw ? codepage::toEditor(subject.encoding, s + from, at - from).size() : at - from;
    text::Match m;
    Matcher::End end = Matcher::End::Done;
    return m_matcher->matchAt(around, offset, control, m, &end) && m.whole().end == offset + m_editorPattern.size();
}

template <class F> Matcher::End FileSearcher::scan(const Subject &subject, SearchControl &control, F &&onMatch) const
{
    const char *const s = subject.data.constData();
    const qsizetype n = subject.data.size();
    if (m_bytes) {
        // A literal with 区分大小写 (or ASCII ignoring case): found as bytes. In UTF-8 (a file's, or the editor's form
        // of any text) a hit is always whole characters.
        const bool gb = subject.raw && subject.encoding == Encoding::Gb18030;
        Needle needle(!subject.raw ? m_editorPattern : gb ? m_gbLiteral : m_utf8Literal, m_caseless);
        qsizetype from = 0;
        qsizetype known = 0; // a character starts here
        while (from + needle.size() <= n) {
            if (control.cancelled())
                return Matcher::End::Cancelled;
            const qsizetype at = needle.find(s, n, from);
            if (at < 0)
                break;
            qsizetype sync = std::max<qsizetype>(0, at - 4); // in UTF-8, at most a character back
            if (gb) {
                sync = at;
                while (sync > known && !codepage::gbAlwaysSingle(static_cast<unsigned char>(s[sync - 1])))
                    --sync;
                known = codepage::gbCharacterStart(s, n, sync, at);
                if (known != at) {
                    from = at + 1;
                    continue;
                }
            }
            if (m_query.wholeWord && !wordAt(subject, sync, at, needle.size(), control)) {
                from = at + 1;
                continue;
            }
            onMatch(at, at + needle.size(), nullptr);
            known = from = at + needle.size();
        }
        return Matcher::End::Done;
    }
    Matcher::Scan scan(*m_matcher, subject.data, 0, control);
    text::Match m;
    while (scan.next(m))
        onMatch(m.whole().start, m.whole().end, &m);
    return scan.end();
}

namespace {

} // namespace

// A literal with 区分大小写 is in a file only if its bytes in one of the file's possible
// encodings are (the byte-order mark decides UTF-16); then its format need not be looked at.
bool FileSearcher::mayHold(const QByteArray &bytes) const
{
    if (!m_bytes || (m_caseless && hasUtf16Mark(bytes)))
        return true;
    if (bytes.startsWith("\xFF\xFE"))
        return holds(bytes, m_utf16Literal[0], false);
    if (bytes.startsWith("\xFE\xFF"))
        return holds(bytes, m_utf16Literal[1], false);
    return holds(bytes, m_gbLiteral, m_caseless) ||
           (m_utf8Literal != m_gbLiteral && holds(bytes, m_utf8Literal, m_caseless));
}

FileHits FileSearcher::search(const QByteArray &bytes, SearchControl &control, qsizetype keep) const
{
    FileHits out;
    if (!mayHold(bytes))
        return out;
    const codepage::Format format = codepage::detectFormat(bytes);
    out.encoding = format.encoding;
    out.bom = format.bom;
    Matcher::End end;
    if (m_bytes && !isUtf16(format.encoding)) {
        HitMaker hits(bytes, format.encoding, true, keep, out);
        end = scan(Subject{bytes, format.encoding, true}, control,
                   [&](qsizetype a, qsizetype b, const text::Match *) { hits.add(a, b); });
    } else {
        const QByteArray editor = codepage::toEditor(format.encoding, bytes);
        HitMaker hits(editor, format.encoding, false, keep, out);
        end = scan(Subject{editor, format.encoding, false}, control,
                   [&](qsizetype a, qsizetype b, const text::Match *) { hits.add(a, b); });
    }
    out.problem = endProblem(end);
    if (out.count > 0)
        out.digest = digestOf(bytes);
    return out;
}

FileHits FileSearcher::search(const OpenText &open, SearchControl &control, qsizetype keep) const
{
    FileHits out;
    out.encoding = open.encoding;
    out.open = true;
    out.changeCount = open.changeCount;
    HitMaker hits(open.editorText, open.encoding, false, keep, out);
    const Matcher::End end = scan(Subject{open.editorText, open.encoding, false}, control,
                                  [&](qsizetype a, qsizetype b, const text::Match *) { hits.add(a, b); });
    out.problem = endProblem(end);
    return out;
}

// The replacement of one match in the editor's form: its literal pieces and its captures.
QByteArray FileSearcher::replacementFor(const QByteArray &editor, const text::Match *match, Encoding encoding) const
{
    QByteArray out;
    for (const text::ReplacementPiece &piece : m_pieces) {
        if (piece.group < 0)
            out += codepage::fromText(piece.literal, encoding);
        else if (match && piece.group < int(match->groups.size()) && match->groups[size_t(piece.group)].start >= 0)
            out.append(editor.constData() + match->groups[size_t(piece.group)].start,
                       match->groups[size_t(piece.group)].end - match->groups[size_t(piece.group)].start);
    }
    return out;
}

QByteArray FileSearcher::replaced(const QByteArray &bytes, SearchControl &control, qsizetype &count) const
{
    count = 0;
    if (!mayHold(bytes))
        return QByteArray();
    const Encoding encoding = codepage::detectFormat(bytes).encoding;
    QByteArray out;
    qsizetype copied = 0; // bytes of the file up to here are in out
    if (m_bytes && !isUtf16(encoding)) {
        const QByteArray editor = replacementFor(QByteArray(), nullptr, encoding);
        const QByteArray with = codepage::fromEditor(encoding, editor.constData(), editor.size());
        if (scan(Subject{bytes, encoding, true}, control, [&](qsizetype a, qsizetype b, const text::Match *) {
                out.append(bytes.constData() + copied, a - copied);
                out += with;
                copied = b;
                ++count;
            }) != Matcher::End::Done) {
            count = 0;
            return QByteArray();
        }
    } else {
        // Matches are found in the editor's form; the bytes between them are copied from the file,
        // as many as the editor's text between them is long in the encoding.
        const QByteArray editor = codepage::toEditor(encoding, bytes);
        qsizetype editorAt = 0;
        if (scan(Subject{editor, encoding, false}, control, [&](qsizetype a, qsizetype b, const text::Match *m) {
                const qsizetype start =
                    copied + codepage::encodedLength(encoding, editor.constData() + editorAt, a - editorAt);
                const qsizetype end = start + codepage::encodedLength(encoding, editor.constData() + a, b - a);
                const QByteArray with = replacementFor(editor, m, encoding);
                out.append(bytes.constData() + copied, start - copied);
                out += codepage::fromEditor(encoding, with.constData(), with.size());
                copied = end;
                editorAt = b;
                ++count;
            }) != Matcher::End::Done) {
            count = 0;
            return QByteArray();
        }
    }
    if (count == 0)
        return QByteArray();
    out.append(bytes.constData() + copied, bytes.size() - copied);
    return out;
}

std::vector<TabEdit> FileSearcher::tabEdits(const OpenText &open, SearchControl &control) const
{
    std::vector<TabEdit> edits;
    if (scan(Subject{open.editorText, open.encoding, false}, control,
             [&](qsizetype a, qsizetype b, const text::Match *m) {
                 edits.push_back({a, b, replacementFor(open.editorText, m, open.encoding)});
             }) != Matcher::End::Done)
        return {};
    return edits;
}

bool looksBinary(const QByteArray &bytes)
{
    using namespace std::string_view_literals;
    static constexpr std::string_view Signatures[] = {
        "\x89PNG"sv,
        "GIF87a"sv,
        "GIF89a"sv,
        "\xFF\xD8\xFF"sv,
        "PK\x03\x04"sv,
        "\x1F\x8B"sv,
        "%PDF-"sv,
        "\0\0\x01\0"sv,
        "RIFF"sv,
        "II*\0"sv,
        "MM\0*"sv,
        "7z\xBC\xAF"sv,
        "Rar!"sv,
        "\x7F"
        "ELF"sv,
        "wOFF"sv,
        "wOF2"sv,
    };
    const std::string_view head(bytes.constData(), size_t(bytes.size()));
    for (const std::string_view &signature : Signatures)
        if (head.starts_with(signature))
            return true;
    if (hasUtf16Mark(bytes))
        return false;
    return std::memchr(bytes.constData(), 0, size_t(std::min<qsizetype>(bytes.size(), 8192))) != nullptr;
}

quint64 digestOf(const QByteArray &bytes)
{
    return quint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x5175696c6c6f7261ull));
}

} // namespace sitesearch
