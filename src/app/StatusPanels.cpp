#include "app/StatusPanels.h"

#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QLabel>

namespace app {

namespace {
// A value panel shows its value; a screen reader hears its caption with it, and hears it change.
void setText(QLabel *panel, const char *caption, const QString &text)
{
    if (!panel || panel->text() == text)
        return;
    panel->setText(text);
    panel->setAccessibleName(QString::fromUtf8(caption) + QLatin1Char(' ') + text);
}
} // namespace

QString formatKilobytes(qint64 bytes)
{
    // Hundredths of a kilobyte, rounded half up, in exact integer arithmetic.
    const qint64 hundredths = (bytes * 100 + 512) / 1024;
    const qint64 whole = hundredths / 100;
    const qint64 frac = hundredths % 100;
    QString text = QString::number(whole);
    if (frac % 10 != 0)
        text += QStringLiteral(".%1").arg(frac, 2, 10, QLatin1Char('0'));
    else if (frac != 0)
        text += QStringLiteral(".%1").arg(frac / 10);
    return text + QLatin1Char('k');
}

void StatusPanels::showDocument(const SourceEditor &editor) const
{
    setText(length, "程序长度", formatKilobytes(editor.documentLength()));
    setText(lineCount, "程序行数", QString::number(editor.lineCount()));
    showCaret(editor);
    setText(encoding, "编码", codepage::encodingName(editor.encoding()));
}

void StatusPanels::showCaret(const SourceEditor &editor) const
{
    setText(caretLine, "光标行位", QString::number(editor.caretLine()));
    setText(caretColumn, "光标列位", QString::number(editor.caretColumn()));
}

} // namespace app
