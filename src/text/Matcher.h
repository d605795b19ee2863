#pragma once
// The matcher under 查找 / 替换: PCRE2 over the editor's own bytes (UTF-8, where a stray byte or
// a zero byte is one character of its own), usable on any thread. CR, LF and CR LF are each one
// line end for ^, $ and . (so "." never takes the CR of a CR LF); a match never starts or ends
// inside a character. A scan can be stopped from another thread and tells how far it has come;
// when the engine gives up (its step, depth or memory limit) the scan says so instead of
// pretending that nothing matched.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace text {

class MatchEngine;

struct SearchOptions {
    QString pattern;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool wrap = true;
    // A scan can be stopped in the middle of an attempt and tells how far it has come. That asks
    // the engine at every place an attempt starts, which costs it its fast start (a search for
    // the first character with memchr); without it a scan stops between matches only.
    bool watched = true;
};

// Shared by the thread that scans and the one that waits for it.
struct SearchControl {
    std::atomic<bool> cancel{false};
    const std::atomic<bool> *alsoCancel = nullptr; // a flag of the caller's that stops it too
    bool cancelled() const
    {
        return cancel.load(std::memory_order_relaxed) || (alsoCancel && alsoCancel->load(std::memory_order_relaxed));
    }
    std::atomic<qsizetype> reached{0}; // bytes of the subject behind the scan
    // For a short try: the scan gives up (as TooComplex) at this moment, or when one attempt
    // takes more steps than this. Set before the scan starts.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    uint32_t stepLimit = 10'000'000; // the engine's own default
};

// Byte offsets into the subject; a group that took no part is {-1, -1}.
struct Span {
    qsizetype start = -1;
    qsizetype end = -1;
};

struct Match {
    std::vector<Span> groups; // [0] is the whole match
    Span whole() const { return groups.front(); }
};

class Matcher {
public:
    // pattern: the search text in the editor's bytes; a regular expression when options.regex,
    // else taken literally.
    Matcher(const QByteArray &pattern, const SearchOptions &options);
    ~Matcher();
    Matcher(const Matcher &) = delete;
    Matcher &operator=(const Matcher &) = delete;

    bool isValid() const { return m_code != nullptr; }
    QString error() const { return m_error; } // the engine's words, when not valid
    // Why the pattern is not valid, for the user: what is wrong and where, in Chinese, and the
    // engine's words on a line of their own ("缺少右括号“)”（在表达式末尾）\n引擎原文：…").
    QString describedError() const;
    int groupCount() const { return m_groups; }

    enum class End { Done, Cancelled, TooComplex };

    // The matches of subject from offset `from` on, one after another as a global search finds
    // them: after an empty match the next starts one character (one line end) further on.
    // notEmptyAtStart: an empty match at `from` itself is passed over.
    class Scan {
    public:
        Scan(const Matcher &matcher, const QByteArray &subject, qsizetype from, SearchControl &control,
             bool notEmptyAtStart = false);
        ~Scan();
        Scan(const Scan &) = delete;
        Scan &operator=(const Scan &) = delete;
        // The next match; false at the end of the subject or when the scan stopped (end()).
        bool next(Match &match);
        End end() const { return m_end; }

    private:
        const Matcher &m_matcher;
        const QByteArray &m_subject;
        SearchControl &m_control;
        std::unique_ptr<MatchEngine> m_engine;
        qsizetype m_offset;
        uint32_t m_options;
        End m_end = End::Done;
        bool m_over = false;
    };

    // The match that starts exactly at `at`, if any (false also when stopped: see *end).
    bool matchAt(const QByteArray &subject, qsizetype at, SearchControl &control, Match &match, End *end) const;

private:
    void *m_code = nullptr; // pcre2_code_8
    QString m_error;
    int m_errorCode = 0;
    qsizetype m_errorAt = -1; // in characters of the pattern as typed
    bool m_errorAtEnd = false;
    int m_groups = 0;
};

// A replacement text in pieces: literal text, or a capture (\0, \1, ... \12: all the digits that
// follow the backslash are its number). \n, \t and \\ stand for what they name, a backslash before
// anything else for that character. Without regular expressions the whole text is literal.
struct ReplacementPiece {
    QString literal;
    int group = -1;
};
std::vector<ReplacementPiece> parseReplacement(const QString &replacement, bool regex);

} // namespace text
