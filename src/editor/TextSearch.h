#pragma once
// Finding and replacing in the document's text (Chinese, stray bytes and zero bytes included).
// The matching runs on a thread of its own over a copy of the searched bytes, so the window
// answers throughout and a search can be stopped (find next and previous first try for a moment
// on the editor's own bytes, which is where most of them end); the result is put into the
// document on the GUI thread, through SourceEditor::replaceRange, and only if the text has not
// changed since the search began. Positions are the editor's own (byte offsets of its UTF-8 text). A capture that
// covers a stray byte writes that byte back.
#include "text/Matcher.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

class SourceEditor;

namespace editor {

using text::Match;
using text::Matcher;
using text::parseReplacement;
using text::ReplacementPiece;
using text::SearchControl;
using text::SearchOptions;
using text::Span;

struct SearchRange {
    long start = 0;
    long end = -1; // -1: the end of the text
};

enum class SearchKind {
    Next,      // the first match after the selection (only that one is looked for)
    Previous,  // the last match before the selection
    Replace,   // replaces the selection if it is a match
    ReplaceAll // every match in the range, as one undo step
};

struct SearchOutcome {
    enum class End {
        Done,
        Cancelled,  // stopped by cancel(): the document is as it was
        TooComplex, // the engine gave up (its step or memory limit): nothing was changed
        Changed,    // the text changed while the search ran: its result was not used
        Failed      // the result could not be made (too large, out of memory): message says so
    };
    SearchKind kind = SearchKind::Next;
    End end = End::Done;
    bool found = false;   // Next / Previous: a match is selected; Replace: the selection was one, now replaced
    bool wrapped = false; // Next / Previous: found only past the end (before the start) of the range
    int replaced = 0;     // Replace, ReplaceAll
    long growth = 0;      // bytes by which the replacements made the text longer (or shorter)
    QString message;      // Failed: why, for the user
};

// The largest text that 全部替换 makes: the size of the largest file the program opens, so a
// page that could not be opened again once saved is never made (nor a replacement that would
// take all the memory there is). Past it, nothing is replaced and the user is told.
constexpr qsizetype MaxReplacedTextBytes = qsizetype(256) << 20;

class TextSearch : public QObject {
    Q_OBJECT
public:
    explicit TextSearch(SourceEditor *editor, QObject *parent = nullptr);
    ~TextSearch() override; // stops a search under way and waits for its thread

    // An empty string when the options make a valid search, otherwise why not ("正则表达式有误：...").
    QString problem(const SearchOptions &options) const;
    // The same for a replacement with these options: it names no capture that the pattern lacks.
    QString replacementProblem(const SearchOptions &options, const QString &replacement) const;

    // Starts a search over range; finished() follows, from the event loop. False, and nothing
    // started, while another search runs or when the options are not valid.
    bool start(SearchKind kind, const SearchOptions &options, const QString &replacement, const SearchRange &range);
    void cancel();
    bool running() const { return m_job != nullptr; }
    int percent() const; // of the range, how much has been searched

signals:
    void finished(const editor::SearchOutcome &outcome);

private:
    struct Job;
    static void work(Job &job); // on the search's thread
    void finish();
    void apply(Job &job, SearchOutcome &outcome);
    void replaceAll(Job &job, SearchOutcome &outcome);

    SourceEditor *m_editor;
    std::unique_ptr<Job> m_job;
    std::thread m_thread;
};

} // namespace editor
