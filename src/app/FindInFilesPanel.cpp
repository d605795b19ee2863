/*
 * Searches a folder's files, lists the hits in a tree and, after a question, replaces them, with
 * an undo for the files written. A search reports through queued calls to addFile() and
 * searchDone(); a replace or an undo runs on m_worker through inBackground() and ends with a step
 * on the GUI thread. The tree's rows refer to m_files by index, and m_current says whether those
 * hits still answer the fields. busy() keeps these jobs from overlapping. Open tabs are reached
 * through the Host functions that bindFindInFiles() sets, so their text is read and changed on the
 * GUI thread.
 */
#include "app/FindInFilesPanel.h"

#include "app/MainWindow.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "encoding/FileNames.h"
#include "session/OpenDocuments.h"
#include "text/ChangeSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace app {

namespace {

// Of a hit's row: the file and hit it stands for, and the match's place in its text.
constexpr int FileRole = Qt::UserRole;
constexpr int HitRole = Qt::UserRole + 1;
// Counted in QString characters of the row's whole text, with the line number in front included;
// addFile() works it out.
constexpr int MarkStartRole = Qt::UserRole + 2;
constexpr int MarkLengthRole = Qt::UserRole + 3;

// Paints a hit's line with its match marked.
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the row in two passes: the style paints the item without its text, so background and
    // selection look as usual, then a text layout draws the text with the match coloured. Rows
    // without a mark length, such as those of files and problems, read it as 0 and are painted the
    // ordinary way.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int length = index.data(MarkLengthRole).toInt();
        if (length <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Emptied so that the style does not draw the text a second time under the layout's.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QTextLayout layout(text, opt.font);
        QTextCharFormat mark;
        mark.setBackground(QColor(255, 226, 110));
        mark.setForeground(QColor(0, 0, 0));
        layout.setFormats({{index.data(MarkStartRole).toInt(), length, mark}});
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A width no row reaches keeps the text on one line; what does not fit is cut off by the
        // clip to room.
        line.setLineWidth(1e6);
        layout.endLayout();
        painter->save();
        painter->setClipRect(room);
        // The pen colours the text outside the match. The match has its own black on yellow, so it
        // stays readable in a selected row too.
        painter->setPen(
            opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(room.left() + 3, room.top() + (room.height() - line.height()) / 2));
        painter->restore();
    }
};

