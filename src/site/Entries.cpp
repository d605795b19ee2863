/*
 * Reads folders and single names from the disk and turns them into sorted, classified entries.
 * listFolder() and entryOnDisk() both build entries through makeEntry() and apply the same rules
 * for hidden names and links, so that a whole reading and a later look at one name agree.
 * EntryOrder sorts what they give. pictureNote() and sizeText() make text for people and take no
 * part in the listing.
 */
#include "site/Entries.h"

#include "encoding/FileNames.h"
#include "platform/FileResult.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {

namespace {

// By the file's extension, as a web server would serve it.
constexpr const char *WebExtensions[] = {"htm", "html", "shtml", "shtm", "xhtml", "asp", "aspx", "asa", "ascx",
                                         "inc", "css",  "js",    "php",  "jsp",   "xml", "xsl",  "txt", "json"};
constexpr const char *PictureExtensions[] = {"png", "jpg", "jpeg", "jpe", "gif", "bmp", "ico", "svg", "webp"};

// Taking the array by reference lets N be deduced, so a list can grow without a count to keep in
// step.
template <std::size_t N> bool among(const QString &extension, const char *const (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char *e) { return extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; });
}

// Enough of a picture's file for its header, wherever the format keeps its size.
constexpr qint64 PictureReadLimit = qint64(4) << 20;

} // namespace

Kind kindOfFile(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot gives -1 and a name whose only dot leads it gives 0; neither has an extension.
    // Otherwise the last dot decides: "a.tar.gz" is judged by "gz".
    if (dot <= 0)
        return Kind::Other;
    const QString extension = name.mid(dot + 1);
    if (among(extension, WebExtensions))
        return Kind::WebFile;
    return among(extension, PictureExtensions) ? Kind::Picture : Kind::Other;
}

Entry makeEntry(const QString &name, bool folder)
{
    return Entry{name, encoding::displayFileName(name), folder ? Kind::Folder : kindOfFile(name)};
}

// The order of a Chinese reader, whatever the machine's locale: hanzi by their pinyin, ahead of
// Latin letters, as Chinese sorting has them.
EntryOrder::EntryOrder() : m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    // Digits compare as numbers: "page2" comes before "page10".
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

bool EntryOrder::operator()(const Entry &a, const Entry &b) const
{
    const bool folderA = a.kind == Kind::Folder, folderB = b.kind == Kind::Folder;
    if (folderA != folderB)
        return folderA;
    if (const int c = m_collator.compare(a.display, b.display))
        return c < 0;
    // Reached when the collator finds no difference, as with "A.htm" and "a.htm". Without this
    // step two separate files would count as one entry when a listing is compared with the rows.
    return a.name < b.name;
}

Listing listFolder(const QString &folder)
{
    Listing listing;
    DIR *dir = ::opendir(encoding::fileNameToBytes(folder).constData());
    if (!dir) {
        // Taken at once, before another call can overwrite errno.
        listing.error = errno;
        return listing;
    }
    const int fd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        // This also drops "." and "..".
        if (e->d_name[0] == '.')
            continue;
        bool isFolder = e->d_type == DT_DIR;
        // A link is shown as what it leads to; a file system that does not say the type is asked.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            // With no flags fstatat() follows links. A link that leads nowhere makes it fail, so
            // the entry is listed as a file, judged by its name.
            isFolder = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        listing.entries.push_back(makeEntry(encoding::fileNameFromBytes(QByteArray(e->d_name)), isFolder));
    }
    ::closedir(dir);
    std::sort(listing.entries.begin(), listing.entries.end(), EntryOrder());
    return listing;
}

std::optional<Entry> entryOnDisk(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QByteArray path = encoding::fileNameToBytes(folder + QLatin1Char('/') + name);
    struct stat st;
    // stat() follows links, so a link to a folder is a folder here, as in listFolder().
    if (::stat(path.constData(), &st) == 0)
        return makeEntry(name, S_ISDIR(st.st_mode));
    if (::lstat(path.constData(), &st) == 0) // a link that leads nowhere
        return makeEntry(name, false);
    return std::nullopt;
}

QString sizeText(qint64 bytes)
{
    // The C locale keeps the decimal point a dot on every machine: 12800 bytes give "12.5 KB".
    const QLocale c = QLocale::c();
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < (qint64(1) << 20))
        return c.toString(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    if (bytes < (qint64(1) << 30))
        return c.toString(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB");
    return c.toString(double(bytes) / (1 << 30), 'f', 1) + QStringLiteral(" GB");
}

QString pictureNote(const QString &path)
{
    const QByteArray name = encoding::fileNameToBytes(path);
    // O_NONBLOCK keeps the open from waiting when the name belongs to a pipe with no writer. The
    // type is then checked on the open descriptor, so it is that of the very file being read.
    platform::Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return platform::systemReason(errno);
    if (!S_ISREG(st.st_mode))
        return platform::notRegularFile(st.st_mode);
    // Left uninitialised because only the bytes actually read survive the truncate() below.
    QByteArray head(qsizetype(std::min<qint64>(st.st_size, PictureReadLimit)), Qt::Uninitialized);
    qsizetype got = 0;
    // read() may deliver less than was asked, so it is repeated until the buffer is full, the file
    // ends or an error comes. An error just ends the reading, and what came before it is still
    // tried.
    while (got < head.size()) {
        const ssize_t n = ::read(fd.get(), head.data() + got, size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    head.truncate(got);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks the format's reader for the size without decoding the picture. An invalid size leaves
    // the note with the bytes alone.
    const QSize pixels = reader.size();
    const QString bytes = sizeText(st.st_size);
    if (!pixels.isValid())
        return bytes;
    return QStringLiteral("%1 × %2 像素，%3").arg(pixels.width()).arg(pixels.height()).arg(bytes);
}

} // namespace site
