#include "editor/TextSearch.h"

#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

namespace editor {

namespace {

// UTF-8 bytes of the UTF-16 text before index i, counted from index `from` (at byte `base`).
class Utf8Offsets {
public:
    Utf8Offsets(const QString &text, long base) : m_text(text), m_byte(base) {}
    long at(qsizetype index)
    {
        // Matches come in order, so the walk goes on from where it stopped (or starts over).
        if (index < m_index) {
            m_byte -= walk(index, m_index);
        } else {
            m_byte += walk(m_index, index);
        }
        m_index = index;
        return m_byte;
    }

private:
    long walk(qsizetype from, qsizetype to) const
    {
        long bytes = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char16_t u = m_text[i].unicode();
            bytes += u < 0x80                      ? 1
                     : u < 0x800                   ? 2
                     : (u >= 0xD800 && u < 0xDC00) ? 4
                     : (u >= 0xDC00 && u < 0xE000) ? 0
                                                   : 3;
        }
        return bytes;
    }
    const QString &m_text;
    qsizetype m_index = 0;
    long m_byte;
};

} // namespace

QString TextSearch::problem(const SearchOptions &options)
{
    if (options.pattern.isEmpty())
        return QStringLiteral("请输入要查找的内容");
    if (options.regex) {
        const QRegularExpression re(options.pattern);
        if (!re.isValid())
            return QStringLiteral("正则表达式有误：%1（第 %2 个字符）")
                .arg(re.errorString())
                .arg(re.patternErrorOffset() + 1);
    }
    return QString();
}

QRegularExpression TextSearch::expression(const SearchOptions &options) const
{
    QString pattern = options.regex ? options.pattern : QRegularExpression::escape(options.pattern);
    if (options.wholeWord)
        pattern = QStringLiteral("(?<!\\w)(?:") + pattern + QStringLiteral(")(?!\\w)");
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, flags);
}

long TextSearch::end(const SearchRange &range) const
{
    const long length = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    return range.end < 0 ? length : qMin(range.end, length);
}

QString TextSearch::text(long from, long to) const
{
    const auto *raw = reinterpret_cast<const char *>(m_editor->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(raw + from, to - from);
}

QList<TextSearch::Match> TextSearch::matches(const QRegularExpression &re, long from, long to) const
{
    QList<Match> found;
    const QString subject = text(from, to);
    Utf8Offsets offsets(subject, from);
    QRegularExpressionMatchIterator it = re.globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue; // an empty match selects nothing
        Match match;
        match.start = offsets.at(m.capturedStart());
        match.end = offsets.at(m.capturedEnd());
        match.match = m;
        found << match;
    }
    return found;
}

bool TextSearch::findNext(const SearchOptions &options, const SearchRange &range, bool backwards, bool *wrapped)
{
    if (wrapped)
        *wrapped = false;
    if (!problem(options).isEmpty())
        return false;
    const long first = qMax(0L, range.start), last = end(range);
    const QList<Match> all = matches(expression(options), first, last);
    if (all.isEmpty())
        return false;
    const long selStart = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long selEnd = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    const Match *pick = nullptr;
    if (!backwards) {
        for (const Match &m : all)
            if (m.start >= selEnd && !(m.start == selStart && m.end == selEnd)) {
                pick = &m;
                break;
            }
    } else {
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->end <= selStart && !(it->start == selStart && it->end == selEnd)) {
                pick = &*it;
                break;
            }
    }
    if (!pick) {
        if (!options.wrap)
            return false;
        pick = backwards ? &all.last() : &all.first();
        if (wrapped)
            *wrapped = true;
    }
    m_editor->SendScintilla(QsciScintilla::SCI_SETSEL, pick->start, pick->end);
    m_editor->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    return true;
}

QString TextSearch::expand(const SearchOptions &options, const QString &replacement,
                           const QRegularExpressionMatch &m) const
{
    if (!options.regex)
        return replacement;
    // \0 .. \9 are the captures; \n, \t and \\ what they stand for.
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar n = replacement[++i];
        if (n.isDigit())
            out += m.captured(n.digitValue());
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else
            out += n;
    }
    return out;
}

bool TextSearch::replaceSelection(const SearchOptions &options, const QString &replacement, const SearchRange &range)
{
    if (!problem(options).isEmpty())
        return false;
    const long selStart = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long selEnd = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    const long first = qMax(0L, range.start), last = end(range);
    for (const Match &m : matches(expression(options), first, last)) {
        if (m.start == selStart && m.end == selEnd) {
            m_editor->insertAtCaret(expand(options, replacement, m.match));
            return true;
        }
    }
    return false;
}

int TextSearch::replaceAll(const SearchOptions &options, const QString &replacement, SearchRange *range)
{
    if (!problem(options).isEmpty())
        return 0;
    const long first = qMax(0L, range->start), last = end(*range);
    const QList<Match> all = matches(expression(options), first, last);
    if (all.isEmpty())
        return 0;
    long growth = 0;
    m_editor->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    // From the last match back, so that earlier positions stay where they were.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const QByteArray with = codepage::fromText(expand(options, replacement, it->match));
        m_editor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, it->start, it->end);
        m_editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()),
                                with.constData());
        growth += with.size() - (it->end - it->start);
    }
    m_editor->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    if (range->end >= 0)
        range->end += growth;
    m_editor->reportChanges();
    return int(all.size());
}

} // namespace editor