// A tab becomes exactly one space, so the text keeps its length and positions counted in it stay
// right.
QString shownText(const QByteArray &editorBytes)
{
    QString text = codepage::toText(editorBytes.constData(), editorBytes.size());
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// The default question: the files, each ticked, and the count.
bool askFiles(QWidget *parent, QList<sitesearch::FileHits> &files, qsizetype hits)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReplaceInFilesDialog"));
    dialog.setWindowTitle(QStringLiteral("全部替换"));
    auto *say = new QLabel(
        QStringLiteral("将在 %1 个文件中替换 %2 处。去掉勾选的文件不会改动。").arg(files.size()).arg(hits), &dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ReplaceInFilesList"));
    for (const sitesearch::FileHits &f : files) {
        auto *item = new QListWidgetItem(
            QStringLiteral("%1（%2 处）").arg(encoding::displayFileName(f.path)).arg(f.count), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("替换"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(say);
    column->addWidget(list, 1);
    column->addWidget(buttons);
    dialog.resize(560, 360);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Rows were added in the order of files, so row i stands for files[i]. The caller's list is
    // changed only after the dialog is accepted, and accepting with nothing ticked counts as a
    // refusal.
    QList<sitesearch::FileHits> kept;
    for (int i = 0; i < files.size(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            kept << files[i];
    files = kept;
    return !files.isEmpty();
}

} // namespace

// Builds the fields, buttons and result tree and connects them. The helpers field() and check()
// also make a user's change clear m_current, so that a later replace searches again instead of
// using old hits.
FindInFilesPanel::FindInFilesPanel(QWidget *parent) : QWidget(parent), m_confirm(askFiles)
{
    setObjectName(QStringLiteral("FindInFilesPanel"));
    auto field = [this](const char *name, const char *caption, QGridLayout *grid, int row, int column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        // textEdited comes from the user's typing, not from setText(); code that fills a field has
        // to clear m_current itself where that matters, as the folder button does.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_current = false; });
        connect(edit, &QLineEdit::returnPressed, this, &FindInFilesPanel::findAll);
        return edit;
    };
    auto check = [this](const char *name, const char *caption, bool on) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this] { m_current = false; });
        return box;
    };
    auto button = [this](const char *name, const char *caption, void (FindInFilesPanel::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *grid = new QGridLayout;
    grid->setContentsMargins(4, 2, 0, 0);
    grid->setVerticalSpacing(2);
    m_pattern = field("FindInFilesPattern", "查找内容(&N)：", grid, 0, 0);
    m_replacement = field("FindInFilesReplacement", "替换为(&P)：", grid, 0, 2);
    m_folder = field("FindInFilesFolder", "文件夹(&D)：", grid, 1, 0);
    // The folder also by the system's dialog, from the button at the field's end.
    auto *choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("FindInFilesChooseFolder"));
    choose->setText(QStringLiteral("…"));
    choose->setToolTip(QStringLiteral("选择文件夹"));
    choose->setAccessibleName(QStringLiteral("选择文件夹"));
    connect(choose, &QToolButton::clicked, this, [this] {
        if (!m_host.chooseFolder)
            return;
        // An empty answer leaves the folder and the hits found so far as they were.
        if (const QString chosen = m_host.chooseFolder(m_folder->text()); !chosen.isEmpty()) {
            m_folder->setText(chosen);
            m_current = false;
            m_pattern->setFocus();
        }
    });
    // field() has already put the edit into the grid's cell; it is taken out again so that it can
    // share that cell with the button through folderRow.
    grid->removeWidget(m_folder);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    grid->addLayout(folderRow, 1, 1);
    m_types = field("FindInFilesTypes", "文件类型(&T)：", grid, 1, 2);
    m_types->setText(QString::fromLatin1(sitesearch::DefaultTypes));
    m_matchCase = check("FindInFilesMatchCase", "区分大小写(&C)", false);
    m_wholeWord = check("FindInFilesWholeWord", "全字匹配(&W)", false);
    m_regex = check("FindInFilesRegex", "正则表达式(&E)", false);
    m_subfolders = check("FindInFilesSubfolders", "包含子文件夹(&S)", true);
    m_findAll = button("FindInFilesFindAll", "查找全部", &FindInFilesPanel::findAll);
    m_replaceAll = button("FindInFilesReplaceAll", "全部替换", &FindInFilesPanel::replaceAll);
    m_stop = button("FindInFilesStop", "停止", &FindInFilesPanel::stop);
    m_undo = button("FindInFilesUndo", "撤销全部替换", &FindInFilesPanel::undoReplace);
    // Nothing runs and nothing has been written yet; from here on setBusy() decides these two.
    m_stop->setEnabled(false);
    m_undo->setEnabled(false);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("FindInFilesCloseButton"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &FindInFilesPanel::closeRequested);

    auto *switches = new QHBoxLayout;
    switches->setContentsMargins(4, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{m_matchCase, m_wholeWord, m_regex, m_subfolders})
        switches->addWidget(w);
    switches->addStretch(1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("FindInFilesSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("FindInFilesResults"));
    m_results->setAccessibleName(QStringLiteral("查找结果"));
    m_results->setHeaderHidden(true);
    m_results->setUniformRowHeights(true);
    // The view does not take ownership of a delegate, so the tree is made its parent as well.
    m_results->setItemDelegate(new HitDelegate(m_results));
    connect(m_results, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const int file = item->data(0, FileRole).toInt(), hit = item->data(0, HitRole).toInt();
        // File rows have no parent and problem rows carry -1 as their file, so neither leads
        // anywhere. The ranges are checked because m_files can be cleared or refilled apart from
        // the rows.
        if (!item->parent() || file < 0 || file >= m_files.size() || !m_host.showHit)
            return;
        const sitesearch::FileHits &f = m_files[file];
        if (hit >= 0 && hit < f.hits.size())
            m_host.showHit(f.path, f.hits[hit].line, f.hits[hit].column, f.hits[hit].length);
    });

    // The buttons at the right; the summary under them, the panel's whole width for its reasons.
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(4, 0, 0, 0);
    actions->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_findAll, m_replaceAll, m_stop, m_undo, close})
        actions->addWidget(w);
    m_summary->setContentsMargins(4, 0, 4, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(grid);
    column->addLayout(switches);
    column->addLayout(actions);
    column->addWidget(m_summary);
    column->addWidget(m_results, 1);
}

// Both kinds of work hold a pointer to the panel, so they must be over before its members go. An
// undo is not handed m_stopWork, so closing during one waits until it has ended.
FindInFilesPanel::~FindInFilesPanel()
{
    m_search.cancel();
    m_search.wait();
    m_stopWork = true;
    if (m_worker.joinable())
        m_worker.join();
}

// A folder already entered is kept; the one given only fills an empty field. The pattern is
// selected so that typing replaces it.
void FindInFilesPanel::prepare(const QString &folder)
{
    if (m_folder->text().isEmpty())
        m_folder->setText(folder);
    m_pattern->setFocus();
    m_pattern->selectAll();
}

// The worker stays joinable after its work is done, until the queued step in inBackground() joins
// it, so the panel counts as busy right up to that step.
bool FindInFilesPanel::busy() const
{
    return m_search.running() || m_worker.joinable();
}

QString FindInFilesPanel::summary() const
{
    return m_summary->text();
}

sitesearch::Query FindInFilesPanel::query() const
{
    sitesearch::Query q;
    q.pattern = m_pattern->text();
    q.replacement = m_replacement->text();
    q.matchCase = m_matchCase->isChecked();
    q.wholeWord = m_wholeWord->isChecked();
    q.regex = m_regex->isChecked();
    return q;
}

sitesearch::Scope FindInFilesPanel::scope() const
{
    return {m_folder->text().trimmed(), m_types->text(), m_subfolders->isChecked()};
}

// The tabs' texts as they are now, found again by the file they hold (same device and inode).
sitesearch::OpenTexts FindInFilesPanel::snapshot() const
{
    struct Held {
        platform::FileStamp stamp;
        sitesearch::OpenText text;
    };
    // The file name is a first filter: a searched file's stamp is taken only when some tab's file
    // has the same name. A multi-hash, since tabs may hold index.html from two folders; the stamps
    // then tell which of them is meant.
    QMultiHash<QString, Held> held; // by file name
    if (m_host.openFiles && m_host.openText)
        for (const QString &path : m_host.openFiles())
            if (std::optional<sitesearch::OpenText> text = m_host.openText(path))
                held.insert(QFileInfo(path).fileName(),
                            {platform::FileStamp::at(encoding::fileNameToBytes(path)), std::move(*text)});
    if (held.isEmpty())
        return {};
    // held is captured by value, so the function can run on the worker thread without touching the
    // tabs. Later typing does not show in it; the change count kept with the text is what reveals
    // that.
    return [held](const QString &path) -> std::optional<sitesearch::OpenText> {
        const QString name = QFileInfo(path).fileName();
        if (!held.contains(name))
            return std::nullopt;
        const platform::FileStamp at = platform::FileStamp::at(encoding::fileNameToBytes(path));
        for (auto it = held.constFind(name); it != held.cend() && it.key() == name; ++it)
            if (it->stamp.sameFile(at))
                return it->text;
        return std::nullopt;
    };
}

// The undo button depends on m_written as well, so m_written has to be up to date before this is
// called.
void FindInFilesPanel::setBusy(bool busy)
{
    m_stop->setEnabled(busy);
    m_findAll->setEnabled(!busy);
    m_replaceAll->setEnabled(!busy);
    m_undo->setEnabled(!busy && !m_written.isEmpty());
}

void FindInFilesPanel::findAll()
{
    if (!busy())
        start(false);
}

// Expects that nothing is running. The old hits go first, then the query is kept in m_searched,
// since the fields can be edited while the search is under way. With thenReplace, searchDone()
// goes on to the question.
void FindInFilesPanel::start(bool thenReplace)
{
    m_results->clear();
    m_files.clear();
    m_shownRows = 0;
    m_searched = query();
    // Kept because addFile() shows paths relative to the folder searched, whatever the field says
    // by then.
    m_searchedFolder = scope().folder;
    m_current = true;
    m_replaceAfter = thenReplace;
    // Results arrive as queued calls, and one from an earlier search may still be waiting when a
    // new one starts. Its number then differs from m_generation and it is dropped, instead of
    // adding old hits to the new list.
    const int generation = ++m_generation;
    m_summary->setText(QStringLiteral("正在查找……"));
    setBusy(true);
    sitesearch::Callbacks told;
    // The hits are copied into the queued call, as the reference need not outlive the callback.
    // With the panel as context, the call is delivered on its thread, and not at all once the
    // panel is gone.
    told.file = [this, generation](const sitesearch::FileHits &file) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, file] {
                if (generation == m_generation)
                    addFile(file);
            },
            Qt::QueuedConnection);
    };
    told.finished = [this, generation](const sitesearch::Summary &summary) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, summary] {
                if (generation == m_generation)
                    searchDone(summary);
            },
            Qt::QueuedConnection);
    };
    m_search.wait();
    // The snapshot is taken here, on the GUI thread, before the search begins.
    m_search.start(m_searched, scope(), snapshot(), told);
}

