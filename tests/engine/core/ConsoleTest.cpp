/*
 * Console output is caught with ConsoleCapture and compared line by line, and the rendering of
 * colour tags is checked from a table. A capture collects lines for as long as it lives, including
 * those from other threads, and captures may be nested.
 */
#include "engine/core/Console.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Console, CaptureKeepsExactTextsAndLevelsFromEveryThread) {
    Engine::ConsoleCapture capture;
    Engine::Console::Log("<color=#4CA57D>[Tag]</color> hello");
    std::thread worker([] { Engine::Console::Error("from a worker"); });
    // Joining before the next message fixes the order of the lines, so they can be checked by
    // index.
    worker.join();
    Engine::Console::Warning("careful");

    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<color=#4CA57D>[Tag]</color> hello");
    EXPECT_EQ(lines[0].level, Engine::ConsoleLevel::Log);
    EXPECT_EQ(lines[1].level, Engine::ConsoleLevel::Error);
    EXPECT_EQ(lines[2].level, Engine::ConsoleLevel::Warning);
    // Counts lines, not occurrences: the first line has several "o" but adds one, the worker's
    // line adds one, and "careful" none.
    EXPECT_EQ(capture.Count("o"), 2u);
}

TEST(Console, NestedCapturesBothSeeLinesAndRestoreInOrder) {
    Engine::ConsoleCapture outer;
    {
        Engine::ConsoleCapture inner;
        Engine::Console::Log("one");
        EXPECT_TRUE(inner.Contains("one"));
    }
    // The inner capture has ended, and the outer one must still receive this line as well as the
    // earlier one.
    Engine::Console::Log("two");
    EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"one", "two"}));
}

// When a tag is malformed, text, terminal and plain are the same, because such a tag is kept as
// ordinary text.
struct ColourCase {
    const char* name;
    const char* text;
    const char* terminal;  // with the colours as escapes
    const char* plain;     // with the tags removed
};

class ConsoleColourTags : public testing::TestWithParam<ColourCase> {};

TEST_P(ConsoleColourTags, RenderAsEscapesInATerminalAndVanishElsewhere) {
    const ColourCase& c = GetParam();
    // The flag chooses the form: true turns tags into escapes, false removes them.
    EXPECT_EQ(Engine::Console::RenderColourTags(c.text, true), c.terminal);
    EXPECT_EQ(Engine::Console::RenderColourTags(c.text, false), c.plain);
}

// Each pair of hex digits becomes a decimal part of the escape: 4CA57D gives 76, 165 and 125. A
// fourth pair, the alpha, is accepted but not written, while three digits, a non-hex digit or a
// missing bracket leave the tag untouched.
INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleColourTags,
    testing::Values(ColourCase{"LoggerLine", "<color=#4CA57D>[Tag]</color> hello",
                               "\x1b[38;2;76;165;125m[Tag]\x1b[0m hello", "[Tag] hello"},
                    ColourCase{"AlphaDropped", "<color=#ff000080>x</color>", "\x1b[38;2;255;0;0mx\x1b[0m",
                               "x"},
                    ColourCase{"TwoTags", "<color=#000000>a</color><color=#FFFFFF>b</color>",
                               "\x1b[38;2;0;0;0ma\x1b[0m\x1b[38;2;255;255;255mb\x1b[0m", "ab"},
                    ColourCase{"NotHexKept", "<color=#12345G>x", "<color=#12345G>x", "<color=#12345G>x"},
                    ColourCase{"ShortKept", "<color=#123>x", "<color=#123>x", "<color=#123>x"},
                    ColourCase{"UnclosedKept", "a <color=#4CA57D", "a <color=#4CA57D", "a <color=#4CA57D"},
                    ColourCase{"NoTags", "plain < text >", "plain < text >", "plain < text >"}),
    [](const testing::TestParamInfo<ColourCase>& param) { return std::string(param.param.name); });

}  // namespace
