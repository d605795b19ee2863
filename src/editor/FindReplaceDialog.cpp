/*
 * Builds the find and replace window and turns its fields into searches that a TextSearch runs.
 * The four search actions go through run(), which checks the options, starts the search and
 * disables the action buttons. The end comes back through searchFinished(), which enables them
 * again, words the result and emits searched(). Two timers bring up the progress bar for a slow
 * search and keep it current. Alongside this, followEdit() and changeMade() keep m_scope in step
 * with edits to the document, so that range() can hand it to a later search.
 */
#include "editor/FindReplaceDialog.h"

#include "editor/EditorAccessible.h"
#include "editor/SourceEditor.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// How long a search runs before it shows its progress and the 取消 button.
constexpr int ProgressDelayMs = 300;

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// Buttons in a QDialog are auto-default, so Enter would press whichever has the focus or comes
// first. Turning that off leaves Enter to the one button made the default by hand, 查找下一个.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The widgets come first and the connections last, since the slots use m_status, m_progress and
// the timers. Tab visits the widgets in the order they are created here, whatever the layouts do.
FindReplaceDialog::FindReplaceDialog(SourceEditor *editor, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_search(editor)
{
    setObjectName(QStringLiteral("FindReplaceDialog"));
    setModal(false);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindTextBox"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("ReplaceTextBox"));
    auto *findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    findLabel->setObjectName(QStringLiteral("FindTextLabel"));
    // The buddy is what makes the label's mnemonic work: Alt+N moves the focus to the find box.
    findLabel->setBuddy(m_find);
    auto *replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
    replaceLabel->setObjectName(QStringLiteral("ReplaceTextLabel"));
    replaceLabel->setBuddy(m_replace);

    m_matchCase = checkBox(this, "MatchCaseBox", "区分大小写(&C)");
    m_wholeWord = checkBox(this, "WholeWordBox", "全字匹配(&W)");
    m_regex = checkBox(this, "RegexBox", "正则表达式(&E)");
    m_wrap = checkBox(this, "WrapBox", "循环查找(&A)");
    m_wrap->setChecked(true);
    m_selectionOnly = checkBox(this, "SelectionOnlyBox", "仅在选定范围内(&S)");
    // Stays disabled until open() finds a selection over several lines, as there is no scope to
    // limit a search to before that.
    m_selectionOnly->setEnabled(false);

    auto *next = button(this, "FindNextButton", "查找下一个(&F)");
    next->setDefault(true);
    auto *previous = button(this, "FindPreviousButton", "查找上一个(&B)");
    auto *replaceOne = button(this, "ReplaceButton", "替换(&R)");
    auto *replaceEvery = button(this, "ReplaceAllButton", "全部替换(&L)");
    auto *close = button(this, "FindCloseButton", "关闭");
    // The buttons that run() disables during a search. 关闭 is left out so that the dialog can be
    // closed, and the search stopped, at any time.
    m_actions = {next, previous, replaceOne, replaceEvery};

    // The result line: its accessible name and description are its text (查找结果 while empty).
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setAccessibleName(QStringLiteral("查找结果"));
    m_status->setMinimumWidth(260);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("FindProgress"));
    m_progress->setAccessibleName(QStringLiteral("查找进度"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_cancel = button(this, "FindCancelButton", "取消");
    m_cancel->hide();
    // Single-shot: it fires once per search, and searchFinished() stops it first if the search is
    // quick enough. m_progressTick repeats, reading the percentage ten times a second.
    m_slow = new QTimer(this);
    m_slow->setSingleShot(true);
    m_slow->setInterval(ProgressDelayMs);
    m_progressTick = new QTimer(this);
    m_progressTick->setInterval(100);

    auto *fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(m_replace, 1, 1);
    auto *options = new QGridLayout;
    options->addWidget(m_matchCase, 0, 0);
    options->addWidget(m_wholeWord, 0, 1);
    options->addWidget(m_regex, 1, 0);
    options->addWidget(m_wrap, 1, 1);
    options->addWidget(m_selectionOnly, 2, 0, 1, 2);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addWidget(m_status);
    auto *progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_cancel);
    left->addLayout(progress);
    left->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {next, previous, replaceOne, replaceEvery, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(previous, &QPushButton::clicked, this, &FindReplaceDialog::findPrevious);
    connect(replaceOne, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(replaceEvery, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_cancel, &QPushButton::clicked, this, &FindReplaceDialog::cancelSearch);
    // An old result no longer fits a changed pattern, so it is cleared. During a search the line
    // is left alone, because it may be showing that the search is under way.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        if (!searching())
            say(QString());
    });
    connect(&m_search, &TextSearch::finished, this, &FindReplaceDialog::searchFinished);
    connect(m_slow, &QTimer::timeout, this, &FindReplaceDialog::showProgress);
    connect(m_progressTick, &QTimer::timeout, this, [this] { m_progress->setValue(m_search.percent()); });
    // The signal gives the position before the modification type, while followEdit() takes the
    // type first.
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                followEdit(type, position, length);
            });
    connect(m_editor, &SourceEditor::documentChanged, this, &FindReplaceDialog::changeMade);
}

