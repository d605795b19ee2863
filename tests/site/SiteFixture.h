#pragma once
// What the site tests share: a scratch site folder written as bytes (names need not be UTF-8),
// and the tree's rows as shown.
#include "encoding/FileNames.h"
#include "site/SiteModel.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// The first page of a GB18030 site: "首页.htm" in GB18030 bytes.
inline const QByteArray GbPageName = "\xca\xd7\xd2\xb3.htm";

inline bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

inline QByteArray readBytes(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

inline QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A site folder of the test's own; paths in and out are the system's bytes. It is removed by
// them too (Qt's own removal cannot name a file that is not named in UTF-8).
class SiteFolder {
public:
    SiteFolder() { m_dir.setAutoRemove(false); }
    ~SiteFolder()
    {
        ::nftw(
            bytes().constData(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    SiteFolder(const SiteFolder &) = delete;
    SiteFolder &operator=(const SiteFolder &) = delete;
    bool isValid() const { return m_dir.isValid(); }
    QByteArray bytes(const QByteArray &relative = {}) const
    {
        const QByteArray root = QFile::encodeName(m_dir.path());
        return relative.isEmpty() ? root : root + '/' + relative;
    }
    QString path(const QByteArray &relative = {}) const { return encoding::fileNameFromBytes(bytes(relative)); }
    bool file(const QByteArray &relative, const QByteArray &content = "<html></html>\r\n") const
    {
        return writeBytes(bytes(relative), content);
    }
    bool folder(const QByteArray &relative) const { return ::mkdir(bytes(relative).constData(), 0755) == 0; }

private:
    QTemporaryDir m_dir;
};

// The names shown under index, in row order.
inline QStringList shownRows(const site::SiteModel &model, const QModelIndex &index = {})
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(index); ++row)
        rows << model.index(row, 0, index).data().toString();
    return rows;
}