// Adds a file with its hits as child rows. The file's index in m_files and the hit's index in the
// file are stored in the rows, so m_files may only be appended to while the rows stand.
void FindInFilesPanel::addFile(const sitesearch::FileHits &file)
{
    const int index = int(m_files.size());
    m_files << file;
    QString name = QDir(m_searchedFolder).relativeFilePath(file.path);
    auto *item = new QTreeWidgetItem(
        {QStringLiteral("%1（%2 处，%3%4）")
             .arg(encoding::displayFileName(name))
             .arg(file.count)
             .arg(codepage::encodingName(file.encoding), file.open ? QStringLiteral("，标签页中") : QString())});
    item->setData(0, FileRole, index);
    item->setToolTip(0, encoding::displayFileName(file.path));
    QList<QTreeWidgetItem *> rows;
    for (int h = 0; h < file.hits.size(); ++h) {
        const sitesearch::Hit &hit = file.hits[h];
        // shownAt and length count bytes, the mark counts QString characters. Converting the three
        // parts one by one gives each its length in characters, which a conversion of the whole
        // line would not.
        const QString before = shownText(hit.shown.left(hit.shownAt));
        const QString match = shownText(hit.shown.mid(hit.shownAt, hit.length));
        const QString line = before + match + shownText(hit.shown.mid(hit.shownAt + hit.length));
        qsizetype blank = 0; // the line's indent is not shown
        // Only blanks before the match are skipped, so a match that itself starts with spaces
        // stays whole.
        while (blank < before.size() && before[blank].isSpace())
            ++blank;
        const QString head = QStringLiteral("%1：").arg(hit.line);
        auto *row = new QTreeWidgetItem({head + line.mid(blank)});
        row->setData(0, FileRole, index);
        row->setData(0, HitRole, h);
        row->setData(0, MarkStartRole, int(head.size() + before.size() - blank));
        // An empty match still gets a length of 1, or the delegate would take the row for one
        // without a mark.
        row->setData(0, MarkLengthRole, int(std::max<qsizetype>(match.size(), 1)));
        rows << row;
    }
    item->addChildren(rows);
    // Added to the tree before setExpanded(), which does nothing for an item outside a tree.
    m_results->addTopLevelItem(item);
    // Files open while the rows shown stay few.
    m_shownRows += 1 + int(rows.size());
    // Rows in closed files count too: a first file with 299 hits makes 300 and opens, and those
    // after it stay closed.
    item->setExpanded(m_shownRows <= 300);
}