// The scope moves with the text. The editor hears of each change just before it is made
// (SC_MOD_BEFOREINSERT, SC_MOD_BEFOREDELETE), undo and redo included. An insertion before the
// scope or at its start shifts it, one inside it widens it; a deletion takes out what it covers.
// Text put where a deletion in the same change took some of the scope's (a replacement: a
// search's, typing over a selection, the undo of either) belongs to the scope. Once the change
// is over, a scope with nothing left in it is dropped, and the user is told.
void FindReplaceDialog::followEdit(int modificationType, long position, long length)
{
    if (!m_scoped)
        return;
    if (modificationType & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
        // This must be tested before the shift below. Take a scope 10..20 where typing replaces
        // 10..14: the deletion leaves 10..16 and m_replacedAt 10, then six new bytes at 10 make it
        // 10..22. The next branch would give 16..22 and lose the replacement from the scope.
        if (position == m_replacedAt && position >= m_scope.start && position <= m_scope.end) {
            m_scope.end += length;
        } else if (position <= m_scope.start) {
            m_scope.start += length;
            m_scope.end += length;
        } else if (position < m_scope.end) {
            // An insertion exactly at the end of the scope falls through all three branches and
            // stays outside it.
            m_scope.end += length;
        }
    } else if (modificationType & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
        // An end of the scope before the deletion stays, one inside it falls back to position, and
        // one after it moves back by length. With scope 10..20 and 7 bytes deleted at 5, the start
        // becomes max(5, 3) = 5 and the end max(5, 13) = 13.
        const auto moved = [&](long at) { return at <= position ? at : std::max(position, at - length); };
        // Compared with the scope as it was before this deletion, so it has to come before the
        // assignment below. A deletion that only touches an end of the scope takes nothing from it
        // and is not noted.
        if (position < m_scope.end && position + length > m_scope.start)
            m_replacedAt = position;
        m_scope = {moved(m_scope.start), moved(m_scope.end)};
    }
}

void FindReplaceDialog::changeMade()
{
    // No position equals -1, so a later insertion at the same place is judged as an ordinary one.
    m_replacedAt = -1;
    if (!m_scoped || m_scope.start < m_scope.end)
        return;
    // From here range() gives an unlimited range; the box is unchecked and disabled to show the
    // same.
    m_scoped = false;
    m_selectionOnly->setChecked(false);
    m_selectionOnly->setEnabled(false);
    say(QStringLiteral("选定范围已被删除，将在整个文档中查找"));
}

void FindReplaceDialog::showFind()
{
    open(false);
}
void FindReplaceDialog::showReplace()
{
    open(true);
}

// Sets the scope or the find text from the current selection, then brings the window up. An empty
// selection leaves the find text of last time in place, and any selection that is not multi-line
// drops an earlier scope.
void FindReplaceDialog::open(bool replacing)
{
    setWindowTitle(replacing ? QStringLiteral("替换") : QStringLiteral("查找"));
    const long start = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long end = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    // Selecting one whole line together with its line end counts as several lines, since the
    // selection then ends at the start of the next line.
    const bool multiLine = m_editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start) !=
                           m_editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end);
    m_scoped = multiLine;
    if (multiLine) {
        m_scope = {start, end};
    } else if (end > start) {
        m_find->setText(m_editor->selectedText());
    }
    m_selectionOnly->setEnabled(multiLine);
    m_selectionOnly->setChecked(multiLine);
    // Setting the find text clears the line only if the text changed, so an old result is cleared
    // here as well.
    if (!searching())
        say(QString());
    show();
    raise();
    activateWindow();
    QLineEdit *field = replacing ? m_replace : m_find;
    // With its text selected, the field can be overwritten by typing at once.
    field->setFocus();
    field->selectAll();
}

SearchOptions FindReplaceDialog::options() const
{
    SearchOptions o;
    o.pattern = m_find->text();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regex = m_regex->isChecked();
    o.wrap = m_wrap->isChecked();
    return o;
}

// The scope counts only while the box is checked, so the user can uncheck it, search the whole
// document, and check it again for the same scope. A default SearchRange stands for no limit.
SearchRange FindReplaceDialog::range() const
{
    return m_scoped && m_selectionOnly->isChecked() ? m_scope : SearchRange{};
}

