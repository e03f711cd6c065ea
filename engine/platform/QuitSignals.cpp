/*
 * Carries a quit signal from the handler to two readers: the frame loop through an atomic number,
 * and a watchdog thread through a pipe. The constructor makes the pipe, starts the thread and then
 * installs the handlers; the destructor restores the old handlers, stops and joins the thread, and
 * closes the pipe last. Watch sleeps until a signal is recorded, then ends the process unless
 * finished is set within the grace period.
 */
#include "engine/platform/QuitSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace Engine::Platform {
namespace {

constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// What the signal handler may touch: async-signal-safe writes to a pipe and a lock-free atomic.
int wakeRead = -1;
// -1 means that no instance exists; the constructor tests this.
int wakeWrite = -1;
std::atomic<int> requestedSignal{0};
struct sigaction previous[sizeof(SIGNALS) / sizeof(SIGNALS[0])];

void OnSignal(int number) {
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    int expected = 0;
    // The first signal wins: SIGINT (2) followed by SIGTERM (15) leaves 2.
    requestedSignal.compare_exchange_strong(expected, number);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

void WriteError(const std::string& text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

QuitSignals::QuitSignals(double grace) : graceSeconds(grace) {
    if (wakeWrite >= 0) {
        throw std::logic_error("QuitSignals: one instance at a time");
    }
    int fds[2];
    // Non-blocking, so the handler cannot hang on a full pipe and Watch can drain it until it is
    // empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("QuitSignals: cannot make a pipe");
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    requestedSignal = 0;
    // Started after wakeRead is set, because the thread polls it at once.
    watchdog = std::thread([this] { Watch(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof(SIGNALS) / sizeof(SIGNALS[0]); ++i) {
        ::sigaction(SIGNALS[i], &action, &previous[i]);
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < sizeof(SIGNALS) / sizeof(SIGNALS[0]); ++i) {
        ::sigaction(SIGNALS[i], &previous[i], nullptr);
    }
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_all();
    // The thread may be in poll or in the timed wait; this byte wakes the first, the notification
    // above the second.
    const unsigned char stop = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &stop, 1);
    watchdog.join();
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

bool QuitSignals::QuitRequested() const {
    return requestedSignal.load() != 0;
}

int QuitSignals::Signal() const {
    return requestedSignal.load();
}

void QuitSignals::Watch() {
    // Wait for a signal (or the stop byte of the destructor).
    while (true) {
        pollfd wake{wakeRead, POLLIN, 0};
        const int ready = ::poll(&wake, 1, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        unsigned char byte = 0;
        // Leftover bytes would make the next poll return at once. Their values are not used.
        while (::read(wakeRead, &byte, 1) == 1) {
        }
        if (requestedSignal.load() != 0) {
            break;
        }
        const std::lock_guard lock(mutex);
        if (finished) {
            return;
        }
    }
    std::unique_lock lock(mutex);
    const auto limit = std::chrono::duration<double>(graceSeconds);
    // The predicate is checked before waiting too, so a finish that came earlier is noticed.
    if (finishedChanged.wait_for(lock, limit, [this] { return finished; })) {
        return;
    }
    // SIGTERM is 15, so the exit status becomes 143.
    const int number = requestedSignal.load();
    WriteError("Quit signal " + std::to_string(number) + " not answered within " +
               std::to_string(static_cast<int>(graceSeconds)) + " s; ending the process\n");
    ::_exit(128 + number);
}

}  // namespace Engine::Platform
