#include "app/CommandLine.h"
#include "app/EngineSetup.h"
#include "app/MainWindow.h"
#include "platform/Signals.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // --help and --version are answered without a window (and without a display).
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Run) {
        const bool error = line.action == CommandLine::Action::Error;
        const QString text = error                                      ? line.error + QLatin1Char('\n')
                             : line.action == CommandLine::Action::Help ? helpText()
                                                                        : versionText();
        std::fputs(text.toLocal8Bit().constData(), error ? stderr : stdout);
        return error ? 2 : 0;
    }

    app::prepareWebEngine();
    // Qt takes options of its own from the arguments it is given (-reverse, -stylesheet,
    // -platform, ...): it is given none. The command line is the program's (CommandLine.h).
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setDesktopFileName(QStringLiteral("quillora"));
    // A sans-serif face that has the Chinese characters, for menus, dialogs and lists.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), uiFont.family()});
    QApplication::setFont(uiFont);

    // Qt's own buttons and dialogs in Chinese, like the rest of the window.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QtPlatform platform;
    MainWindow window(&platform);
    // Ended from outside, the program keeps the unsaved document and cleans up after itself.
    platform::handleTerminationSignals(&window, [&window](int) { window.emergencyShutdown(); });
    platform::handleLostDisplay([&window] { window.emergencyShutdown(); });
    window.startUp(line.files, true);
    window.startSite(line.site);
    // A signal that came while a start-up box was open has ended every event loop there and kept
    // the document; the program ends here rather than start its main loop afresh.
    const int sig = platform::handledSignal();
    const int code = sig ? 128 + sig : app.exec();
    platform::clearLostDisplayHandler();
    return code;
}
