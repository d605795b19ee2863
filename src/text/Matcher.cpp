#include "text/Matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace text {

namespace {

// The callout put in front of the pattern: the engine calls it at every place where it starts
// an attempt, which is where a scan notes its progress and hears that it is to stop.
constexpr uint32_t ProgressCallout = 255;
// The memory that the engine's backtracking may take in one attempt.
constexpr uint32_t HeapLimitKib = 256 * 1024;

int progressCallout(pcre2_callout_block *block, void *data)
{
    if (block->callout_number != ProgressCallout)
        return 0;
    auto *control = static_cast<SearchControl *>(data);
    control->reached.store(qsizetype(block->start_match), std::memory_order_relaxed);
    const bool stop = control->cancelled() || (control->deadline != std::chrono::steady_clock::time_point::max() &&
                                               std::chrono::steady_clock::now() > control->deadline);
    return stop ? PCRE2_ERROR_CALLOUT : 0;
}

// A literal text as a pattern: every ASCII character but letters, digits and '_' escaped
// (a backslash before any of them means the character itself); the rest is literal in UTF mode.
QByteArray escaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != '_')
            out += '\\';
        out += c;
    }
    return out;
}

// The length of the start-of-pattern items that open the pattern, such as (*UCP) or
// (*LIMIT_MATCH=1000): they must stay first, ahead of the callout.
qsizetype leadingItems(const QByteArray &p)
{
    static constexpr std::array<const char *, 7> Verbs = {"ACCEPT", "FAIL", "F", "COMMIT", "PRUNE", "SKIP", "THEN"};
    qsizetype i = 0;
    while (i + 2 < p.size() && p[i] == '(' && p[i + 1] == '*') {
        qsizetype j = i + 2;
        while (j < p.size() && (std::isupper(static_cast<unsigned char>(p[j])) || p[j] == '_'))
            ++j;
        const QByteArray name = p.mid(i + 2, j - i - 2);
        if (j < p.size() && p[j] == '=')
            for (++j; j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]));)
                ++j;
        if (name.isEmpty() || j >= p.size() || p[j] != ')' ||
            std::any_of(Verbs.begin(), Verbs.end(), [&](const char *v) { return name == v; }))
            break;
        i = j + 1;
    }
    return i;
}

// One character on (a CR LF is one line end), never into the middle of a character.
qsizetype nextCharacter(const QByteArray &s, qsizetype at)
{
    if (at + 1 < s.size() && s[at] == '\r' && s[at + 1] == '\n')
        return at + 2;
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// What the engine's compile errors mean, in the words of the rest of the program; the engine's
// own text goes along on a line of its own.
const char *errorWording(int code)
{
    switch (code) {
    case PCRE2_ERROR_END_BACKSLASH:
        return "表达式以单独的反斜杠“\\”结尾";
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
        return "不支持的转义序列";
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        return "“{}”中的两个数字前大后小";
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return "“{}”中的数字太大";
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return "重复符号（* + ? {}）前面没有可以重复的内容";
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return "缺少右方括号“]”";
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        return "字符范围前大后小（如 z-a）";
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return "字符范围无效";
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return "缺少右括号“)”";
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        return "多了一个右括号“)”";
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        return "注释“(?#”缺少右括号“)”";
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
        return "“(?”后面的写法无法识别";
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
        return "引用了不存在的分组";
    case PCRE2_ERROR_MISSING_NAME_TERMINATOR:
    case PCRE2_ERROR_INVALID_SUBPATTERN_NAME:
    case PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED:
    case PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG:
        return "分组名称写法有误";
    case PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME:
        return "分组名称重复";
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
    case PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED:
    case PCRE2_ERROR_LOOKBEHIND_TOO_LONG:
        return "向后查找“(?<=…)”“(?<!…)”的内容必须长度固定且不太长";
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
        return "POSIX 字符类写法有误";
    case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return "无法识别的 Unicode 属性";
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT:
        return "字符编码值无效";
    case PCRE2_ERROR_INVALID_HEXADECIMAL:
    case PCRE2_ERROR_INVALID_OCTAL:
    case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS:
    case PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE:
        return "八进制或十六进制字符的写法有误";
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
    case PCRE2_ERROR_BACKSLASH_C_LIBRARY_DISABLED:
    case PCRE2_ERROR_LOOKBEHIND_INVALID_BACKSLASH_C:
        return "不支持“\\C”（匹配单个字节）";
    case PCRE2_ERROR_BACKSLASH_K_IN_LOOKAROUND:
        return "断言中不能使用“\\K”";
    case PCRE2_ERROR_VERB_UNKNOWN:
    case PCRE2_ERROR_VERB_ARGUMENT_NOT_ALLOWED:
    case PCRE2_ERROR_MARK_MISSING_ARGUMENT:
        return "“(*…)”写法有误";
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_PARENTHESES_STACK_CHECK:
        return "括号嵌套太深";
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PATTERN_STRING_TOO_LONG:
        return "表达式太长或太复杂";
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
    case PCRE2_ERROR_TOO_MANY_NAMED_SUBPATTERNS:
        return "分组太多";
    case PCRE2_ERROR_HEAP_FAILED:
        return "内存不足";
    default:
        return "表达式的写法有误";
    }
}

// The JIT's stack, one per thread, lent to each match in turn (it holds nothing between them):
// a search over many short subjects does not make and drop one for each.
pcre2_jit_stack *threadJitStack()
{
    struct Holder {
        pcre2_jit_stack *stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
        ~Holder() { pcre2_jit_stack_free(stack); }
    };
    thread_local Holder holder;
    return holder.stack;
}

Matcher::End endOf(int rc, const SearchControl &control)
{
    return rc == PCRE2_ERROR_CALLOUT && control.cancelled() ? Matcher::End::Cancelled : Matcher::End::TooComplex;
}

} // namespace

