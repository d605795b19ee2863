#pragma once
// The snippet catalogue: every command whose only effect is to insert constant
// text. One row per command, named by its label (menu path or toolbar button);
// its pieces are inserted in order, one InsertAtCaret per piece.
#include <QList>
#include <QString>
#include <QStringList>

namespace snippets {

struct Snippet {
    // "插入 > 表格 > TR", "java特效 > 分时问候", "toolbar 文本 / 粗体", "toolbar 特殊字符 / ™"
    QString label;
    // One InsertAtCaret text each; a piece that completes a line ends with "\r\n".
    QStringList pieces;
};

// The maker's home page, written into the 设为首页 and 加入收藏夹 texts.
extern const QString HomePageAddress;

// All fixed-text commands: the one-line texts first (toolbar 文本, 常用, 表单, 特殊字符,
// then the 插入, SQL and java特效 menus), then the multi-line blocks. The table
// skeleton appears twice, once for 插入 > 表格 > 表格 and once for toolbar 常用 / 表格.
const QList<Snippet> &catalogue();

// The row with this label, or nullptr when no command has it.
const Snippet *findSnippet(const QString &label);

} // namespace snippets
