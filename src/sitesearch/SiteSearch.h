#pragma once
// Find and replace across a folder. Each file is read as 打开 reads it (its format detected, stray
// bytes kept) and searched as text: a match never starts or ends inside a character, in GB18030,
// UTF-8 and UTF-16 files alike. Files that a tab holds are searched as the tab has them (the
// caller hands their text). The search runs on threads of its own, over every core, and reports
// each file as it is done, in the order of the walk; it stops at once when cancelled.
//
// A replacement changes only the matched bytes of each file, in the file's own encoding, and
// writes it as 保存 does; a file changed since it was searched is left alone. What a replacement
// wrote can be put back byte for byte.
#include "encoding/CodePage.h"
#include "platform/FileResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace sitesearch {

struct Query {
    QString pattern;
    QString replacement;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false; // PCRE2, as 查找替换 has it
};

constexpr const char *DefaultTypes = "*.htm;*.html;*.asp;*.css;*.js;*.txt";

struct Scope {
    QString folder;
    QString types = QString::fromLatin1(DefaultTypes); // name patterns, ';' between; empty: every file
    bool subfolders = true;
};

// The text of a document that a tab holds: the editor's form and its encoding, and the change
// count it had when it was handed over (a replacement is only for that text).
struct OpenText {
    QByteArray editorText;
    codepage::Encoding encoding = codepage::Encoding::Gb18030;
    quint64 changeCount = 0;
};
// Asked for every file of the walk, on the search's threads: the tab's text when one holds the
// file. The caller hands over a copy taken beforehand, never reaches into a live widget.
using OpenTexts = std::function<std::optional<OpenText>(const QString &path)>;

// One match. Offsets are the editor's (bytes of its UTF-8 form).
struct Hit {
    int line = 0;          // 1-based; CR, LF and CR LF each end a line
    qsizetype column = 0;  // from the start of its line to the match
    qsizetype length = 0;  // of the match
    QByteArray shown;      // its line, or for a long line the part around the match
    qsizetype shownAt = 0; // where the match starts in shown
};

struct FileHits {
    QString path;
    codepage::Encoding encoding = codepage::Encoding::Gb18030;
    bool bom = false;
    bool open = false;         // searched as its tab holds it
    qsizetype count = 0;       // every match
    QList<Hit> hits;           // the first of them (a few thousand per file at most)
    platform::FileStamp stamp; // the file as it was searched
    quint64 digest = 0;        // of its bytes
    quint64 changeCount = 0;   // open: the tab's
    QString problem;           // the search of this file could not finish: why
};

// A file named instead of searched: unreadable, a link loop, or changed since it was searched.
struct Problem {
    QString path;
    QString reason;
};

struct Summary {
    int filesWithHits = 0;
    qsizetype hits = 0;
    int searched = 0;
    int binary = 0;   // pictures and other binary files
    int tooLarge = 0; // over the size the program opens
    int special = 0;  // pipes, devices, sockets
    QList<Problem> problems;
    qint64 milliseconds = 0;
    bool cancelled = false;
    QString error; // nothing was searched: why (an expression that is not valid, no such folder)

    // "在 N 个文件中找到 M 处", then what was searched and skipped, and the time.
    QString text() const;
};

// Why the query cannot be run ("请输入要查找的内容", "正则表达式有误：..."), or empty.
QString queryProblem(const Query &query);

struct Callbacks {
    std::function<void(const FileHits &)> file;    // each file with matches, in walk order
    std::function<void(const Summary &)> finished; // once, last
};

// Blocking: searches scope with threads (0: one per core, at least two) and returns the summary
// that callbacks.finished is given too. cancel stops it at once.
Summary searchSite(const Query &query, const Scope &scope, const OpenTexts &openTexts, const Callbacks &callbacks,
                   const std::atomic<bool> &cancel, int threads = 0);

// A search on a thread of its own; the callbacks come from the search's threads.
class SiteSearch {
public:
    SiteSearch() = default;
    ~SiteSearch(); // cancels and waits
    SiteSearch(const SiteSearch &) = delete;
    SiteSearch &operator=(const SiteSearch &) = delete;

    // False while one runs.
    bool start(const Query &query, const Scope &scope, const OpenTexts &openTexts, const Callbacks &callbacks,
               int threads = 0);
    void cancel();
    bool running() const { return m_running.load(); }
    void wait();

private:
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
};

// ---- Replace ----

// A replacement in a tab's text: editor offsets of the text handed over, from first to last.
struct TabEdit {
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray editorBytes;
};
struct TabChange {
    QString path;
    quint64 changeCount = 0; // the text the edits are for
    std::vector<TabEdit> edits;
};

// What a replacement wrote, to be put back.
struct Written {
    QString path;
    QByteArray before;
    platform::FileStamp stamp; // after the write
    quint64 digest = 0;        // of the bytes written
};

struct ReplaceOutcome {
    int files = 0; // written or changed in their tabs
    qsizetype replaced = 0;
    QList<Written> written;
    QList<TabChange> tabs; // to be made by the caller, each as one undo step
    QList<Problem> leftAlone;
};

// Replaces query's matches in the files searched (as search found them; a file whose bytes or
// tab changed since is left alone and named). Blocking; cancel stops between files.
ReplaceOutcome replaceInFiles(const Query &query, const QList<FileHits> &files, const OpenTexts &openTexts,
                              const std::atomic<bool> &cancel);

struct UndoOutcome {
    int restored = 0;
    QList<Problem> leftAlone; // changed since the replacement, or could not be written
};
// Puts back the bytes each file had before the replacement, unless it changed since.
UndoOutcome undoReplace(const QList<Written> &written);

} // namespace sitesearch
