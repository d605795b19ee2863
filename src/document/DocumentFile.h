#pragma once
// Reading and writing a document's file. Both refuse anything that is not a regular file (a pipe
// would block forever, a device would never end), and both answer with the system's own reason
// (platform/FileResult.h). Names are bytes at the system call (encoding/FileNames.h).
#include "platform/FileResult.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace document {

using platform::Durability;
using platform::FileRead;
using platform::FileResult;

// The largest file that is opened.
constexpr qint64 MaxDocumentBytes = qint64(256) << 20;

// progress(done, total) is called between the pieces of a read and returns false to give up
// (the result is then cancelled).
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Reads a regular file of at most MaxDocumentBytes in pieces.
FileRead readDocumentFile(const QString &path, const Progress &progress = {});
// The same for a file already opened (and checked) by the caller: read from its start.
FileRead readOpenFile(int fd, const Progress &progress = {});

// Writes bytes to path.
// - A new file, or an existing one with a single name in a folder that takes new files, is
//   written beside the target and renamed over it: the old file stays whole until the new one
//   is complete. Owner, group and mode of an existing file are carried over.
// - An existing file with several names (hard links), or one in a folder that takes no new files
//   (or whose owner cannot be kept), is rewritten in place, its room reserved first so that a
//   full disk is found before a byte changes.
// - Hidden files that an earlier save of the same target left behind when it was killed before
//   its rename (platform::removeLeftoverReplacements) are removed first.
// - A symbolic link is followed; what is not a regular file (a pipe, a device, a socket, a
//   folder) is refused and left as it is.
FileResult writeDocumentFile(const QString &path, const QByteArray &bytes, Durability durability = Durability::OnDisk);

} // namespace document