// Last step of a search, on the GUI thread. A replace that was waiting for it goes ahead only if
// the search neither failed nor was stopped, so a partial list is never offered for replacing.
void FindInFilesPanel::searchDone(const sitesearch::Summary &summary)
{
    m_search.wait();
    // Set before askAndReplace(), which makes the panel busy again if the user agrees.
    setBusy(false);
    m_summary->setText(summary.text());
    if (!summary.problems.isEmpty())
        showProblems(QStringLiteral("无法读取或没有查找完的文件"), summary.problems);
    if (m_replaceAfter && summary.error.isEmpty() && !summary.cancelled)
        askAndReplace();
    m_replaceAfter = false;
    emit finished();
}

void FindInFilesPanel::showProblems(const QString &head, const QList<sitesearch::Problem> &problems)
{
    auto *item = new QTreeWidgetItem({QStringLiteral("%1（%2 个）").arg(head).arg(problems.size())});
    // Without the -1 the role would read as 0, and activating a problem's row would lead to the
    // first file.
    item->setData(0, FileRole, -1);
    for (const sitesearch::Problem &p : problems) {
        auto *row = new QTreeWidgetItem({QStringLiteral("%1：%2").arg(encoding::displayFileName(p.path), p.reason)});
        row->setData(0, FileRole, -1);
        item->addChild(row);
    }
    m_results->addTopLevelItem(item);
    item->setExpanded(true);
}

