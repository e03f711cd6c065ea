/*
 * Checks how endpoint settings are put together from build defaults, an endpoints.json file and
 * command-line options, and what the Backend, Metaserver and Nakama configs report afterwards.
 * Apply takes a folder and the arguments, with arguments winning over the file; LoadFile,
 * ApplyOption and CheckOption exercise single steps. The settings are reached through static
 * functions, and the tests count on starting from the build defaults, for example port 443. Two
 * rules run through the cases: plain http survives only for a loopback host, and the key's value
 * must not reach the console.
 */
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "game/core/Endpoints/BackendConfig.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Endpoints/MetaserverConfig.h"
#include "game/core/Endpoints/NakamaConfig.h"
#include "game/core/Logging/Logger.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Configs::EndpointSettings;

// Gives a test its own folder for endpoints.json and a console that works without an application
// container.
class EndpointSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Di::ProjectContext::Set(nullptr);
        Logging::Logger::SetInstance(nullptr);
        // The test name keeps tests from sharing a folder. For a parameterized test that name
        // contains a slash, so the path is nested, and create_directories is needed because
        // create_directory would not make the parent.
        folder = std::filesystem::temp_directory_path() /
                 ("endpoints-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before a test asks for it to be read.
    void WriteFile(const std::string& text) { std::ofstream(folder / "endpoints.json") << text; }

    Engine::Runtime runtime;
    std::filesystem::path folder;
};

// The base URL is built as scheme, host and "/api/v1", so the expected text is put together from
// the reported host instead of a fixed one.
TEST_F(EndpointSettingsTest, DefaultsAreTheBuildSettings) {
    EXPECT_EQ(Configs::BackendConfig::Protocol(), "https");
    EXPECT_EQ(Configs::MetaserverConfig::Scheme(), "https");
    EXPECT_EQ(Configs::MetaserverConfig::BaseUrl(),
              "https://" + Configs::MetaserverConfig::Host() + "/api/v1");
    EXPECT_EQ(Configs::NakamaConfig::Port(), 443);
    EXPECT_EQ(Configs::NakamaConfig::Key().size(), 15u);
    EXPECT_FALSE(Configs::NakamaConfig::ApiHost().empty());
    EXPECT_FALSE(Configs::BackendConfig::Host().empty());
}

