#pragma once
// The entries of a site's folders as the tree shows them: what each one is, the order they are
// shown in, and a folder's listing read from the disk. Names are the system's bytes, carried as
// encoding/FileNames.h carries them, so a GB18030-named page reaches open() as it was listed.
#include <QCollator>
#include <QString>

#include <optional>
#include <vector>

namespace site {

// A web file is a page, style sheet or script, opened in the editor; a picture shows its size in
// its tooltip; anything else is listed but drawn dimmed.
enum class Kind { Folder, WebFile, Picture, Other };

struct Entry {
    QString name;    // the entry's name (bytes kept)
    QString display; // as shown: a name that is not UTF-8 read as GB18030
    Kind kind = Kind::Other;
};

// The entry called name (the system's bytes, no slash) in folder, as it is on the disk.
Entry makeEntry(const QString &name, bool folder);
Kind kindOfFile(const QString &name);

// Folders first, then by name as a Chinese reader sorts them (hanzi by pinyin before Latin letters,
// letters regardless of case, numbers by their value); names that read alike go by their bytes,
// so no two entries are equal.
class EntryOrder {
public:
    EntryOrder();
    bool operator()(const Entry &a, const Entry &b) const;
    bool same(const Entry &a, const Entry &b) const { return !(*this)(a, b) && !(*this)(b, a); }

private:
    QCollator m_collator;
};

// A folder's entries in EntryOrder, hidden ones (a name starting with a dot) left out, or the
// errno that kept it from being read. Runs on any thread.
struct Listing {
    std::vector<Entry> entries;
    int error = 0;
};
Listing listFolder(const QString &folder);

// The entry called name in folder now, none when it is gone or hidden.
std::optional<Entry> entryOnDisk(const QString &folder, const QString &name);

// What the tooltip says of a picture's file: "640 × 480 像素，12.5 KB"; the bytes alone when its
// pixels cannot be read.
QString pictureNote(const QString &path);
// A file's size in the units a person reads: "980 字节", "12.5 KB", "3.2 MB".
QString sizeText(qint64 bytes);

} // namespace site
