/*
 * Composes a script block, a line of weekday and date text, and a style sheet link. Constant
 * tables feed the language combo, the weekday combo and the date list, and the insertions are made
 * from what is picked there. For scripts the table serves twice: its names fill the combo, and the
 * picked name is then looked up in it again to find the opening line.
 */
#include "dialogs/ScriptDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace dialogs {

namespace {

// One supported language; a new row in the table below reaches both the combo and the lookup.
struct ScriptLanguage {
    // Shown in the combo and used as the search key, so it has to match the picked text exactly.
    const char *name;
    // The complete start tag without a line end, which insertions() adds.
    const char *openingLine;
};

// In the order of the language combo.
const ScriptLanguage kScriptLanguages[] = {
    {"JavaScript", R"(<script language="JavaScript" type="text/JavaScript">)"},
    {"JavaScript1.1", R"(<script language="JavaScript1.1" type="text/JavaScript1.1">)"},
    {"JavaScript1.2", R"(<script language="JavaScript1.2" type="text/JavaScript1.2">)"},
    {"VBScript", R"(<script language="VBScript" type="text/VBScript">)"},
};

const char *const kWeekdaySamples[] = {"星期二", "星期二,", "sunday", "sunday,", "", ""};

// One and the same day in nine spellings, the last with the day first. They are fixed texts, not
// formats applied to the current date.
const char *const kDateSamples[] = {
    "2005-05-31", "05/31/05",   "5/31/05",        "05.31.05", "05.31.2005",
    "05-31-2005", "2005/05/31", "2005年05月31日", "31/05/05",
};

const QString kCrLf = QStringLiteral("\r\n");

// The opening line for a language name, compared exactly (letter case included); empty for a
// name that is not one of the known languages.
QString scriptOpeningLine(const QString &language)
{
    for (const ScriptLanguage &known : kScriptLanguages) {
        if (language == QString::fromLatin1(known.name))
            return QString::fromLatin1(known.openingLine);
    }
    // The empty result is the signal on which insertions() gives up.
    return QString();
}

} // namespace

ScriptDialog::ScriptDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("ScriptDialog"), QStringLiteral("脚本设置"), {380, 316}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 248});
    QStringList languages;
    for (const ScriptLanguage &known : kScriptLanguages)
        languages << QString::fromLatin1(known.name);
    m_language = addCombo(group, QStringLiteral("ScriptLanguageCombo"), {60, 22, 160, 25}, languages);
    m_language->setCurrentIndex(0);
    addLabel(group, QStringLiteral("语言："), {14, 19, 46, 31}, m_language);

    m_content = new QPlainTextEdit(group);
    m_content->setObjectName(QStringLiteral("ScriptContentBox"));
    // Long script lines scroll instead of wrapping, so a line on screen is a line of the script.
    m_content->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content->setGeometry(60, 60, 280, 172);
    addLabel(group, QStringLiteral("内容："), {14, 51, 46, 20}, m_content);

    // Just the language is an attribute of the tag; the content box has no binding.
    bindAttribute("language", m_language);

    addOkCancel(QStringLiteral("Script"), {217, 256, 50, 25}, {304, 256, 50, 25});
}

QStringList ScriptDialog::insertions() const
{
    const QString openingLine = scriptOpeningLine(m_language->currentText());
    // Stops before anything is composed, so no content and no "</script>" can land in the document
    // without a start tag.
    if (openingLine.isEmpty())
        return {};
    // The editor box holds its lines with bare LF; the document's line ends are CR LF.
    QString content = m_content->toPlainText();
    // Without this the document would mix two kinds of line end. "a", LF, "b" becomes "a", CR LF,
    // "b", and the join below adds one more CR LF, so "</script>" starts a line of its own. An
    // empty box therefore leaves one empty line in the block.
    content.replace(QLatin1Char('\n'), kCrLf);
    return {openingLine + kCrLf, JoinText({content, kCrLf}), QStringLiteral("</script>")};
}

// ---------------------------------------------------------------------------------------------

DateStampDialog::DateStampDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("DateStampDialog"), QStringLiteral("日期"), {297, 244}, parent)
{
    QGroupBox *group = addGroup({10, 0, 272, 178});
    QStringList weekdays;
    // The samples contain Chinese characters, several bytes each in UTF-8; fromLatin1, enough for
    // the language names, would turn every byte into a character.
    for (const char *sample : kWeekdaySamples)
        weekdays << QString::fromUtf8(sample);
    m_weekday = addCombo(group, QStringLiteral("WeekdayCombo"), {76, 20, 182, 20}, weekdays);
    m_weekday->setCurrentIndex(0);
    addLabel(group, QStringLiteral("星期格式："), {14, 20, 62, 20}, m_weekday);

    QStringList dates;
    for (const char *sample : kDateSamples)
        dates << QString::fromUtf8(sample);
    m_dates = addList(group, QStringLiteral("DateFormatList"), {76, 50, 184, 115}, dates);
    addLabel(group, QStringLiteral("日期格式："), {14, 50, 62, 20}, m_dates);

    // No box is bound to an attribute, because the result is plain text and not a tag.
    addOkCancel(QStringLiteral("DateStamp"), {150, 184, 50, 25}, {224, 184, 50, 25});
}

QStringList DateStampDialog::insertions() const
{
    const QList<QListWidgetItem *> selected = m_dates->selectedItems();
    // Nothing is preselected in the list here, so an empty selection has to be handled: first()
    // must not be called on an empty list. The text is then the weekday and the blank alone; with
    // a selection it reads like "sunday 5/31/05".
    const QString date = selected.isEmpty() ? QString() : selected.first()->text();
    return {JoinText({m_weekday->currentText(), QStringLiteral(" "), date})};
}

// ---------------------------------------------------------------------------------------------

StyleSheetDialog::StyleSheetDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("StyleSheetDialog"), QStringLiteral("样式表"), {380, 120}, parent)
{
    QGroupBox *group = addGroup({11, 0, 352, 56});
    m_path = addLineEdit(group, QStringLiteral("StyleSheetPathBox"), {60, 21, 251, 20});
    addLabel(group, QStringLiteral("css:"), {20, 19, 40, 24}, m_path);
    // The chooser gets its own filter as label and pattern pairs, style sheets first and then all
    // files.
    addBrowseButton(group, QStringLiteral("StyleSheetBrowseButton"), {318, 15, 24, 24}, m_path,
                    QStringLiteral("css文件|*.css|所有文件|*.*"));

    bindAttribute("href", m_path);

    addOkCancel(QStringLiteral("StyleSheet"), {220, 62, 50, 24}, {300, 62, 50, 24});
}

QStringList StyleSheetDialog::insertions() const
{
    return {JoinText({QStringLiteral("<link rel=\"stylesheet\" href=\""), m_path->text(),
                      QStringLiteral("\" type=\"text/css\" />")})};
}

// Editing: the language; the script's content is the element's, not edited here.
void ScriptDialog::fill(const markup::AttributeValues &values)
{
    InsertDialog::fill(values);
    // Follows the base class's fill, which handles the bound language. Text typed here would not
    // reach the edited tag, so the box is switched off.
    m_content->setEnabled(false);
}

} // namespace dialogs
