#include "platform/Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalSeen = 0;

void onTerminationSignal(int sig)
{
    if (signalSeen) { // the first one is still being handled: end now
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    signalSeen = sig;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

std::function<void()> &lostDisplayHandler()
{
    static std::function<void()> handler;
    return handler;
}

void atProcessExit()
{
    // The windowing layer exits the process when the display goes away; on the main thread the
    // window and its document are still there.
    std::function<void()> handler = std::exchange(lostDisplayHandler(), nullptr);
    if (handler && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        handler();
}

} // namespace

void handleTerminationSignals(QObject *context, std::function<void(int)> onSignal)
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1)
            return;
        onSignal(byte);
        QCoreApplication::exit(128 + byte);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}

void handleLostDisplay(std::function<void()> onLostDisplay)
{
    static const bool registered = std::atexit(atProcessExit) == 0;
    Q_UNUSED(registered);
    lostDisplayHandler() = std::move(onLostDisplay);
}

void clearLostDisplayHandler()
{
    lostDisplayHandler() = nullptr;
}

} // namespace platform
