#pragma once
// 查找 / 替换: one non-modal dialog beside the editor. It searches the text as shown, reports in
// its own result line (never in a message box; a screen reader hears each new result), and
// changes the document only through the editor. A search that runs long shows its progress and
// a 取消 button; the window answers meanwhile.
#include "editor/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class SourceEditor;

namespace editor {

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(SourceEditor *editor, QWidget *parent);

    // Shows the dialog for finding or for replacing: the find box takes a one-line selection,
    // a selection over several lines becomes the scope.
    void showFind();
    void showReplace();

    // 查找下一个 / 查找上一个 (also F3 / Shift+F3 with the dialog closed), 替换 (the selection if
    // it is a match, then the next one), 全部替换: each starts a search whose end the result line
    // tells, followed by searched(). False when none started: the options are not valid (the
    // result line says why) or a search is under way.
    bool findNext();
    bool findPrevious();
    bool replace();
    bool replaceAll();
    // 取消: stops the search under way; the document stays as it was.
    void cancelSearch();
    bool searching() const { return m_search.running(); }

    // The result line's text.
    QString status() const;

    void reject() override; // closing stops a search under way

signals:
    void searched();

private:
    void open(bool replacing);
    SearchOptions options() const;
    SearchRange range() const;
    bool run(SearchKind kind);
    void searchFinished(const SearchOutcome &outcome);
    void showProgress();
    void say(const QString &text);
    void followEdit(int modificationType, long position, long length);
    void changeMade();

    SourceEditor *m_editor;
    TextSearch m_search;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regex;
    QCheckBox *m_wrap;
    QCheckBox *m_selectionOnly;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QList<QPushButton *> m_actions;
    QTimer *m_slow; // a search still running after it shows its progress
    QTimer *m_progressTick;
    // The selection the dialog was opened with, when it spans lines; it follows the edits made
    // since, and is dropped when its text is deleted.
    SearchRange m_scope;
    bool m_scoped = false;
    long m_replacedAt = -1; // where the change under way deleted text of the scope
};

} // namespace editor