// Asks either kind of work to end without finding out which is running, and does not wait. A
// leftover m_stopWork does no harm, as inBackground() clears it before new work. The buttons
// change back when the work's last step arrives.
void FindInFilesPanel::stop()
{
    m_search.cancel();
    m_stopWork = true;
}

// Takes one of two ways: hits that still fit the fields go straight to the question; otherwise a
// search runs first and searchDone() asks. A query with a problem is reported before either.
void FindInFilesPanel::replaceAll()
{
    if (busy())
        return;
    if (const QString problem = sitesearch::queryProblem(query()); !problem.isEmpty()) {
        m_summary->setText(problem);
        return;
    }
    // The hits the question names are those of a search with the fields as they are now.
    if (m_current && m_searched.pattern == query().pattern && !m_files.isEmpty())
        askAndReplace();
    else
        start(true);
}

void FindInFilesPanel::askAndReplace()
{
    // A copy, because the question removes unticked files from it, while m_files must keep
    // matching the tree's rows.
    QList<sitesearch::FileHits> files = m_files;
    qsizetype hits = 0;
    for (const sitesearch::FileHits &f : files)
        hits += f.count;
    if (files.isEmpty() || !m_confirm || !m_confirm(this, files, hits))
        return;
    sitesearch::Query q = m_searched;
    // Pattern and options stay those of the search that found the hits; the replacement is read
    // now, so one typed while the search ran is used.
    q.replacement = m_replacement->text();
    // Taken anew after the question, so the work starts from the tabs' present text and change
    // counts and not from those of the search.
    const sitesearch::OpenTexts open = snapshot();
    // Shared by the work and the final step. The worker fills it, and the GUI thread reads it only
    // after joining the worker, so it needs no lock.
    auto outcome = std::make_shared<sitesearch::ReplaceOutcome>();
    m_summary->setText(QStringLiteral("正在替换……"));
    inBackground([q, files, open, outcome, this] { *outcome = sitesearch::replaceInFiles(q, files, open, m_stopWork); },
                 [this, outcome] { replaced(*outcome); });
}

// Finishes a replace on the GUI thread. Changes to open tabs are still to be made here, and a tab
// whose text has changed since the snapshot refuses them.
void FindInFilesPanel::replaced(sitesearch::ReplaceOutcome outcome)
{
    for (const sitesearch::TabChange &change : outcome.tabs)
        if (!m_host.changeInTab || !m_host.changeInTab(change)) {
            outcome.leftAlone.append({change.path, QStringLiteral("标签页中的文档在替换时改动过，没有替换")});
            // The totals already include the tabs. With 5 files and 20 replacements, a refused tab
            // with 3 edits leaves 4 and 17, and is listed among the files left alone.
            --outcome.files;
            outcome.replaced -= qsizetype(change.edits.size());
        }
    // What the undo button will restore. It takes the place of the list from an earlier replace,
    // which can then no longer be undone from here.
    m_written = outcome.written;
    // The old positions no longer fit the changed texts, so the hits are dropped and the next
    // replace has to search again.
    m_files.clear();
    m_current = false;
    m_results->clear();
    m_summary->setText(QStringLiteral("已在 %1 个文件中替换 %2 处").arg(outcome.files).arg(outcome.replaced) +
                       (outcome.leftAlone.isEmpty()
                            ? QString()
                            : QStringLiteral("，%1 个文件没有改动").arg(outcome.leftAlone.size())));
    if (!outcome.leftAlone.isEmpty())
        showProblems(QStringLiteral("没有改动的文件"), outcome.leftAlone);
    setBusy(false);
}

