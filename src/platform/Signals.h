#pragma once
// The ways the program is ended from outside: termination signals and a lost display.
#include <QByteArray>
#include <QObject>

#include <functional>

namespace platform {

// SIGTERM, SIGHUP and SIGINT end the program through the event loop, after onSignal has run on
// the main thread (it keeps the unsaved document). A signal that comes while that is still to
// run or running is held until onSignal has returned, and then ends the program at once; a third
// ends it at once whatever runs. Ended at once, the program first removes the scratch files
// registered below.
void handleTerminationSignals(QObject *context, std::function<void(int)> onSignal);
// The signal whose handling has run, 0 before: the program is ending, nothing new should start
// (a modal box that the signal closed returns into code that would otherwise go on).
int handledSignal();

// A lost display, which makes the windowing layer exit the process, runs onLostDisplay on the
// main thread first, until clearLostDisplayHandler() is called.
void handleLostDisplay(std::function<void()> onLostDisplay);
void clearLostDisplayHandler();

// Files that are to go if a signal ends the program at once: a half-written file under a hidden
// name. addScratchFile returns the slot to remove it by, or -1 when every slot is taken.
int addScratchFile(const QByteArray &path);
void removeScratchFile(int slot);

// Runs work on this thread; an abort() inside it (a failed assertion in a library) comes back as
// false instead of ending the program. For code that takes no lock and whose half-done work the
// caller gives up (what it had allocated is not freed).
bool survivingAbort(const std::function<void()> &work);

} // namespace platform
