#pragma once
// File names as the system has them: bytes, which need not be valid UTF-8 (a page named in
// GB18030 by an older system, "首页.htm" as ca d7 d2 b3 2e 68 74 6d). The program carries a name
// as a QString from the command line, a drop or a dialog down to the system call, and these
// functions turn bytes into that QString and back without losing one: valid UTF-8 is decoded,
// every other byte b is held as the character StrayBase + b (the stray-byte characters of
// CodePage.h, U+10FE80..U+10FEFF). A valid UTF-8 sequence for one of those characters is itself
// held as stray bytes, so that every byte string comes back as it was. Qt's own QFile::encodeName
// and decodeName lose such names; paths that reach open(), rename() or stat() go through these.
#include <QByteArray>
#include <QString>

class QUrl;

namespace encoding {

QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameToBytes(const QString &name);

// A name for messages: a part of the path (between slashes) that is not valid UTF-8 is read as
// GB18030, the legacy encoding of the pages this program edits.
QString displayFileName(const QString &name);

// The process's current directory, its bytes kept.
QString currentDirectory();
// name made absolute against the current directory and cleaned ("a/../b" is "b").
QString absoluteFileName(const QString &name);
// The name of a local file address (file:///…), the bytes of its percent-encoded path kept;
// empty for any other address.
QString fileNameFromUrl(const QUrl &url);

} // namespace encoding