TEST_F(EndpointSettingsTest, CommandLineWinsOverTheFileAndLeavesOtherArgumentsAlone) {
    WriteFile(
        R"({"metaserverUrl":"http://127.0.0.1:9000","nakamaHost":"127.0.0.2","nakamaPort":7350,"nakamaKey":"filekey"})");
    const std::vector<std::string> args = {"--metaserver-url=http://127.0.0.1:8080/", "--nakama-port=7351",
                                           "--nakama-scheme=http", "--windowed", "--nakama-key=k_1"};
    EndpointSettings::Apply(folder, args);
    // The option ended in a slash; it has to be dropped, or the result would contain "//api/v1".
    EXPECT_EQ(Configs::MetaserverConfig::BaseUrl(), "http://127.0.0.1:8080/api/v1");
    EXPECT_EQ(Configs::NakamaConfig::ApiHost(), "127.0.0.2");
    EXPECT_EQ(Configs::NakamaConfig::Port(), 7351);
    EXPECT_EQ(Configs::BackendConfig::Protocol(), "http");
    EXPECT_EQ(Configs::NakamaConfig::Key(), "k_1");
    // False means the argument is not an endpoint option and belongs to someone else. A known
    // option returns true even when its value is rejected, as RejectedOption checks.
    EXPECT_FALSE(EndpointSettings::ApplyOption("--windowed"));
}

// The file is optional, so its absence counts as success, unlike a file that exists but cannot be
// parsed.
TEST_F(EndpointSettingsTest, MissingFileChangesNothing) {
    EXPECT_TRUE(EndpointSettings::LoadFile(folder / "endpoints.json"));
    EXPECT_EQ(Configs::NakamaConfig::Port(), 443);
}

TEST_F(EndpointSettingsTest, MalformedFileIsReportedAndKeepsTheDefaults) {
    Engine::ConsoleCapture capture;
    WriteFile("{not json");
    EXPECT_FALSE(EndpointSettings::LoadFile(folder / "endpoints.json"));
    EXPECT_TRUE(capture.Contains("Не удалось прочитать"));
    EXPECT_EQ(Configs::NakamaConfig::Port(), 443);
}

// A separate fixture without a folder, since these cases go through ApplyOption and need no file.
class RejectedOption : public testing::TestWithParam<const char*> {
protected:
    Engine::Runtime runtime;
};

TEST_P(RejectedOption, IsReportedAndTheDefaultStays) {
    // Plain auto makes a copy. With a reference, a changed setting would show in both objects and
    // the comparisons below would pass by comparing it with itself.
    const auto before = EndpointSettings::Current();
    Engine::ConsoleCapture capture;
    // True says that the option was recognised, not that it was applied.
    EXPECT_TRUE(EndpointSettings::ApplyOption(GetParam()));
    EXPECT_TRUE(capture.Contains("Недопустимое значение")) << GetParam();
    const auto& after = EndpointSettings::Current();
    EXPECT_EQ(after.metaserverHost, before.metaserverHost);
    EXPECT_EQ(after.metaserverScheme, before.metaserverScheme);
    EXPECT_EQ(after.nakamaApiHost, before.nakamaApiHost);
    EXPECT_EQ(after.nakamaPort, before.nakamaPort);
    EXPECT_EQ(after.backendProtocol, before.backendProtocol);
    EXPECT_EQ(after.nakamaKey, before.nakamaKey);
}

// Each text breaks one rule: a scheme other than http or https, a path, user information or a
// missing scheme in the URL, a host with a slash, an empty value, a key with a space, or an option
// without "=". For ports, 0, 70000 and 99999 lie outside 1 to 65535, and "12x" must not be read as
// 12.
INSTANTIATE_TEST_SUITE_P(Values, RejectedOption,
                         testing::Values("--metaserver-url=ftp://host",
                                         "--metaserver-url=http://host/other/path",
                                         "--metaserver-url=http://user@host", "--metaserver-url=host:80",
                                         "--metaserver-url=http://host:99999", "--nakama-host=a/b",
                                         "--nakama-host=", "--nakama-port=0", "--nakama-port=70000",
                                         "--nakama-port=12x", "--nakama-scheme=ws",
                                         "--nakama-key=", "--nakama-key=with space", "--nakama-port"),
                         TestSupport::ByText{});

// Covers both outcomes: two keys are rejected because they contain a space, once from an option
// and once from the file, and one is accepted. An error message must therefore report a bad key
// without quoting it.
TEST_F(EndpointSettingsTest, TheKeyIsNeverWrittenToTheLog) {
    Engine::ConsoleCapture capture;
    EndpointSettings::ApplyOption("--nakama-key=secret value");
    WriteFile(R"({"nakamaKey":"another secret"})");
    EndpointSettings::LoadFile(folder / "endpoints.json");
    EndpointSettings::ApplyOption("--nakama-key=fine_key");
    // The value is searched for in each captured line, so the check does not depend on how the
    // messages are worded.
    for (const std::string& line : capture.Texts()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("fine_key"), std::string::npos) << line;
    }
    // Shows that the last key was really applied; otherwise the silence about it would prove
    // nothing.
    EXPECT_EQ(Configs::NakamaConfig::Key(), "fine_key");
}

// One set of arguments with the schemes expected once they have been applied.
struct PlainTextCase {
    std::string name;
    std::vector<std::string> args;
    std::string metaserverScheme;  // afterwards
    std::string nakamaScheme;      // afterwards
    bool refused;                  // a plain-text setting was turned down
};

// The case is named by its name, never by its bytes.
void PrintTo(const PlainTextCase& c, std::ostream* out) {
    *out << c.name;
}

// The base fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PlainText : public EndpointSettingsTest, public testing::WithParamInterface<PlainTextCase> {};

