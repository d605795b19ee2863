#pragma once
// Reading and writing a document's file. Both refuse anything that is not a regular file (a pipe
// would block forever, a device would never end), and both report the system's own reason.
#include <QByteArray>
#include <QString>

#include <functional>

namespace document {

// The largest file that is opened.
constexpr qint64 MaxDocumentBytes = qint64(256) << 20;

struct ReadResult {
    QByteArray bytes;
    QString error; // empty when the whole file was read
    bool cancelled = false;
};

// Reads a regular file of at most MaxDocumentBytes in pieces; progress(done, total) is called
// between pieces and returns false to give up.
ReadResult readDocumentFile(const QString &path, const std::function<bool(qint64, qint64)> &progress = {});

// How far a write goes before it counts as done: to the disk (it survives the machine), or to the
// system's cache (it survives this program, at a fraction of the cost).
enum class Durability { OnDisk, Cached };

// Writes bytes to path; returns an empty string on success, otherwise why it failed.
// - A new file, or an existing one with a single name in a folder that takes new files, is
//   written beside the target and renamed over it: the old file stays whole until the new one
//   is complete. Owner, group and mode of an existing file are carried over.
// - An existing file with several names (hard links), or one in a folder that takes no new files
//   (or whose owner cannot be kept), is rewritten in place, its room reserved first so that a
//   full disk is found before a byte changes.
// - A symbolic link is followed; what is not a regular file (a pipe, a device, a socket, a
//   folder) is refused and left as it is.
QString writeDocumentFile(const QString &path, const QByteArray &bytes, Durability durability = Durability::OnDisk);

} // namespace document
