#pragma once
// Finding and replacing in the document's text as it is shown (Chinese included). Positions are
// the editor's own (byte offsets of its UTF-8 text); every change goes through the editor, so the
// status bar, the modified flag and the preview follow as for typing. A stray byte is touched only
// when a match covers it.
#include <QRegularExpression>
#include <QString>

class SourceEditor;

namespace editor {

struct SearchOptions {
    QString pattern;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool wrap = true;
};

struct SearchRange {
    long start = 0;
    long end = -1; // -1: the end of the text
};

class TextSearch {
public:
    explicit TextSearch(SourceEditor *editor) : m_editor(editor) {}

    // An empty string when the options make a valid search, otherwise why not ("正则表达式有误：...").
    static QString problem(const SearchOptions &options);

    // Selects the next (or previous) match after (before) the selection, within range; wraps
    // around the range when allowed (wrapped tells whether it did). False when nothing matches.
    bool findNext(const SearchOptions &options, const SearchRange &range, bool backwards, bool *wrapped = nullptr);
    // Replaces the selection when it is a match and finds the next one; true when it replaced.
    bool replaceSelection(const SearchOptions &options, const QString &replacement, const SearchRange &range);
    // Replaces every match in range as one undo step; returns how many. range.end moves with the
    // text when given.
    int replaceAll(const SearchOptions &options, const QString &replacement, SearchRange *range);

private:
    struct Match {
        long start = -1;
        long end = -1;
        QRegularExpressionMatch match;
    };
    QRegularExpression expression(const SearchOptions &options) const;
    QString text(long from, long to) const;
    // All matches in [from, to), in editor positions.
    QList<Match> matches(const QRegularExpression &re, long from, long to) const;
    QString expand(const SearchOptions &options, const QString &replacement, const QRegularExpressionMatch &m) const;
    long end(const SearchRange &range) const;

    SourceEditor *m_editor;
};

} // namespace editor
