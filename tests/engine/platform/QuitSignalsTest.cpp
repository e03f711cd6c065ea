#include "engine/platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Engine::Platform::QuitSignals;

// Each case runs in a child process of its own; an alarm ends a child that would otherwise hang.
class QuitSignalsDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QuitSignalsDeathTest, AFrozenLoopIsEndedByTheWatchdogWithTheSignalsExitCode) {
    EXPECT_EXIT(
        {
            ::alarm(60);
            QuitSignals signals(0.2);
            ::kill(::getpid(), SIGTERM);
            for (;;) {  // a frame that never ends: the request is never looked at
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "Quit signal 15 not answered");
}

TEST_F(QuitSignalsDeathTest, ALoopThatLooksAtTheRequestEndsByItself) {
    EXPECT_EXIT(
        {
            ::alarm(60);
            {
                QuitSignals signals(60.0);
                ::kill(::getpid(), SIGINT);
                while (!signals.QuitRequested()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (signals.Signal() != SIGINT) {
                    ::_exit(3);
                }
            }
            // The handler is the previous one again: the default for SIGINT ends the process.
            ::kill(::getpid(), SIGINT);
            ::_exit(4);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
