#include "editor/TextSearch.h"

#include "editor/SourceEditor.h"

#include <algorithm>
#include <climits>
#include <new>

namespace editor {

namespace {

// Replacements that lie this close together are written as one edit with the text between
// them, so that a page with a million matches costs a few thousand edits, not a million.
constexpr qsizetype JoinGap = 4096;
constexpr qsizetype JoinSpan = 1 << 20;

// Find next and previous first try for this long, and this many steps per attempt, on the GUI
// thread; what they do not finish so goes to the search's thread.
constexpr std::chrono::milliseconds QuickTry(30);
constexpr uint32_t QuickTrySteps = 100'000;

} // namespace

struct TextSearch::Job {
    SearchKind kind = SearchKind::Next;
    std::unique_ptr<Matcher> matcher;
    QByteArray subject;                 // the range's bytes, copied from the editor
    long base = 0;                      // where they start in the editor
    qsizetype outside = 0;              // the bytes of the text outside the range
    qsizetype selStart = 0, selEnd = 0; // the selection, as offsets into subject
    bool wrap = true;
    std::vector<ReplacementPiece> replacement;
    std::vector<QByteArray> literals; // ReplaceAll: the editor's bytes of each literal piece
    quint64 changeCount = 0;
    SearchControl control;

    Matcher::End end = Matcher::End::Done;
    QString failure; // the result could not be made: why
    bool found = false;
    bool wrapped = false;
    Match match; // Next, Previous, Replace
    // ReplaceAll: the new bytes of each stretch of the subject that holds matches close together.
    struct Chunk {
        qsizetype start, end;
        QByteArray bytes;
    };
    std::vector<Chunk> chunks;
    qsizetype count = 0;
};

TextSearch::TextSearch(SourceEditor *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    // A change to the text makes a running search's result useless: it stops at once.
    connect(editor, &SourceEditor::documentChanged, this, [this] {
        if (m_job && m_editor->changeCount() != m_job->changeCount)
            cancel();
    });
}

TextSearch::~TextSearch()
{
    if (m_thread.joinable()) {
        m_job->control.cancel = true;
        m_thread.join();
    }
}

QString TextSearch::problem(const SearchOptions &options) const
{
    if (options.pattern.isEmpty())
        return QStringLiteral("请输入要查找的内容");
    const Matcher matcher(m_editor->editorBytes(options.pattern), options);
    if (!matcher.isValid())
        return QStringLiteral("正则表达式有误：%1").arg(matcher.describedError());
    return QString();
}

QString TextSearch::replacementProblem(const SearchOptions &options, const QString &replacement) const
{
    if (const QString p = problem(options); !p.isEmpty())
        return p;
    if (!options.regex)
        return QString();
    const Matcher matcher(m_editor->editorBytes(options.pattern), options);
    for (const ReplacementPiece &piece : parseReplacement(replacement, true))
        if (piece.group > matcher.groupCount())
            return matcher.groupCount() == 0
                       ? QStringLiteral("替换内容中的“\\%1”引用了不存在的分组：表达式中没有分组").arg(piece.group)
                       : QStringLiteral("替换内容中的“\\%1”引用了不存在的分组：表达式中只有 %2 个分组")
                             .arg(piece.group)
                             .arg(matcher.groupCount());
    return QString();
}

bool TextSearch::start(SearchKind kind, const SearchOptions &options, const QString &replacement,
                       const SearchRange &range)
{
    if (m_job || options.pattern.isEmpty())
        return false;
    auto job = std::make_unique<Job>();
    job->matcher = std::make_unique<Matcher>(m_editor->editorBytes(options.pattern), options);
    if (!job->matcher->isValid())
        return false;
    job->kind = kind;
    job->wrap = options.wrap;
    job->replacement = parseReplacement(replacement, options.regex);
    if ((kind == SearchKind::Replace || kind == SearchKind::ReplaceAll) &&
        std::any_of(job->replacement.begin(), job->replacement.end(),
                    [&](const ReplacementPiece &p) { return p.group > job->matcher->groupCount(); }))
        return false;
    // Literal pieces become the editor's bytes here, on the GUI thread, by the one conversion.
    for (const ReplacementPiece &piece : job->replacement)
        job->literals.push_back(piece.group < 0 ? m_editor->editorBytes(piece.literal) : QByteArray());

    const long length = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    const long first = std::clamp(range.start, 0L, length);
    const long last = range.end < 0 ? length : std::clamp(range.end, first, length);
    const auto *text = reinterpret_cast<const char *>(
        m_editor->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, first, last - first));
    job->base = first;
    job->outside = length - (last - first);
    auto relative = [&](long pos) { return qsizetype(std::clamp(pos, first, last) - first); };
    job->selStart = relative(m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    job->selEnd = relative(m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    job->changeCount = m_editor->changeCount();

    if (kind == SearchKind::Next || kind == SearchKind::Previous) {
        // Most of these end at once: first a moment's try on the editor's own bytes, no copy.
        job->subject = QByteArray::fromRawData(text, last - first);
        job->control.deadline = std::chrono::steady_clock::now() + QuickTry;
        job->control.stepLimit = QuickTrySteps;
        work(*job);
        job->subject = QByteArray(); // its result needs no bytes
        if (job->end == Matcher::End::Done) {
            m_job = std::move(job);
            QMetaObject::invokeMethod(this, &TextSearch::finish, Qt::QueuedConnection);
            return true;
        }
        job->control.deadline = std::chrono::steady_clock::time_point::max();
        job->control.stepLimit = SearchControl().stepLimit;
        job->control.reached = 0;
        job->end = Matcher::End::Done;
        job->found = job->wrapped = false;
    }
    job->subject = QByteArray(text, last - first);
    m_job = std::move(job);
    m_thread = std::thread([this, job = m_job.get()] {
        // Nothing that goes wrong here may end the program: it ends the search, said so.
        try {
            work(*job);
        } catch (const std::bad_alloc &) {
            job->chunks = {};
            job->failure = QStringLiteral("内存不足，无法完成查找，文档未改动");
        } catch (const std::exception &e) {
            job->chunks = {};
            job->failure = QStringLiteral("无法完成查找，文档未改动");
            try {
                job->failure += QStringLiteral("：") + QString::fromLocal8Bit(e.what());
            } catch (...) { // the words without the detail
            }
        } catch (...) {
            job->chunks = {};
            job->failure = QStringLiteral("无法完成查找，文档未改动");
        }
        QMetaObject::invokeMethod(this, &TextSearch::finish, Qt::QueuedConnection);
    });
    return true;
}

void TextSearch::cancel()
{
    if (m_job)
        m_job->control.cancel = true;
}

int TextSearch::percent() const
{
    if (!m_job || m_job->subject.isEmpty())
        return 0;
    return int(m_job->control.reached.load(std::memory_order_relaxed) * 100 / m_job->subject.size());
}

void TextSearch::work(Job &job)
{
    const Matcher &matcher = *job.matcher;
    Match m;
    switch (job.kind) {
    case SearchKind::Next: {
        // From the end of the selection; an empty match at the caret is the one already found.
        Matcher::Scan scan(matcher, job.subject, job.selEnd, job.control, job.selStart == job.selEnd);
        job.found = scan.next(m);
        job.end = scan.end();
        if (!job.found && job.end == Matcher::End::Done && job.wrap) {
            Matcher::Scan again(matcher, job.subject, 0, job.control);
            job.found = job.wrapped = again.next(m);
            job.end = again.end();
        }
        break;
    }
    case SearchKind::Previous: {
        // Matches come in order; the last one that ends before the selection (and is not it),
        // or, past the start, the last of all.
        Matcher::Scan scan(matcher, job.subject, 0, job.control);
        Match before, last;
        bool hasBefore = false, hasLast = false;
        while (scan.next(m)) {
            const Span w = m.whole();
            if (w.end <= job.selStart && !(w.start == job.selStart && w.end == job.selEnd)) {
                before = m;
                hasBefore = true;
            } else if (w.end > job.selStart && (hasBefore || !job.wrap)) {
                break;
            }
            last = m;
            hasLast = true;
        }
        job.end = scan.end();
        job.found = hasBefore || (job.wrap && hasLast);
        job.wrapped = !hasBefore && job.found;
        m = hasBefore ? before : last;
        break;
    }
    case SearchKind::Replace: {
        // The selection is replaced only when a match starts at its start and ends at its end.
        job.found = matcher.matchAt(job.subject, job.selStart, job.control, m, &job.end) && m.whole().end == job.selEnd;
        break;
    }
    case SearchKind::ReplaceAll: {
        // The new text is composed here: literal pieces, and the editor's own bytes for the
        // captures and for the text between matches that share a chunk. Its size is known
        // before each match's replacement is added: past the bound, nothing is replaced.
        Matcher::Scan scan(matcher, job.subject, 0, job.control);
        qsizetype size = job.outside + job.subject.size();
        while (scan.next(m)) {
            const Span whole = m.whole();
            qsizetype added = 0;
            for (std::size_t p = 0; p < job.replacement.size(); ++p) {
                const int g = job.replacement[p].group;
                if (g < 0)
                    added += job.literals[p].size();
                else if (g < int(m.groups.size()) && m.groups[std::size_t(g)].start >= 0)
                    added += m.groups[std::size_t(g)].end - m.groups[std::size_t(g)].start;
            }
            size += added - (whole.end - whole.start);
            if (size > MaxReplacedTextBytes) {
                job.chunks = {};
                job.count = 0;
                job.failure = QStringLiteral("替换后的文本将超过 %1 MB 的上限，没有替换，文档未改动")
                                  .arg(MaxReplacedTextBytes >> 20);
                return;
            }
            if (job.chunks.empty() || whole.start - job.chunks.back().end > JoinGap ||
                whole.end - job.chunks.back().start > JoinSpan || job.chunks.back().bytes.size() > JoinSpan)
                job.chunks.push_back({whole.start, whole.start, QByteArray()});
            Job::Chunk &chunk = job.chunks.back();
            chunk.bytes.append(job.subject.constData() + chunk.end, whole.start - chunk.end);
            for (std::size_t p = 0; p < job.replacement.size(); ++p) {
                const int g = job.replacement[p].group;
                if (g < 0)
                    chunk.bytes += job.literals[p];
                else if (g < int(m.groups.size()) && m.groups[std::size_t(g)].start >= 0)
                    chunk.bytes.append(job.subject.constData() + m.groups[std::size_t(g)].start,
                                       m.groups[std::size_t(g)].end - m.groups[std::size_t(g)].start);
            }
            chunk.end = whole.end;
            ++job.count;
        }
        job.end = scan.end();
        break;
    }
    }
    job.match = std::move(m);
}

void TextSearch::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    const std::unique_ptr<Job> job = std::move(m_job);
    SearchOutcome outcome;
    outcome.kind = job->kind;
    if (m_editor->changeCount() != job->changeCount) {
        outcome.end = SearchOutcome::End::Changed;
    } else if (!job->failure.isEmpty()) {
        outcome.end = SearchOutcome::End::Failed;
        outcome.message = job->failure;
    } else if (job->end == Matcher::End::Cancelled) {
        outcome.end = SearchOutcome::End::Cancelled;
    } else if (job->end == Matcher::End::TooComplex) {
        outcome.end = SearchOutcome::End::TooComplex;
    } else {
        apply(*job, outcome);
    }
    emit finished(outcome);
}

void TextSearch::apply(Job &job, SearchOutcome &outcome)
{
    outcome.found = job.found;
    outcome.wrapped = job.wrapped;
    if (job.kind == SearchKind::ReplaceAll) {
        replaceAll(job, outcome);
        return;
    }
    if (!job.found)
        return;
    const Span whole = job.match.whole();
    if (job.kind != SearchKind::Replace) {
        m_editor->SendScintilla(QsciScintilla::SCI_SETSEL, job.base + whole.start, job.base + whole.end);
        m_editor->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
        return;
    }
    SourceEditor::Insertion with;
    for (const ReplacementPiece &piece : job.replacement) {
        if (piece.group < 0) {
            with.addText(piece.literal);
        } else if (piece.group < int(job.match.groups.size())) {
            const Span s = job.match.groups[std::size_t(piece.group)];
            if (s.start >= 0)
                with.addHeld(job.subject.mid(s.start, s.end - s.start));
        }
    }
    const long before = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    m_editor->replaceRange(job.base + whole.start, job.base + whole.end, with, SourceEditor::Caret::AfterText);
    outcome.replaced = 1;
    outcome.growth = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH) - before;
}

void TextSearch::replaceAll(Job &job, SearchOutcome &outcome)
{
    if (job.count == 0)
        return;
    const long before = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    SourceEditor::Compound change(m_editor);
    // From the last chunk back, so that the positions of those before stay where they were.
    for (auto chunk = job.chunks.crbegin(); chunk != job.chunks.crend(); ++chunk)
        m_editor->replaceRange(job.base + chunk->start, job.base + chunk->end,
                               SourceEditor::Insertion().addHeld(chunk->bytes), SourceEditor::Caret::Unchanged);
    outcome.replaced = int(std::min<qsizetype>(job.count, INT_MAX));
    outcome.growth = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH) - before;
}

} // namespace editor
