#pragma once
// One query over one file: its matches, the hits shown for them, and the file with them replaced.
// Compiled once and used by every thread of a search.
//
// A literal searched with 区分大小写 (or an ASCII one ignoring case, but for k and s, which
// other letters match too) in a GB18030 or UTF-8 file is looked for in the file's own
// bytes, encoded into its encoding, with memmem (in UTF-16 and a tab's text, in the editor's
// form): in UTF-8 every such hit starts and ends at a character; in GB18030 a hit counts only
// where a character starts (found by walking from the nearest byte that is never part of a
// longer character), so the bytes of 仓形模 never give 中文. 全字匹配 asks the matcher about the
// characters around a hit. Other literals ignoring case and expressions run the text room's
// matcher over the editor's form of the text, as 查找 does on the page.
#include "sitesearch/SiteSearch.h"
#include "text/Matcher.h"

#include <memory>
#include <vector>

namespace sitesearch {

class FileSearcher {
public:
    explicit FileSearcher(const Query &query);
    ~FileSearcher();
    // Why the query cannot run, or empty.
    QString problem() const { return m_problem; }

    // The matches of a file's bytes (their format detected as 打开 detects it), the first `keep`
    // of them as hits.
    FileHits search(const QByteArray &bytes, text::SearchControl &control, qsizetype keep) const;
    // The same in a tab's text.
    FileHits search(const OpenText &open, text::SearchControl &control, qsizetype keep) const;

    // The file's bytes with every match replaced, written in its encoding; every other byte stays.
    // count: how many were replaced. Empty with count 0 when nothing matched.
    QByteArray replaced(const QByteArray &bytes, text::SearchControl &control, qsizetype &count) const;
    // The replacements in a tab's text, first to last.
    std::vector<TabEdit> tabEdits(const OpenText &open, text::SearchControl &control) const;

    // What a file is told when its scan ended early (the engine gave up), or empty.
    static QString endProblem(text::Matcher::End end);

private:
    struct Subject;
    template <class F> text::Matcher::End scan(const Subject &subject, text::SearchControl &control, F &&onMatch) const;
    bool wordAt(const Subject &subject, qsizetype from, qsizetype at, qsizetype length,
                text::SearchControl &control) const;
    bool mayHold(const QByteArray &bytes) const;
    QByteArray replacementFor(const QByteArray &editor, const text::Match *match, codepage::Encoding encoding) const;

    Query m_query;
    QString m_problem;
    std::unique_ptr<text::Matcher> m_matcher;
    QByteArray m_editorPattern;
    // A literal searched as bytes (区分大小写, or ASCII ignoring case), in each encoding.
    bool m_bytes = false;
    bool m_caseless = false;
    QByteArray m_gbLiteral, m_utf8Literal, m_utf16Literal[2];
    std::vector<text::ReplacementPiece> m_pieces;
};

// Pictures and other binary files: a known picture or archive signature, or a zero byte near the
// start of a file without a UTF-16 byte-order mark.
bool looksBinary(const QByteArray &bytes);

quint64 digestOf(const QByteArray &bytes);

} // namespace sitesearch
