#include "platform/Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};
std::atomic<int> signalsSeen{0};
std::atomic<int> heldSignal{0};
std::atomic<int> handled{0};

// Filled and emptied by the program's threads, read by the signal handler: a slot's path is
// read only while its state is Set.
enum ScratchState { Free, Filling, Set };
struct ScratchSlot {
    std::atomic<int> state{Free};
    char path[PATH_MAX] = {};
};
ScratchSlot scratchSlots[8];

void removeScratchFiles()
{
    for (ScratchSlot &slot : scratchSlots)
        if (slot.state.load() == Set)
            ::unlink(slot.path);
}

[[noreturn]] void endNow(int sig)
{
    removeScratchFiles();
    // Ended by the signal itself, as if it had never been caught (inside its handler it is
    // blocked until unblocked here).
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    ::_exit(128 + sig);
}

void onTerminationSignal(int sig)
{
    const int seen = signalsSeen.fetch_add(1);
    if (seen == 0) {
        const unsigned char byte = static_cast<unsigned char>(sig);
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
        return;
    }
    // The first one's handling writes the recovery copy: the second waits for it to finish.
    if (seen == 1 && handled.load() == 0) {
        heldSignal.store(sig);
        return;
    }
    endNow(sig);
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
        handled.store(byte);
        if (const int held = heldSignal.load())
            endNow(held);
        // Every event loop ends, a modal box's too.
        QCoreApplication::exit(128 + byte);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}

int handledSignal()
{
    return handled.load();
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

int addScratchFile(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(std::size(scratchSlots)); ++i) {
        int expected = Free;
        if (scratchSlots[i].state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(scratchSlots[i].path, path.constData(), size_t(path.size()) + 1);
            scratchSlots[i].state.store(Set);
            return i;
        }
    }
    return -1;
}

void removeScratchFile(int slot)
{
    if (slot >= 0 && slot < int(std::size(scratchSlots)))
        scratchSlots[slot].state.store(Free);
}

} // namespace platform

namespace platform {

namespace {
sigjmp_buf *abortReturn = nullptr; // while survivingAbort() runs its work

void onAbort(int)
{
    if (abortReturn)
        ::siglongjmp(*abortReturn, 1);
}
} // namespace

bool survivingAbort(const std::function<void()> &work)
{
    struct sigaction mine {
    }, before{};
    mine.sa_handler = onAbort;
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGABRT, &mine, &before);
    sigjmp_buf back;
    sigjmp_buf *outer = abortReturn;
    abortReturn = &back;
    volatile bool finished = false;
    if (sigsetjmp(back, 1) == 0) {
        work();
        finished = true;
    }
    abortReturn = outer;
    ::sigaction(SIGABRT, &before, nullptr);
    return finished;
}

} // namespace platform