void FindInFilesPanel::undoReplace()
{
    if (busy() || m_written.isEmpty())
        return;
    // Taken out of m_written at once, so setBusy() leaves the button disabled afterwards and the
    // same list is not restored twice. Files that could not be restored are listed, not kept for
    // another try.
    const QList<sitesearch::Written> written = std::exchange(m_written, {});
    auto outcome = std::make_shared<sitesearch::UndoOutcome>();
    inBackground([written, outcome] { *outcome = sitesearch::undoReplace(written); },
                 [this, outcome] {
                     m_results->clear();
                     m_summary->setText(QStringLiteral("已恢复 %1 个文件").arg(outcome->restored) +
                                        (outcome->leftAlone.isEmpty()
                                             ? QString()
                                             : QStringLiteral("，%1 个文件没有恢复").arg(outcome->leftAlone.size())));
                     if (!outcome->leftAlone.isEmpty())
                         showProblems(QStringLiteral("没有恢复的文件"), outcome->leftAlone);
                     setBusy(false);
                 });
}

// Runs work on the panel's worker thread; done follows on the GUI thread.
void FindInFilesPanel::inBackground(const std::function<void()> &work, const std::function<void()> &done)
{
    if (m_worker.joinable())
        m_worker.join();
    // Cleared before the thread starts, since stopping an earlier search or replace leaves it set.
    m_stopWork = false;
    setBusy(true);
    m_worker = std::thread([this, work, done] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                if (m_worker.joinable())
                    m_worker.join();
                done();
                emit finished();
            },
            Qt::QueuedConnection);
    });
}

// Gives the panel its access to the window's tabs. The functions keep references to the window and
// its documents, so both must live as long as the panel may call them. Tabs are looked up by path
// at each call, because their indices can change between calls.
void bindFindInFiles(MainWindow &window, FindInFilesPanel &panel)
{
    session::OpenDocuments &open = window.openDocuments();
    // The tab holding the file at path, or null.
    auto tabOf = [&open](const QString &path) -> const session::OpenDocument * {
        const int at = open.indexOfFile(path);
        return at < 0 ? nullptr : &open.at(at);
    };
    FindInFilesPanel::Host host;
    host.openFiles = [&open] {
        QStringList files;
        // A document that has no file yet is left out, as it has no path to be found by.
        for (int i = 0; i < open.count(); ++i)
            if (!open.at(i).document->file().isEmpty())
                files << open.at(i).document->file();
        return files;
    };
    host.openText = [tabOf](const QString &path) -> std::optional<sitesearch::OpenText> {
        const session::OpenDocument *tab = tabOf(path);
        if (!tab)
            return std::nullopt;
        const document::Document &doc = *tab->document;
        // The change count goes with the text, so that changeInTab can tell later whether the text
        // is still the same.
        return sitesearch::OpenText{doc.text().editorForm(), doc.encoding(), doc.text().changeCount()};
    };
    host.changeInTab = [tabOf](const sitesearch::TabChange &change) {
        const session::OpenDocument *tab = tabOf(change.path);
        // A tab closed or edited meanwhile refuses the change, since the edits' offsets were
        // worked out for the text of the snapshot.
        if (!tab || tab->document->text().changeCount() != change.changeCount)
            return false;
        // The edits are gathered first and applied in one go.
        text::ChangeSet edits;
        for (const auto &edit : change.edits)
            edits.replace(edit.start, edit.end, edit.editorBytes);
        edits.applyTo(tab->document->text());
        return true;
    };
    host.showHit = [&window](const QString &path, int line, qsizetype column, qsizetype length) {
        if (!window.openInTab(path)) // or brought to the front
            return;
        // Asked for after openInTab(), so that the selection is made with the hit's file in front.
        SourceEditor *editor = window.sourceEditor();
        const long start = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1) + long(column);
        editor->SendScintilla(QsciScintilla::SCI_SETSEL, start, start + long(length));
        editor->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
        editor->setFocus();
    };
    host.chooseFolder = [&window](const QString &start) {
        return window.platform()->chooseFolder(&window, QStringLiteral("选择要查找的文件夹"), start);
    };
    panel.setHost(host);
}

} // namespace app
