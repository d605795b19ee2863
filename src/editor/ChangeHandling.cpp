/*
 * Keeps the status panels, a process-wide modified flag and the preview in step with the editor
 * through two signals. A text change rewrites the length and line count, then the caret values,
 * sets the flag and last calls the refresh hook. A mere caret move touches just panels 3 and 5.
 */
#include "editor/ChangeHandling.h"

#include "editor/SourceEditor.h"

#include <QLabel>

namespace editor {

int DocumentModified = 0;

QString formatKilobytes(qint64 bytes)
{
    // Hundredths of a kilobyte, rounded half up, in exact integer arithmetic.
    const qint64 hundredths = (bytes * 100 + 512) / 1024;
    const qint64 whole = hundredths / 100;
    const qint64 frac = hundredths % 100;
    QString text = QString::number(whole);
    // Two digits need zero padding: 1100 bytes give 107 hundredths, so frac is 7 and the text is
    // 1.07k, not 1.7k.
    if (frac % 10 != 0)
        text += QStringLiteral(".%1").arg(frac, 2, 10, QLatin1Char('0'));
    else if (frac != 0)
        text += QStringLiteral(".%1").arg(frac / 10);
    return text + QLatin1Char('k');
}

ChangeHandler::ChangeHandler(SourceEditor *editor, QList<QLabel *> panels, QObject *parent)
    : QObject(parent), m_editor(editor), m_panels(std::move(panels))
{
    connect(editor, &SourceEditor::documentChanged, this, &ChangeHandler::EditorTextChanged);
    connect(editor, &SourceEditor::caretMoved, this, &ChangeHandler::updateCaretPanels);
}

void ChangeHandler::EditorTextChanged()
{
    m_panels[7]->setText(formatKilobytes(m_editor->documentLength()));
    m_panels[1]->setText(QString::number(m_editor->lineCount()));
    updateCaretPanels();
    DocumentModified = 1;
    if (m_refreshPreview)
        m_refreshPreview();
}

void ChangeHandler::updateCaretPanels()
{
    m_panels[3]->setText(QString::number(m_editor->caretLine()));
    m_panels[5]->setText(QString::number(m_editor->caretColumn()));
}

} // namespace editor
