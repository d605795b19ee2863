// Prints the program's --help text, in Chinese or (with the argument "en") in English, for the
// man pages made at packaging time: they come from the very text that --help prints.
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool english = argc > 1 && std::strcmp(argv[1], "en") == 0;
    std::fputs(helpText(english ? HelpLanguage::English : HelpLanguage::Chinese).toUtf8().constData(), stdout);
    return 0;
}
