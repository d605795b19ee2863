/*
 * Moves the caret to a line by its number, and asks for that number in a small dialog whose
 * accept() makes the move.
 */
#include "editor/GoToLineDialog.h"

#include "editor/SourceEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace editor {

void goToLine(SourceEditor *editor, int line)
{
    const int lines = editor->lineCount();
    const long index = qBound(1, line, lines) - 1;
    editor->showPosition(editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, index));
    editor->setFocus();
}

GoToLineDialog::GoToLineDialog(SourceEditor *editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(QStringLiteral("转到行"));
    m_line = new QSpinBox(this);
    m_line->setObjectName(QStringLiteral("LineNumberBox"));
    // The range is taken once, when the dialog is built; goToLine() clamps again with the line
    // count at the time of the move.
    m_line->setRange(1, editor->lineCount());
    m_line->setValue(editor->caretLine());
    auto *label = new QLabel(QStringLiteral("行号（1 - %1）(&L)：").arg(editor->lineCount()), this);
    label->setObjectName(QStringLiteral("LineNumberLabel"));
    label->setBuddy(m_line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("GoToLineButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_line);
    layout->addWidget(buttons);
    // Typing replaces the number offered.
    m_line->selectAll();
}

void GoToLineDialog::accept()
{
    // Moves before closing, while the spin box still holds the choice.
    goToLine(m_editor, m_line->value());
    QDialog::accept();
}

} // namespace editor
