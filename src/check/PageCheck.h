#pragma once
// 检查网页: HTML Tidy's report on the page, and nothing else. Tidy gets a copy of the text as
// UTF-8 with the <% %> blocks blanked out (spaces or letters, line breaks kept, so every line and column
// stays where it was) and the stray bytes as U+FFFD; it writes no output, and its places are
// turned back into the editor's lines, columns and positions. The page itself is never touched.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace check {

enum class Level { Warning, Access, Error };

struct Problem {
    int line = 1;      // 1-based, as the editor numbers lines
    int column = 1;    // 1-based, in characters, as the editor counts them
    long position = 0; // the editor position (byte offset in the editor's form)
    Level level = Level::Warning;
    QString message; // Tidy's, in Chinese where Tidy has the text, else in English; ours in Chinese
};

// The problems Tidy finds in the page (the editor's form), and the attributes HTML does not know
// on the elements it knows, which Tidy passes over; sorted by line, then column.
QList<Problem> checkPage(QByteArrayView editorForm);

// What Tidy is given for the page: UTF-8, <% %> blocks as spaces byte for byte (as 'x' inside an
// attribute's value; their line breaks kept), stray-byte characters as U+FFFD.
QByteArray tidyInput(QByteArrayView editorForm);

// The level's caption: "错误", "警告", "无障碍".
QString levelName(Level level);

} // namespace check
