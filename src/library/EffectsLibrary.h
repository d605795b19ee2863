#pragma once
// The effects library: nine category folders under "dat" beside the program,
// one page effect per file. At start-up each EffectList is filled with the
// file names of its folder; a double-click inserts the file's bytes afresh.
// The library is only ever read.
#include <QByteArray>
#include <QList>
#include <QString>

class QListWidget;
class QListWidgetItem;

namespace library {

// One page of EffectCategoryTabs and the folder (under the effects root) that
// its EffectList reads from.
struct EffectCategory {
    QString page;   // page caption, e.g. "连接类"
    QString folder; // folder name, e.g. "链接类特效"
    int fillOrder;  // when start-up fills its list: 0 first (文字类特效), 8 last
};

// The nine categories in page order (窗口类 ... 专家类).
const QList<EffectCategory> &effectCategories();

// "dat" in the directory of the running executable, symbolic links resolved.
QString effectsRoot();

// Longest prefix of name whose GB18030 form is at most maxBytes long, cut
// between characters (never through a multi-byte character).
QString cutToGbBytes(const QString &name, int maxBytes);

// Fills the nine EffectList boxes, given in page order, from root, in fill
// order: each list gets the files of its own folder (no sub-folders) in the
// order the directory reports them, each shown under its name cut to 100
// bytes of GB18030. A missing root or folder leaves that list empty. Only
// names are read, never content. Each item keeps the full file name in
// Qt::UserRole.
void fillEffectLists(const QString &root, const QList<QListWidget *> &listsInPageOrder);

// What a double-click on item of the category's list inserts: the file's
// bytes, read afresh, followed by "\r\n". A file that no longer opens or a
// null item give just "\r\n". Nothing is run, changed or cached.
QByteArray effectInsertion(const QString &root, const EffectCategory &category, const QListWidgetItem *item);

} // namespace library
