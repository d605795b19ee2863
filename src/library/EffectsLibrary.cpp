/*
 * Fills one list of file names per effect category and later turns a chosen entry into the bytes
 * to insert. The category table drives the filling: fillEffectLists takes folder and list position
 * from it and stores the full file name in each item. effectInsertion rebuilds the path from root,
 * category folder and that stored name, so it needs the same root and the category of the item's
 * list.
 */
#include "library/EffectsLibrary.h"

#include "encoding/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace library {

namespace {

// Longest entry text an EffectList shows, in GB18030 bytes.
constexpr int kMaxEntryBytes = 100;

} // namespace

const QList<EffectCategory> &effectCategories()
{
    // The position in this table is the page index, and the fillOrder numbers must stay a
    // permutation of 0 to 8, since fillEffectLists uses them as indexes into a list of this size.
    static const QList<EffectCategory> categories = {
        {QStringLiteral("窗口类"), QStringLiteral("窗口类特效"), 1},
        {QStringLiteral("连接类"), QStringLiteral("链接类特效"), 2},
        {QStringLiteral("鼠标类"), QStringLiteral("鼠标类特效"), 4},
        {QStringLiteral("时间类"), QStringLiteral("时间类特效"), 3},
        {QStringLiteral("图片类"), QStringLiteral("图片类特效"), 5},
        {QStringLiteral("网页类"), QStringLiteral("网页类特效"), 6},
        {QStringLiteral("文字类"), QStringLiteral("文字类特效"), 0},
        {QStringLiteral("游戏类"), QStringLiteral("游戏类特效"), 7},
        {QStringLiteral("专家类"), QStringLiteral("专家类特效"), 8},
    };
    return categories;
}

QString effectsRoot()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // canonicalPath is empty when the path cannot be resolved; the unresolved absolute directory
    // then stands in.
    const QString dir = exe.canonicalPath();
    return QDir(dir.isEmpty() ? exe.absolutePath() : dir).filePath(QStringLiteral("dat"));
}

QString cutToGbBytes(const QString &name, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        // One code point: a surrogate pair stays together.
        qsizetype next = end + 1;
        if (name.at(end).isHighSurrogate() && next < name.size() && name.at(next).isLowSurrogate())
            ++next;
        // Each character is encoded alone and counted whole: with maxBytes 3, "a中b" takes 1 + 2
        // bytes and stops before b.
        const qsizetype size = codepage::toGb(name.sliced(end, next - end)).size();
        if (bytes + size > maxBytes)
            break;
        bytes += int(size);
        end = next;
    }
    return name.left(end);
}

void fillEffectLists(const QString &root, const QList<QListWidget *> &listsInPageOrder)
{
    const QList<EffectCategory> &categories = effectCategories();
    // Inverts the table, from turn to page: 文字类 is page 6 with turn 0, so fillOrder[0] becomes 6.
    QList<qsizetype> fillOrder(categories.size());
    for (qsizetype page = 0; page < categories.size(); ++page)
        fillOrder[categories[page].fillOrder] = page;
    for (const qsizetype page : fillOrder) {
        const EffectCategory &category = categories[page];
        QListWidget *list = listsInPageOrder.value(page, nullptr);
        if (!list)
            continue;

        // The folder's own files in directory order; a missing folder yields nothing.
        QDirIterator files(QDir(root).filePath(category.folder), QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            const QString fileName = files.nextFileInfo().fileName();
            auto *item = new QListWidgetItem(cutToGbBytes(fileName, kMaxEntryBytes));
            item->setData(Qt::UserRole, fileName);
            list->addItem(item);
        }
    }
}

QByteArray effectInsertion(const QString &root, const EffectCategory &category, const QListWidgetItem *item)
{
    const QByteArray lineEnd("\r\n");
    if (!item)
        return lineEnd;
    const QString &folder = category.folder;
    QString fileName = item->data(Qt::UserRole).toString();
    if (fileName.isEmpty())
        fileName = item->text();
    if (fileName.isEmpty())
        return lineEnd;

    // Only a regular file is read: a directory or a pipe put in its place
    // since the fill would give nothing or never end.
    const QFileInfo info(QDir(QDir(root).filePath(folder)).filePath(fileName));
    if (!info.isFile())
        return lineEnd;
    // Opened without the Text flag, so the line ends in the file are inserted unchanged.
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return lineEnd;
    return file.readAll() + lineEnd;
}

} // namespace library