TEST_P(PlainText, IsKeptOnlyForALoopbackHost) {
    Engine::ConsoleCapture capture;
    EndpointSettings::Apply(folder, GetParam().args);
    EXPECT_EQ(Configs::MetaserverConfig::Scheme(), GetParam().metaserverScheme);
    EXPECT_EQ(Configs::BackendConfig::Protocol(), GetParam().nakamaScheme);
    // Compared with the expected flag in both directions, so a refusal reported for a loopback
    // host fails too.
    EXPECT_EQ(capture.Contains("только для локального адреса"), GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PlainText,
    testing::Values(PlainTextCase{"Defaults", {}, "https", "https", false},
                    PlainTextCase{"LoopbackAddresses",
                                  {"--metaserver-url=http://127.0.0.1:8080", "--nakama-scheme=http",
                                   "--nakama-host=127.8.9.1"},
                                  "http",
                                  "http",
                                  false},
                    PlainTextCase{"LocalhostAndIpv6Loopback",
                                  {"--metaserver-url=http://localhost:8080", "--nakama-host=[::1]",
                                   "--nakama-scheme=http"},
                                  "http",
                                  "http",
                                  false},
                    // The scheme given before the host is judged with the host that ends up in use.
                    PlainTextCase{"RemoteHosts",
                                  {"--nakama-scheme=http", "--metaserver-url=http://meta.example.org",
                                   "--nakama-host=10.0.0.1"},
                                  "https",
                                  "https",
                                  true},
                    PlainTextCase{"LookalikeHosts",
                                  {"--metaserver-url=http://127.0.0.1.example.org",
                                   "--nakama-host=localhost.example.org", "--nakama-scheme=http"},
                                  "https",
                                  "https",
                                  true}),
    [](const testing::TestParamInfo<PlainTextCase>& param) { return param.param.name; });

// A refusal changes the scheme alone: the host from the file is kept and is used with https.
TEST_F(EndpointSettingsTest, PlainTextFromTheSettingsFileIsRefusedForARemoteHost) {
    WriteFile(
        R"({"metaserverUrl":"http://meta.example.org","nakamaHost":"game.example.org","nakamaScheme":"http"})");
    EndpointSettings::Apply(folder, {});
    EXPECT_EQ(Configs::MetaserverConfig::BaseUrl(), "https://meta.example.org/api/v1");
    EXPECT_EQ(Configs::BackendConfig::Protocol(), "https");
}

// A changed setting is logged with its new value, except the key, which is named without it.
// nakamaScheme was not given and equals the build setting, so no line may mention it.
TEST_F(EndpointSettingsTest, SettingsThatDifferFromTheBuildAreLoggedWithoutTheKey) {
    WriteFile(R"({"nakamaKey":"file_secret_key","nakamaPort":7350})");
    Engine::ConsoleCapture capture;
    const std::vector<std::string> args = {"--metaserver-url=http://127.0.0.1:8080",
                                           "--nakama-host=127.0.0.1"};
    EndpointSettings::Apply(folder, args);

    EXPECT_TRUE(capture.Contains("Настройка изменена: metaserverUrl = http://127.0.0.1:8080"));
    EXPECT_TRUE(capture.Contains("Настройка изменена: nakamaHost = 127.0.0.1"));
    EXPECT_TRUE(capture.Contains("Настройка изменена: nakamaPort = 7350"));
    EXPECT_TRUE(capture.Contains("Настройка изменена: nakamaKey"));
    EXPECT_FALSE(capture.Contains("nakamaScheme"));
    for (const std::string& line : capture.Texts()) {
        EXPECT_EQ(line.find("file_secret_key"), std::string::npos) << line;
    }
}

// The check tells three answers apart. A misspelt name such as "--nakama-hots" is not an endpoint
// option at all, while a known name with a bad or missing value is invalid. The port is still 443
// at the end although 7350 was found valid.
TEST_F(EndpointSettingsTest, CheckingAnOptionAppliesNothing) {
    using Check = EndpointSettings::OptionCheck;
    EXPECT_EQ(EndpointSettings::CheckOption("--nakama-port=7350"), Check::Valid);
    EXPECT_EQ(EndpointSettings::CheckOption("--nakama-port=x"), Check::Invalid);
    EXPECT_EQ(EndpointSettings::CheckOption("--nakama-port"), Check::Invalid);
    EXPECT_EQ(EndpointSettings::CheckOption("--nakama-hots=127.0.0.1"), Check::NotAnEndpointOption);
    EXPECT_EQ(Configs::NakamaConfig::Port(), 443);
}

}  // namespace