class MatchEngine {
public:
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    const pcre2_code *code;

    MatchEngine(const void *compiled, SearchControl &control) : code(static_cast<const pcre2_code *>(compiled))
    {
        data = pcre2_match_data_create_from_pattern(code, nullptr);
        context = pcre2_match_context_create(nullptr);
        pcre2_set_callout(context, progressCallout, &control);
        pcre2_set_match_limit(context, control.stepLimit);
        pcre2_set_heap_limit(context, HeapLimitKib);
        pcre2_jit_stack_assign(context, nullptr, threadJitStack());
    }
    ~MatchEngine()
    {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
    }
    int run(const QByteArray &subject, qsizetype offset, uint32_t options)
    {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.constData()), PCRE2_SIZE(subject.size()),
                           PCRE2_SIZE(offset), options, data, context);
    }
    void take(int rc, int groups, Match &match) const
    {
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(data);
        match.groups.assign(std::size_t(groups) + 1, Span{});
        for (int i = 0; i < rc && i <= groups; ++i)
            if (ov[2 * i] != PCRE2_UNSET)
                match.groups[std::size_t(i)] = {qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1])};
        Span &whole = match.groups[0];
        whole.start = std::min(whole.start, whole.end); // \K inside a lookahead can end a match before its start
    }
};

