#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Console.h"

namespace {

TEST(Console, CaptureKeepsExactTextsAndLevelsFromEveryThread) {
    Engine::ConsoleCapture capture;
    Engine::Console::Log("<color=#4CA57D>[Tag]</color> hello");
    std::thread worker([] { Engine::Console::Error("from a worker"); });
    worker.join();
    Engine::Console::Warning("careful");

    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<color=#4CA57D>[Tag]</color> hello");
    EXPECT_EQ(lines[0].level, Engine::ConsoleLevel::Log);
    EXPECT_EQ(lines[1].level, Engine::ConsoleLevel::Error);
    EXPECT_EQ(lines[2].level, Engine::ConsoleLevel::Warning);
    EXPECT_EQ(capture.Count("o"), 2u);
}

TEST(Console, NestedCapturesBothSeeLinesAndRestoreInOrder) {
    Engine::ConsoleCapture outer;
    {
        Engine::ConsoleCapture inner;
        Engine::Console::Log("one");
        EXPECT_TRUE(inner.Contains("one"));
    }
    Engine::Console::Log("two");
    EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
