#include "game/core/Endpoints/EndpointSettings.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "game/core/Endpoints/BackendConfig.h"
#include "game/core/Endpoints/MetaserverConfig.h"
#include "game/core/Endpoints/NakamaConfig.h"
#include "game/core/Logging/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"

namespace {

using Configs::EndpointSettings;

class EndpointSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        EndpointSettings::Reset();
        Engine::Di::ProjectContext::Set(nullptr);
        Logging::Logger::SetInstance(nullptr);
        folder = std::filesystem::temp_directory_path() /
                 ("endpoints-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        EndpointSettings::Reset();
        std::filesystem::remove_all(folder);
    }
    void WriteFile(const std::string& text) { std::ofstream(folder / "endpoints.json") << text; }

    std::filesystem::path folder;
};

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
        R"({"metaserverUrl":"http://127.0.0.1:9000","nakamaHost":"10.0.0.1","nakamaPort":7350,"nakamaKey":"filekey"})");
    const std::vector<std::string> args = {"--metaserver-url=http://127.0.0.1:8080/", "--nakama-port=7351",
                                           "--nakama-scheme=http", "--windowed", "--nakama-key=k_1"};
    EndpointSettings::Apply(folder, args);
    EXPECT_EQ(Configs::MetaserverConfig::BaseUrl(), "http://127.0.0.1:8080/api/v1");
    EXPECT_EQ(Configs::NakamaConfig::ApiHost(), "10.0.0.1");
    EXPECT_EQ(Configs::NakamaConfig::Port(), 7351);
    EXPECT_EQ(Configs::BackendConfig::Protocol(), "http");
    EXPECT_EQ(Configs::NakamaConfig::Key(), "k_1");
    EXPECT_FALSE(EndpointSettings::ApplyOption("--windowed"));
}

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

class RejectedOption : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { EndpointSettings::Reset(); }
    void TearDown() override { EndpointSettings::Reset(); }
};

TEST_P(RejectedOption, IsReportedAndTheDefaultStays) {
    const auto before = EndpointSettings::Current();
    Engine::ConsoleCapture capture;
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

INSTANTIATE_TEST_SUITE_P(Values, RejectedOption,
                         testing::Values("--metaserver-url=ftp://host",
                                         "--metaserver-url=http://host/other/path",
                                         "--metaserver-url=http://user@host", "--metaserver-url=host:80",
                                         "--metaserver-url=http://host:99999", "--nakama-host=a/b",
                                         "--nakama-host=", "--nakama-port=0", "--nakama-port=70000",
                                         "--nakama-port=12x", "--nakama-scheme=ws",
                                         "--nakama-key=", "--nakama-key=with space", "--nakama-port"),
                         TestSupport::ByText{});

TEST_F(EndpointSettingsTest, TheKeyIsNeverWrittenToTheLog) {
    Engine::ConsoleCapture capture;
    EndpointSettings::ApplyOption("--nakama-key=secret value");
    WriteFile(R"({"nakamaKey":"another secret"})");
    EndpointSettings::LoadFile(folder / "endpoints.json");
    EndpointSettings::ApplyOption("--nakama-key=fine_key");
    for (const std::string& line : capture.Texts()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("fine_key"), std::string::npos) << line;
    }
    EXPECT_EQ(Configs::NakamaConfig::Key(), "fine_key");
}

}  // namespace
