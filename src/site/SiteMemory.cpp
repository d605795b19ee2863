#include "site/SiteMemory.h"

#include "encoding/FileNames.h"

#include <fcntl.h>
#include <unistd.h>

namespace site {

namespace {

QByteArray memoryFile()
{
    // The variables' bytes as they are: a home folder need not be named in UTF-8.
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (!config.startsWith('/'))
        config = qgetenv("HOME") + "/.config";
    return config + "/quillora/site";
}

// A path is never longer than this; a longer file is not one this program wrote.
constexpr qsizetype Longest = 64 * 1024;

} // namespace

QString rememberedSite()
{
    platform::Fd fd(::open(memoryFile().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return {};
    QByteArray bytes(Longest + 1, Qt::Uninitialized);
    const ssize_t n = ::read(fd.get(), bytes.data(), size_t(bytes.size()));
    if (n <= 0 || n > Longest)
        return {};
    bytes.truncate(n);
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (!bytes.startsWith('/') || bytes.contains('\n') || bytes.contains('\0'))
        return {};
    return encoding::fileNameFromBytes(bytes);
}

platform::FileResult rememberSite(const QString &folder)
{
    const QByteArray file = memoryFile();
    if (const platform::FileResult made = platform::makeFolders(platform::parentFolder(file), 0700); !made)
        return made;
    platform::Replacement replacement(file);
    if (!replacement.created())
        return replacement.created();
    const QByteArray bytes = folder.isEmpty() ? QByteArray() : encoding::fileNameToBytes(folder) + '\n';
    if (platform::FileResult written = replacement.write({bytes}, platform::Durability::Cached); !written)
        return written;
    return replacement.closeAndRename(true, platform::Durability::Cached);
}

} // namespace site
