/*
 * Turns the arguments into a CommandLine in one pass, and supplies the texts for help and version.
 * Options are matched as raw bytes, and the first one that asks for help or the version, or is
 * unknown, ends the parse at once. Everything else is a name, made absolute and sorted by stat()
 * into the site or the files.
 */
#include "app/CommandLine.h"

#include "encoding/FileNames.h"

#include <sys/stat.h>

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    CommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // A lone "-" is too short to be an option and counts as a file name, as does everything
        // after the first "--".
        if (!optionsEnd && arg.startsWith('-') && arg.size() > 1) {
            if (arg == "--") {
                optionsEnd = true;
            } else if (arg == "-h" || arg == "--help") {
                // The first deciding option wins: "--help -x" gives Help, "-x --help" gives Error.
                // Names read before it stay in the result.
                line.action = CommandLine::Action::Help;
                return line;
            } else if (arg == "-v" || arg == "--version") {
                line.action = CommandLine::Action::Version;
                return line;
            } else {
                line.action = CommandLine::Action::Error;
                line.error = QStringLiteral("未知的选项：%1\n请用 --help 查看用法。")
                                 .arg(encoding::displayFileName(encoding::fileNameFromBytes(arg)));
                return line;
            }
            continue;
        }
        // Kept as the system's bytes (a name need not be valid UTF-8) down to the open().
        const QString name = encoding::absoluteFileName(encoding::fileNameFromBytes(arg));
        struct stat st;
        // stat() follows links, so a link to a folder is a folder. A name that can't be examined,
        // such as a file that doesn't exist yet, goes to the files.
        if (::stat(encoding::fileNameToBytes(name).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Later folders are dropped without an error.
            if (line.site.isEmpty())
                line.site = name;
        } else {
            line.files << name;
        }
    }
    return line;
}

QString helpText(HelpLanguage language)
{
    // The man pages are made from these texts (English in man1, Chinese in zh_CN/man1): usage
    // line, description, a blank line, then one option per line with its explanation from column 18.
    if (language == HelpLanguage::English)
        return QStringLiteral("Usage: quillora [OPTION] [FILE]...\n"
                              "Source code editor for web pages (HTML, ASP, CSS); documents are saved byte for byte in "
                              "their own encoding (GB18030 or UTF-8).\n"
                              "\n"
                              "  FILE            open these documents at start, one tab each (the last in front); a "
                              "folder opens as the site; with none, the last session comes back\n"
                              "  -h, --help      show this help and exit\n"
                              "  -v, --version   show the version and exit\n");
    // Columns are counted as displayed: two spaces, two double-width characters and twelve spaces
    // make 18, though only 16 characters.
    return QStringLiteral("用法：quillora [选项] [文件]...\n"
                          "网页（HTML、ASP、CSS）源代码编辑器，文档按原有编码（GB18030 或 UTF-8）逐字节保存。\n"
                          "\n"
                          "  文件            启动时打开这些文档，每个一个标签页（最后一个在前）；文件夹作为站点打开；"
                          "不给出文件时恢复上次的会话\n"
                          "  -h, --help      显示这段说明后退出\n"
                          "  -v, --version   显示版本后退出\n");
}

QString versionText()
{
    // QUILLORA_VERSION must expand to a string literal, since QStringLiteral works on literals
    // only.
    return QStringLiteral("Quillora %1\n").arg(QStringLiteral(QUILLORA_VERSION));
}