void FindReplaceDialog::say(const QString &text)
{
    // The same text again sends no events, so a screen reader does not repeat it.
    if (m_status->text() == text)
        return;
    // The label and its accessible texts are all set before the first event goes out, because a
    // listener may read them back while it handles the event.
    m_status->setText(text);
    m_status->setAccessibleName(text.isEmpty() ? QStringLiteral("查找结果") : text);
    m_status->setAccessibleDescription(text);
    // A screen reader hears the new result wherever the focus is.
    QAccessibleEvent name(m_status, QAccessible::NameChanged);
    // The event lives on the stack, so whoever receives it must be done with it when announce()
    // returns.
    announce(&name);
    QAccessibleEvent description(m_status, QAccessible::DescriptionChanged);
    announce(&description);
}

QString FindReplaceDialog::status() const
{
    return m_status->text();
}

bool FindReplaceDialog::findNext()
{
    return run(SearchKind::Next);
}

bool FindReplaceDialog::findPrevious()
{
    return run(SearchKind::Previous);
}

bool FindReplaceDialog::replace()
{
    return run(SearchKind::Replace);
}

bool FindReplaceDialog::replaceAll()
{
    return run(SearchKind::ReplaceAll);
}

// The one way into a search. True means that it was started, not that anything was found; when
// false is returned, searched() is not emitted for this call.
bool FindReplaceDialog::run(SearchKind kind)
{
    if (searching())
        return false;
    const bool replacing = kind == SearchKind::Replace || kind == SearchKind::ReplaceAll;
    // A replacement has a second text that can be wrong, so it is checked along with the options
    // before anything starts.
    const QString problem =
        replacing ? m_search.replacementProblem(options(), m_replace->text()) : m_search.problem(options());
    if (!problem.isEmpty()) {
        say(problem);
        return false;
    }
    if (!m_search.start(kind, options(), m_replace->text(), range()))
        return false;
    // Done only after a successful start, because searchFinished() is what enables the buttons
    // again.
    for (QPushButton *b : m_actions)
        b->setEnabled(false);
    m_slow->start();
    return true;
}

void FindReplaceDialog::showProgress()
{
    // Without a running search there would be no searchFinished() to come, and the progress bar
    // would stay on screen.
    if (!searching())
        return;
    say(QStringLiteral("正在查找…"));
    // Set before the bar is shown, so that it does not appear with the value left by an earlier
    // search.
    m_progress->setValue(m_search.percent());
    m_progress->show();
    m_cancel->show();
    m_progressTick->start();
    if (!isVisible()) // F3 with the dialog closed: the 取消 button is here
        show();
}

// Only asks for the stop. The buttons and the result line are put right in searchFinished() when
// the search reports its end.
void FindReplaceDialog::cancelSearch()
{
    m_search.cancel();
}

// Esc comes here, and so do 关闭 and the window's own close button, because QDialog rejects a
// visible dialog when it is closed.
void FindReplaceDialog::reject()
{
    cancelSearch();
    QDialog::reject();
}

void FindReplaceDialog::searchFinished(const SearchOutcome &outcome)
{
    m_slow->stop();
    m_progressTick->stop();
    m_progress->hide();
    m_cancel->hide();
    // Enabled before the outcome is looked at, because a finished replacement starts another
    // search below, which disables them again.
    for (QPushButton *b : m_actions)
        b->setEnabled(true);
    const QString notFound = QStringLiteral("找不到“%1”").arg(m_find->text());
    switch (outcome.end) {
    case SearchOutcome::End::Cancelled:
        say(QStringLiteral("已取消查找，文档未改动"));
        break;
    case SearchOutcome::End::TooComplex:
        say(QStringLiteral("表达式太复杂，无法完成查找，文档未改动"));
        break;
    case SearchOutcome::End::Changed:
        say(QStringLiteral("查找期间文档已修改，请重新查找"));
        break;
    case SearchOutcome::End::Failed:
        say(outcome.message);
        break;
    case SearchOutcome::End::Done:
        switch (outcome.kind) {
        case SearchKind::Next:
        case SearchKind::Previous:
            if (!outcome.found)
                say(notFound);
            else if (outcome.wrapped)
                say(outcome.kind == SearchKind::Previous ? QStringLiteral("已到开头，从末尾继续查找")
                                                         : QStringLiteral("已到末尾，从开头继续查找"));
            else
                say(QString());
            break;
        case SearchKind::Replace: // on to the next match
            // Relies on m_search no longer running when it emits finished, or run() would refuse.
            // The follow-up search ends here too and emits searched() itself, so returning now
            // gives one signal for one 替换. If it does not start, the signal is sent below.
            if (run(SearchKind::Next))
                return;
            break;
        case SearchKind::ReplaceAll:
            say(outcome.replaced == 0 ? notFound : QStringLiteral("已替换 %1 处").arg(outcome.replaced));
            break;
        }
        break;
    }
    emit searched();
}

} // namespace editor
