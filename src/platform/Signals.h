#pragma once
// The ways the program is ended from outside: termination signals and a lost display.
#include <QObject>

#include <functional>

namespace platform {

// SIGTERM, SIGHUP and SIGINT end the program through the event loop, after onSignal has run on
// the main thread; a second signal while that runs ends it at once. A lost display, which makes
// the windowing layer exit the process, runs onLostDisplay on the main thread first, until
// clearLostDisplayHandler() is called.
void handleTerminationSignals(QObject *context, std::function<void(int)> onSignal);
void handleLostDisplay(std::function<void()> onLostDisplay);
void clearLostDisplayHandler();

} // namespace platform
