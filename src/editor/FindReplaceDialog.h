#pragma once
// 查找 / 替换: one non-modal dialog beside the editor. It searches the text as shown, reports in
// its own status line (never in a message box), and changes the document only through the editor.
#include "editor/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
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

    // 查找下一个 / 查找上一个 (also F3 / Shift+F3 with the dialog closed): true when found.
    bool findNext();
    bool findPrevious();
    bool replace();
    int replaceAll();

    // The status line's text.
    QString status() const;

private:
    void open(bool replacing);
    SearchOptions options() const;
    SearchRange range() const;
    bool ready(); // says why not in the status line
    bool find(bool backwards);
    void say(const QString &text);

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
    SearchRange m_scope; // the selection the dialog was opened with, when it spans lines
};

// 转到行: moves the caret to the start of line (1-based, clamped to the document's lines).
void goToLine(SourceEditor *editor, int line);

// The dialog that asks for the line: its spin box runs from 1 to the line count, shown in the label.
class GoToLineDialog : public QDialog {
    Q_OBJECT
public:
    GoToLineDialog(SourceEditor *editor, QWidget *parent);
    void accept() override;

private:
    SourceEditor *m_editor;
    QSpinBox *m_line;
};

} // namespace editor
