#pragma once
// 转到行: the dialog that asks for a line, and the move itself.
#include <QDialog>

class QSpinBox;
class SourceEditor;

namespace editor {

// Moves the caret to the start of line (1-based, clamped to the document's lines).
void goToLine(SourceEditor *editor, int line);

// Its spin box runs from 1 to the line count, shown in the label.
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
