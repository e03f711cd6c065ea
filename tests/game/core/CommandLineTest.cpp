/*
 * Checks how command-line arguments turn into options, a help text or an error. Parsing gives back
 * one result: options are present on success, while help and errors leave them empty and set an
 * exit code with a text in output or error. Endpoint options are checked but passed on as text
 * instead of being applied.
 */
#include "app/CommandLine.h"

#include "game/core/Endpoints/EndpointSettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using App::CommandLine;

// Fixes the default content directory, which the first test expects to find again in the options.
CommandLine Parse(const std::vector<std::string>& args) {
    return CommandLine::Parse(args, "/content");
}

// Mixes "--name value" with "--name=value". Endpoint options come out in the second form whichever
// was used, in the order given. The height is not passed, so 720 is the default.
TEST(CommandLine, OptionsInBothFormsAreRead) {
    const CommandLine line =
        Parse({"--headless", "--frames", "600", "--width=800", "--data-dir", "/data", "--exit-wait=5",
               "--metaserver-url", "http://127.0.0.1:8080", "--nakama-port=7350"});
    ASSERT_TRUE(line.options.has_value()) << line.error;
    EXPECT_TRUE(line.options->headless);
    EXPECT_EQ(line.options->frames, 600);
    EXPECT_EQ(line.options->width, 800);
    EXPECT_EQ(line.options->height, 720);
    EXPECT_EQ(line.options->exitWaitSeconds, 5);
    EXPECT_EQ(line.options->dataDir, "/data");
    EXPECT_EQ(line.options->contentDir, "/content");
    EXPECT_EQ(line.options->endpointArgs,
              (std::vector<std::string>{"--metaserver-url=http://127.0.0.1:8080", "--nakama-port=7350"}));
    EXPECT_TRUE(line.error.empty());
}

// Help is a normal end: exit code 0 and the text in output, even with a valid option before it.
TEST(CommandLine, HelpPrintsTheUsageAndStops) {
    const CommandLine line = Parse({"--nakama-port=7350", "--help"});
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.exitCode, 0);
    EXPECT_EQ(line.output, CommandLine::USAGE);
}

struct BadLine {
    std::string name;
    std::vector<std::string> args;
    std::string message;  // begins the error text
};

// The case is named by its name, never by its bytes.
void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.name;
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

// Each bad line gives exit code 2 and an error that starts with the case's message and ends with
// the usage, so a message may be just the beginning of the text.
TEST_P(BadCommandLine, IsAnErrorWithTheUsage) {
    const CommandLine line = Parse(GetParam().args);
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(line.error.starts_with("client: " + GetParam().message)) << line.error;
    EXPECT_TRUE(line.error.ends_with(CommandLine::USAGE));
    // Nothing was applied while checking.
    EXPECT_EQ(Configs::EndpointSettings::Current().nakamaApiHost,
              Configs::EndpointSettings::Defaults().nakamaApiHost);
}

// The cases cover unknown names, missing values, malformed values and numbers out of range. Their
// names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLine,
    testing::Values(
        BadLine{"MistypedEndpointOption",
                {"--nakama-hots=127.0.0.1"},
                "unknown option '--nakama-hots=127.0.0.1'"},
        BadLine{"MistypedOption", {"--headles"}, "unknown option '--headles'"},
        BadLine{"StrayArgument", {"--headless", "extra"}, "unknown option 'extra'"},
        BadLine{"EndpointWithoutValue", {"--nakama-host"}, "--nakama-host needs a value"},
        BadLine{"MalformedPort", {"--nakama-port=73x0"}, "invalid value for --nakama-port: '73x0'"},
        BadLine{"MalformedUrl", {"--metaserver-url", "127.0.0.1:8080"}, "invalid value for --metaserver-url"},
        BadLine{"MalformedKeyIsNotPrinted", {"--nakama-key=a secret"}, "--nakama-key needs a key of visible"},
        BadLine{"FramesNotANumber", {"--frames", "ten"}, "--frames needs a non-negative number, not 'ten'"},
        BadLine{"FramesMissing", {"--frames"}, "--frames needs a value"},
        BadLine{"WidthOutOfRange", {"--width=0"}, "--width must be between 1 and 16384"},
        BadLine{
            "ExitWaitTooLong", {"--exit-wait", "31"}, "--exit-wait needs a number of seconds from 0 to 30"}),
    [](const testing::TestParamInfo<BadLine>& param) { return param.param.name; });

// Uses the two-argument form, where the table above uses the one with an equals sign, so neither
// way of passing a key may echo it.
TEST(CommandLine, AKeyThatIsRejectedIsNeverPrinted) {
    const CommandLine line = Parse({"--nakama-key", "top secret"});
    EXPECT_EQ(line.error.find("top secret"), std::string::npos);
}

}  // namespace
