#include "app/StatusPanels.h"

#include "encoding/CodePage.h"
#include "encoding/Format.h"
#include "text/TextDocument.h"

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

void StatusPanels::showDocument(const text::TextDocument &document) const
{
    setText(length, "程序长度", formatKilobytes(document.length()));
    setText(lineCount, "程序行数", QString::number(document.lineCount()));
    showCaret(document);
    // The encoding, short (the bar is narrow): "?" when the program chose it over another reading,
    // "!" when the page declares another; the tooltip says which and what to do.
    const codepage::Format &format = document.format();
    const QString name = codepage::encodingName(format.encoding);
    QString text = name + (format.bom ? QStringLiteral(" BOM") : QString());
    QString tip = QStringLiteral("文档的编码：") + text;
    if (format.chosenOverUtf8) {
        text += QLatin1Char('?');
        tip += QLatin1Char('\n') + chosenNote();
    }
    if (format.declarationDisagrees()) {
        text += QLatin1Char('!');
        tip += QLatin1Char('\n') + disagreementNote(format);
    }
    setText(encoding, "编码", text);
    if (encoding)
        encoding->setToolTip(tip);
}

QString StatusPanels::chosenNote()
{
    return QStringLiteral("这些字节也是有效的 UTF-8，按 GB18030 读出的是常用汉字，所以按 GB18030 读取；"
                          "不对时请用“按 UTF-8 重新读取”。");
}

QString StatusPanels::disagreementNote(const codepage::Format &format)
{
    const QString name = codepage::encodingName(format.encoding);
    return QStringLiteral("网页声明的编码是 %1，而文档的字节是 %2：浏览器按声明显示，会出现乱码；"
                          "可用“转换为 %2”改写声明。")
        .arg(QString::fromLatin1(format.declared()->name), name);
}

void StatusPanels::showCaret(const text::TextDocument &document) const
{
    setText(caretLine, "光标行位", QString::number(document.caretLine()));
    setText(caretColumn, "光标列位", QString::number(document.caretColumn()));
}

} // namespace app
