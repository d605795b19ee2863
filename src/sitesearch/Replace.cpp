/*
 * Replaces a query's matches in files already searched, and puts the old bytes back on request.
 * Text held by a tab is only turned into edits for the caller to make, while a file on disk is
 * reread, compared with its stamp and digest, replaced in memory and written. The written list of
 * one call is the input of the undo, which makes the same comparison before it writes.
 */
#include "sitesearch/SiteSearch.h"

#include "sitesearch/FileSearch.h"

#include "document/DocumentFile.h"
#include "encoding/FileNames.h"

namespace sitesearch {

namespace {

QString changedSinceSearch()
{
    return QStringLiteral("文件在查找之后被改动过，没有替换");
}

} // namespace

ReplaceOutcome replaceInFiles(const Query &query, const QList<FileHits> &files, const OpenTexts &openTexts,
                              const std::atomic<bool> &cancel)
{
    ReplaceOutcome out;
    const FileSearcher searcher(query);
    if (!searcher.problem().isEmpty())
        return out;
    text::SearchControl control;
    control.alsoCancel = &cancel;
    for (const FileHits &file : files) {
        // Files finished before the stop stay changed, and their entries in out.written still
        // allow an undo.
        if (cancel.load())
            break;
        if (file.open) {
            const std::optional<OpenText> open = openTexts ? openTexts(file.path) : std::nullopt;
            // The edits are offsets into one exact text, so another change count, or no text
            // handed over, rules them out.
            if (!open || open->changeCount != file.changeCount) {
                out.leftAlone.append({file.path, QStringLiteral("标签页中的文档在查找之后改动过，没有替换")});
                continue;
            }
            TabChange change{file.path, open->changeCount, searcher.tabEdits(*open, control)};
            if (change.edits.empty())
                continue;
            ++out.files;
            out.replaced += qsizetype(change.edits.size());
            out.tabs.append(std::move(change));
            continue;
        }
        const platform::FileRead read = document::readDocumentFile(file.path);
        if (!read.result) {
            out.leftAlone.append({file.path, read.result.reason()});
            continue;
        }
        // An equal stamp alone does not settle it: the digest of the bytes just read must match
        // too, and is computed only then.
        if (read.stamp != file.stamp || digestOf(read.bytes) != file.digest) {
            out.leftAlone.append({file.path, changedSinceSearch()});
            continue;
        }
        qsizetype count = 0;
        const QByteArray after = searcher.replaced(read.bytes, control, count);
        // The count decides, not an empty result: deleting a match that fills the whole file gives
        // empty bytes with count 1, which must be written.
        if (count == 0)
            continue;
        if (after.size() > document::MaxDocumentBytes) {
            out.leftAlone.append(
                {file.path,
                 QStringLiteral("替换后的文件将超过 %1 MB 的上限，没有替换").arg(document::MaxDocumentBytes >> 20)});
            continue;
        }
        if (const platform::FileResult written = document::writeDocumentFile(file.path, after); !written) {
            out.leftAlone.append({file.path, written.reason()});
            continue;
        }
        ++out.files;
        out.replaced += count;
        // The old bytes are kept whole in memory. The stamp is read after the write, since
        // undoReplace compares it with the file it finds.
        out.written.append(
            {file.path, read.bytes, platform::FileStamp::at(encoding::fileNameToBytes(file.path)), digestOf(after)});
    }
    return out;
}

UndoOutcome undoReplace(const QList<Written> &written)
{
    UndoOutcome out;
    for (const Written &w : written) {
        const platform::FileRead now = document::readDocumentFile(w.path);
        if (!now.result || now.stamp != w.stamp || digestOf(now.bytes) != w.digest) {
            out.leftAlone.append({w.path, QStringLiteral("文件在替换之后又被改动过，没有恢复")});
            continue;
        }
        if (const platform::FileResult put = document::writeDocumentFile(w.path, w.before); !put) {
            out.leftAlone.append({w.path, put.reason()});
            continue;
        }
        ++out.restored;
    }
    return out;
}

} // namespace sitesearch
