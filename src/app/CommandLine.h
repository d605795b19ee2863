#pragma once
// The program's arguments: files to open, a folder to open as the site, --help and --version
// (answered before any window or display is touched). They are the program's alone: Qt is given
// none of them (main.cpp), so "-reverse", "-platform" or "-stylesheet" are unknown options here,
// and after "--" file names.
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QStringList files; // absolute paths, in the order given (encoding/FileNames.h: bytes kept)
    QString site;      // the first folder named, opened as the site (absolute, bytes kept)
    QString error;     // for Action::Error
};

// argv as the system passes it (file names in the local encoding).
CommandLine parseCommandLine(int argc, const char *const *argv);
// --help prints the Chinese text; the English one is for the English man page.
enum class HelpLanguage { Chinese, English };
QString helpText(HelpLanguage language = HelpLanguage::Chinese);
QString versionText();