Matcher::Matcher(const QByteArray &pattern, const SearchOptions &options)
{
    const QByteArray body = options.regex ? pattern : escaped(pattern);
    const qsizetype lead = options.regex ? leadingItems(body) : 0;
    QByteArray full = body.left(lead) + (options.watched ? "(?C255)" : "");
    if (options.wholeWord) // \E ends a \Q that the pattern left open before the group closes
        full += "(?<!\\w)(?:";
    const qsizetype added = full.size() - lead; // what goes in front of the body's rest
    full += body.mid(lead);
    if (options.wholeWord)
        full += "\\E)(?!\\w)";

    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.constData()), PCRE2_SIZE(full.size()), flags,
                                     &error, &offset, context);
    pcre2_compile_context_free(context);
    if (!code) {
        std::array<PCRE2_UCHAR, 256> message{};
        pcre2_get_error_message(error, message.data(), message.size());
        m_error = QString::fromUtf8(reinterpret_cast<const char *>(message.data()));
        m_errorCode = error;
        // Where in the pattern as typed: the engine counts bytes of the pattern it was given.
        if (options.regex) {
            const qsizetype at = qsizetype(offset) <= lead ? qsizetype(offset)
                                                           : std::clamp(qsizetype(offset) - added, lead, body.size());
            m_errorAtEnd = at >= body.size();
            m_errorAt = std::count_if(body.begin(), body.begin() + at,
                                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        }
        return;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // the interpreter does it where the JIT cannot
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    m_groups = int(groups);
    m_code = code;
}

QString Matcher::describedError() const
{
    if (isValid())
        return QString();
    QString text = QString::fromUtf8(errorWording(m_errorCode));
    if (m_errorAtEnd)
        text += QStringLiteral("（在表达式末尾）");
    else if (m_errorAt >= 0)
        text += QStringLiteral("（第 %1 个字符处）").arg(m_errorAt + 1);
    return text + QStringLiteral("\n引擎原文：") + m_error;
}

Matcher::~Matcher()
{
    pcre2_code_free(static_cast<pcre2_code *>(m_code));
}

Matcher::Scan::Scan(const Matcher &matcher, const QByteArray &subject, qsizetype from, SearchControl &control,
                    bool notEmptyAtStart)
    : m_matcher(matcher), m_subject(subject), m_control(control),
      m_engine(std::make_unique<MatchEngine>(matcher.m_code, control)), m_offset(from),
      m_options(notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0)
{
}

Matcher::Scan::~Scan() = default;

bool Matcher::Scan::next(Match &match)
{
    while (!m_over) {
        if (m_control.cancelled()) {
            m_end = End::Cancelled;
            break;
        }
        if (m_offset > m_subject.size())
            break;
        const int rc = m_engine->run(m_subject, m_offset, m_options);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!(m_options & PCRE2_ANCHORED) || m_offset >= m_subject.size())
                break;
            // Nothing but the empty match here: on to the next character.
            m_offset = nextCharacter(m_subject, m_offset);
            m_options = 0;
            continue;
        }
        if (rc < 0) {
            m_end = endOf(rc, m_control);
            break;
        }
        m_engine->take(rc, m_matcher.m_groups, match);
        const Span whole = match.whole();
        if (whole.start == whole.end && whole.end <= m_offset && (m_options & PCRE2_ANCHORED)) {
            // An empty match again where one was (only \K can do that): on to the next character.
            m_offset = nextCharacter(m_subject, m_offset);
            m_options = 0;
            continue;
        }
        m_options = whole.start == whole.end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        m_offset = std::max(m_offset, whole.end);
        m_control.reached.store(m_offset, std::memory_order_relaxed);
        return true;
    }
    m_over = true;
    if (m_end == End::Done)
        m_control.reached.store(m_subject.size(), std::memory_order_relaxed);
    return false;
}

bool Matcher::matchAt(const QByteArray &subject, qsizetype at, SearchControl &control, Match &match, End *end) const
{
    MatchEngine engine(m_code, control);
    const int rc = engine.run(subject, at, PCRE2_ANCHORED);
    *end = rc >= 0 || rc == PCRE2_ERROR_NOMATCH ? End::Done : endOf(rc, control);
    if (rc < 0)
        return false;
    engine.take(rc, m_groups, match);
    return true;
}

std::vector<ReplacementPiece> parseReplacement(const QString &replacement, bool regex)
{
    std::vector<ReplacementPiece> pieces(1);
    if (!regex) {
        pieces.back().literal = replacement;
        return pieces;
    }
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
            pieces.back().literal += c;
            continue;
        }
        const QChar n = replacement[++i];
        if (n >= QLatin1Char('0') && n <= QLatin1Char('9')) {
            int group = 0;
            for (; i < replacement.size() && replacement[i] >= QLatin1Char('0') && replacement[i] <= QLatin1Char('9');
                 ++i)
                group = std::min(group * 10 + replacement[i].digitValue(), 1'000'000);
            --i;
            pieces.push_back(ReplacementPiece{QString(), group});
            pieces.emplace_back();
        } else if (n == QLatin1Char('n')) {
            pieces.back().literal += QLatin1Char('\n');
        } else if (n == QLatin1Char('t')) {
            pieces.back().literal += QLatin1Char('\t');
        } else {
            pieces.back().literal += n;
        }
    }
    return pieces;
}

} // namespace text
