#pragma once
// The site between starts: the folder last opened as the site, kept in a small file of its own,
// $XDG_CONFIG_HOME/quillora/site (~/.config when unset), as the folder's bytes and a line end.
#include "platform/FileResult.h"

#include <QString>

namespace site {

// The folder kept, empty when there is none.
QString rememberedSite();
// Keeps folder (empty: none) for the next start.
platform::FileResult rememberSite(const QString &folder);

} // namespace site
