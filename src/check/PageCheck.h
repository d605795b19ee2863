#pragma once
// 检查网页: HTML Tidy's report on the page, and nothing else. Tidy gets a copy of the text as
// UTF-8 with the <% %> blocks blanked out (spaces or letters, line breaks kept, so every line and column
// stays where it was) and the stray bytes as U+FFFD; it writes no output, and its places are
// turned back into the editor's lines, columns and positions. The page itself is never touched.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace markup {
class Markup;
}

namespace check {

// Obsolete is markup HTML no longer has (<center>, <font>, bgcolor, align, a table's width), as
// the vocabulary marks it: legacy pages hold hundreds, so it is a kind of its own.
enum class Level { Warning, Access, Error, Obsolete };

struct Problem {
    int line = 1;      // 1-based, as the editor numbers lines
    int column = 1;    // 1-based, in characters, as the editor counts them
    long position = 0; // the editor position (byte offset in the editor's form)
    Level level = Level::Warning;
    QString message; // Tidy's, in Chinese where Tidy has the text, else in English; ours in Chinese
};

// The problems Tidy finds in the page (the editor's form), and what Tidy passes over: the
// attributes HTML does not know on the elements it knows, and obsolete elements and attributes;
// sorted by line, then column. The second form reads the page's walk it is given.
QList<Problem> checkPage(QByteArrayView editorForm);
QList<Problem> checkPage(QByteArrayView editorForm, const markup::Markup &markup);

// What Tidy is given for the page: UTF-8, <% %> blocks as spaces byte for byte (as 'x' inside an
// attribute's value; their line breaks kept), stray-byte characters as U+FFFD.
QByteArray tidyInput(QByteArrayView editorForm);

// The level's caption: "错误", "警告", "无障碍", "已废弃".
QString levelName(Level level);

} // namespace check
