/*
 * Walks a folder tree and hands each thing found to a callback, on the caller's thread. walkSite
 * splits the type patterns and starts the recursion at the root; each folder is listed, sorted,
 * its files reported, and only then its subfolders entered. Device and inode pairs, shared by the
 * whole recursion, decide what was already met, so the path used to reach something does not
 * matter. folderProblem is the separate check that yields a reason to show, since walkSite just
 * returns when the root is no folder.
 */
#include "sitesearch/SiteWalk.h"

#include "document/DocumentFile.h"
#include "encoding/FileNames.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace sitesearch {

namespace {

using document::MaxDocumentBytes;

using Identity = std::pair<dev_t, ino_t>;

struct Walker {
    const Scope &scope;
    const std::atomic<bool> &cancel;
    const std::function<void(WalkEntry &&)> &take;
    std::vector<QByteArray> types;
    QSet<Identity> seenFiles;
    QSet<Identity> seenFolders;
    std::vector<Identity> ancestors;

    // With no patterns every name passes. Case is ignored and the whole name must match: *.HTM
    // takes index.htm but not index.html.
    bool ofTheTypes(const QByteArray &name) const
    {
        if (types.empty())
            return true;
        return std::any_of(types.begin(), types.end(), [&](const QByteArray &t) {
            return ::fnmatch(t.constData(), name.constData(), FNM_CASEFOLD) == 0;
        });
    }

    void problem(const QByteArray &path, const QString &reason)
    {
        take({WalkEntry::Kind::Problem, encoding::fileNameFromBytes(path), reason});
    }

    void folder(const QByteArray &path, const struct stat &self)
    {
        // Ancestors holds just the chain from the root to here, so every way out of this method
        // must pop it; seenFolders keeps growing for the whole walk.
        ancestors.push_back({self.st_dev, self.st_ino});
        seenFolders.insert(ancestors.back());
        // Names are read in full and the directory closed before any recursion, so a deep tree
        // does not hold one open handle per level.
        std::vector<QByteArray> names;
        if (DIR *dir = ::opendir(path.constData())) {
            while (const dirent *e = ::readdir(dir)) {
                const QByteArray name(e->d_name);
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        } else {
            problem(path, platform::systemReason(errno));
            ancestors.pop_back();
            return;
        }
        std::sort(names.begin(), names.end());
        // A file that is there under its own name is taken under it, not under a link's.
        std::stable_partition(names.begin(), names.end(), [&](const QByteArray &name) {
            struct stat st {};
            const QByteArray full = path + '/' + name;
            return ::lstat(full.constData(), &st) != 0 || !S_ISLNK(st.st_mode);
        });
        std::vector<std::pair<QByteArray, struct stat>> folders;
        for (const QByteArray &name : names) {
            if (cancel.load(std::memory_order_relaxed))
                break;
            const QByteArray full = path.endsWith('/') ? path + name : path + '/' + name;
            struct stat st {};
            if (::stat(full.constData(), &st) != 0) { // follows links
                const int e = errno;
                // A failure is reported only for names of the wanted types, except a link loop,
                // which could have hidden a folder.
                if (ofTheTypes(name) || e == ELOOP)
                    problem(full,
                            e == ELOOP ? QStringLiteral("符号链接构成循环，没有跟随") : platform::systemReason(e));
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                if (scope.subfolders)
                    folders.push_back({full, st});
                continue;
            }
            // The type test comes before the file is marked seen: with *.htm, a hard link a.bak is
            // passed over and b.htm to the same file is still taken.
            if (!ofTheTypes(name) || seenFiles.contains({st.st_dev, st.st_ino}))
                continue;
            seenFiles.insert({st.st_dev, st.st_ino});
            const QString file = encoding::fileNameFromBytes(full);
            if (!S_ISREG(st.st_mode))
                take({WalkEntry::Kind::Special, file, platform::notRegularFile(st.st_mode)});
            else if (st.st_size > MaxDocumentBytes)
                take({WalkEntry::Kind::TooLarge, file, platform::overSizeLimit(st.st_size, MaxDocumentBytes)});
            else
                take({WalkEntry::Kind::File, file, QString()});
        }
        for (const auto &[full, st] : folders) {
            if (cancel.load(std::memory_order_relaxed))
                break;
            const Identity id{st.st_dev, st.st_ino};
            // Ancestors are in seenFolders too, so this test must come first, or a loop would be
            // skipped without being named.
            if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
                problem(full, QStringLiteral("符号链接指回它所在的文件夹，构成循环，没有进入"));
            else if (!seenFolders.contains(id))
                folder(full, st);
        }
        ancestors.pop_back();
    }
};

} // namespace

QString folderProblem(const Scope &scope)
{
    if (scope.folder.isEmpty())
        return QStringLiteral("请选择要查找的文件夹");
    struct stat st {};
    const QByteArray path = encoding::fileNameToBytes(scope.folder);
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("无法打开文件夹“%1”：%2")
            .arg(encoding::displayFileName(scope.folder), platform::systemReason(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("“%1”不是文件夹").arg(encoding::displayFileName(scope.folder));
    return QString();
}

void walkSite(const Scope &scope, const std::atomic<bool> &cancel, const std::function<void(WalkEntry &&)> &take)
{
    Walker walker{scope, cancel, take, {}, {}, {}, {}};
    // Blank parts are dropped: "*.htm; ;*.asp" gives two patterns, and a lone " ; " gives none,
    // which lets every file through.
    for (const QString &type : scope.types.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const QString t = type.trimmed(); !t.isEmpty())
            walker.types.push_back(encoding::fileNameToBytes(t));
    const QByteArray root = encoding::fileNameToBytes(scope.folder);
    struct stat st {};
    if (::stat(root.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        walker.folder(root, st);
}

} // namespace sitesearch
