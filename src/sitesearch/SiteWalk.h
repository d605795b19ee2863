#pragma once
// The files of a search, in order: a folder's files by name (those under their own names before
// links), then its subfolders, each once.
// Links are followed; a folder that leads back into itself is named, never entered again, and a
// file or folder reached a second time (another link, another name) is not taken twice.
#include "sitesearch/SiteSearch.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace sitesearch {

struct WalkEntry {
    enum class Kind {
        File,     // a regular file of the types, within the size limit
        TooLarge, // over the size the program opens
        Special,  // a pipe, a device, a socket
        Problem,  // unreadable, a link loop: named
    };
    Kind kind = Kind::File;
    QString path;
    QString reason; // Problem
};

// Why scope's folder cannot be walked, or empty.
QString folderProblem(const Scope &scope);

// Hands each entry of scope to take, in order, until the walk ends or cancel is set.
void walkSite(const Scope &scope, const std::atomic<bool> &cancel, const std::function<void(WalkEntry &&)> &take);

} // namespace sitesearch
