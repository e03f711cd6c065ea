#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Engine::Platform {

// Turns SIGTERM, SIGINT and SIGHUP into a quit request that the frame loop reads once per frame. A
// loop that is frozen or busy never gets there, so a watchdog thread ends the process with exit code
// 128 + the signal's number when the program has not finished within graceSeconds of the signal.
// One instance at a time, owned by main for the program's whole run; it replaces the handlers the
// window layer installed and puts the previous ones back on destruction.
class QuitSignals final {
public:
    explicit QuitSignals(double graceSeconds = 5.0);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether a quit signal has arrived. Any thread.
    bool QuitRequested() const;
    // The signal that asked to quit; 0 before one did.
    int Signal() const;

private:
    void Watch();

    double graceSeconds;
    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;  // guarded by mutex
};

}  // namespace Engine::Platform
