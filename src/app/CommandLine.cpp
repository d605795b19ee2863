#include "app/CommandLine.h"

#include "encoding/FileNames.h"

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    CommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!optionsEnd && arg.startsWith('-') && arg.size() > 1) {
            if (arg == "--") {
                optionsEnd = true;
            } else if (arg == "-h" || arg == "--help") {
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
        line.files << encoding::absoluteFileName(encoding::fileNameFromBytes(arg));
    }
    return line;
}

QString helpText()
{
    return QStringLiteral("用法：quillora [选项] [文件]\n"
                          "网页（HTML、ASP、CSS）源代码编辑器，文档以 GB18030 编码保存。\n"
                          "\n"
                          "  文件            启动时打开这个文档（一次编辑一个文档：给出多个文件时只打开第一个）\n"
                          "  -h, --help      显示这段说明后退出\n"
                          "  -v, --version   显示版本后退出\n");
}

QString versionText()
{
    return QStringLiteral("Quillora %1\n").arg(QStringLiteral(QUILLORA_VERSION));
}
