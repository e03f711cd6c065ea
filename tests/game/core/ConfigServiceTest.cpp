/*
 * Feeds JSON texts to the config store and checks three results together: which document it holds,
 * whether it counts as loaded, and which console lines it writes. The five documents are loaded by
 * separate calls, and the loaded flag turns true once the store holds them all. Bad input falls
 * into two groups: empty, malformed or mistyped text leaves the held document alone, while a JSON
 * null drops it and clears the flag. Loading the app config also passes its binary protocol
 * section to the layout object given to the store, here a fake that records what it receives.
 */
#include "game/core/Services/ConfigService.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "game/core/Logging/Logger.h"
#include "tests/support/FakeBinaryProtocolLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Services::ConfigService;

// The two prefixes differ only in colour, so an exact comparison of a line also checks whether it
// was written as information or as an error.
constexpr const char* INFO = "<color=#4CA57D>[ConfigService]</color> ";
constexpr const char* ERROR = "<color=#CE342A>[ConfigService]</color> ";

// Store lines go through the logging facade; with no application container the fallback logger
// writes them, in the same form.
class ConfigServiceTest : public testing::Test {
protected:
    // Both values are static and outlive a single test, so anything left by an earlier test in the
    // same process would send the store's lines through another logger.
    void SetUp() override {
        Engine::Di::ProjectContext::Set(nullptr);
        Logging::Logger::SetInstance(nullptr);
    }

    // Brings the store to the loaded state. The values given here reappear in the expected success
    // lines, and the two empty map entries give the map count of 2, so changing them means
    // changing those lines too.
    void LoadAllValid() {
        store.LoadGameConfig(R"({"someBoolValue":true,"someIntValue":5})");
        store.LoadAppConfig("{}");
        store.LoadEnemyConfig(R"({"enemyHumanWalkingSpeed":1.5})");
        store.LoadPlayerConfig(R"({"playerWalkingSpeed":3})");
        store.LoadMapsConfig(R"({"maps":[{},{}]})");
    }

    static std::string Info(const std::string& text) { return INFO + text; }
    static std::string Error(const std::string& text) { return ERROR + text; }

    // Shared with the store, so a test can look at what the store handed over.
    std::shared_ptr<TestSupport::FakeBinaryProtocolLayout> layout =
        std::make_shared<TestSupport::FakeBinaryProtocolLayout>();
    ConfigService store{layout};
    Engine::ConsoleCapture capture;
};

// Records the flag after each load, which gives four times false and then true. Empty objects are
// enough: the flag depends on documents being held, not on their content.
TEST_F(ConfigServiceTest, IsConfigLoadedOnlyAfterTheFifthDocument) {
    std::vector<bool> loaded;
    store.LoadGameConfig("{}");
    loaded.push_back(store.IsConfigLoaded());
    store.LoadAppConfig("{}");
    loaded.push_back(store.IsConfigLoaded());
    store.LoadEnemyConfig("{}");
    loaded.push_back(store.IsConfigLoaded());
    store.LoadPlayerConfig("{}");
    loaded.push_back(store.IsConfigLoaded());
    store.LoadMapsConfig("{}");
    loaded.push_back(store.IsConfigLoaded());
    EXPECT_EQ(loaded, (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(ConfigServiceTest, WritesOneSuccessLinePerDocument) {
    LoadAllValid();
    // Compares the whole list, so an extra line, a missing line or a different order fails as
    // well. The app line shows 10 because "{}" leaves the zoom speed at its default, and "none"
    // because there is no protocol section.
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{
                  Info("GameConfig загружен успешно. SomeBoolValue: True, SomeIntValue: 5"),
                  Info("AppConfig загружен успешно. CameraZoomSpeed: 10, Binary Protocol: none"),
                  Info("EnemyConfig загружен успешно. EnemyHumanWalkingSpeed: 1.5"),
                  Info("PlayerConfig загружен успешно. PlayerWalkingSpeed: 3"),
                  Info("MapsConfig загружен успешно. Количество карт: 2"),
              }));
    ASSERT_TRUE(store.PlayerConfig());
    EXPECT_FLOAT_EQ(store.PlayerConfig()->PlayerWalkingSpeed(), 3);
}

// Empty text gets its own message and does not reach the message for failed deserialization.
TEST_F(ConfigServiceTest, EmptyTextIsReportedAndChangesNothing) {
    store.LoadGameConfig("");
    store.LoadAppConfig("");
    store.LoadEnemyConfig("");
    store.LoadPlayerConfig("");
    store.LoadMapsConfig("");
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{
                                   Error("GameConfig JSON пустой"),
                                   Error("AppConfig JSON пустой"),
                                   Error("EnemyConfig JSON пустой"),
                                   Error("PlayerConfig JSON пустой"),
                                   Error("MapsConfig JSON пустой"),
                               }));
    EXPECT_FALSE(store.GameConfig());
    EXPECT_FALSE(store.IsConfigLoaded());
}

// Covers three ways to fail: text that is not JSON, a string where a number belongs, and a root
// that is an array. Each writes one error line, and the store stays as it was after the five valid
// loads.
TEST_F(ConfigServiceTest, MalformedOrMistypedTextKeepsTheHeldDocumentAndTheFlag) {
    LoadAllValid();
    // Taken before the failing loads, so that the comparison at the end can tell a kept document
    // from a replaced one.
    const auto heldApp = store.AppConfig();
    capture.Clear();
    store.LoadAppConfig("{not json");
    store.LoadAppConfig(R"({"ui":{"cameraZoomSpeed":"fast"}})");
    store.LoadPlayerConfig("[1]");
    const auto lines = capture.Texts();
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with this text. What follows is the parser's own message, whose wording is not fixed here.
    EXPECT_EQ(lines[0].rfind(Error("Ошибка десериализации AppConfig: "), 0), 0u) << lines[0];
    // A line longer than the prefix proves that some detail of the failure was appended.
    EXPECT_GT(lines[0].size(), Error("Ошибка десериализации AppConfig: ").size());
    EXPECT_EQ(lines[1].rfind(Error("Ошибка десериализации AppConfig: "), 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(Error("Ошибка десериализации PlayerConfig: "), 0), 0u) << lines[2];
    EXPECT_EQ(store.AppConfig(), heldApp);
    EXPECT_TRUE(store.IsConfigLoaded());
}

// "null" is valid JSON, so this is not a parsing failure. With the other four documents held, the
// false flag can come only from the maps document.
TEST_F(ConfigServiceTest, NullMapsDocumentIsHeldAbsentWithItsOwnErrorLine) {
    store.LoadGameConfig("{}");
    store.LoadAppConfig("{}");
    store.LoadEnemyConfig("{}");
    store.LoadPlayerConfig("{}");
    capture.Clear();
    store.LoadMapsConfig("null");
    EXPECT_FALSE(store.IsConfigLoaded());
    EXPECT_FALSE(store.MapsConfig());
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{Error("MapsConfig == null после десериализации")}));
}

// In contrast to malformed text, a null removes the document held before. The two loads report it
// differently: the player document has its own null message, while the game document goes through
// the deserialization error, yet both end up absent.
TEST_F(ConfigServiceTest, NullDocumentReplacesAnEarlierOneAndClearsTheFlag) {
    LoadAllValid();
    capture.Clear();
    store.LoadPlayerConfig("null");
    store.LoadGameConfig(" null ");
    EXPECT_FALSE(store.PlayerConfig());
    EXPECT_FALSE(store.GameConfig());
    EXPECT_FALSE(store.IsConfigLoaded());
    const auto lines = capture.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Error("PlayerConfig == null после десериализации"));
    EXPECT_EQ(lines[1].rfind(Error("Ошибка десериализации GameConfig: "), 0), 0u) << lines[1];
    EXPECT_FALSE(capture.Contains("загружен успешно"));
}

// A maps document without a "maps" key still counts as held, so the flag turns true. There is no
// map count to report, and the store stays silent.
TEST_F(ConfigServiceTest, EmptyMapsDocumentIsHeldWithoutSuccessLine) {
    store.LoadGameConfig("{}");
    store.LoadAppConfig("{}");
    store.LoadEnemyConfig("{}");
    store.LoadPlayerConfig("{}");
    capture.Clear();
    store.LoadMapsConfig("{}");
    EXPECT_TRUE(store.IsConfigLoaded());
    EXPECT_TRUE(capture.Texts().empty());
}

// The version appears in the log line and in the recorded layout, so the section must reach both
// places from one load.
TEST_F(ConfigServiceTest, BinaryProtocolSectionIsHandedToTheCodecAndNamesItsVersion) {
    store.LoadAppConfig(
        R"({"ui":{"cameraZoomSpeed":12.5},"binaryProtocol":{"version":"2.1","clientInput":{"opCode":100}}})");
    EXPECT_TRUE(
        capture.Contains(Info("AppConfig загружен успешно. CameraZoomSpeed: 12.5, Binary Protocol: 2.1")));
    // ASSERT guards the indexing below; with no recorded layout, layouts[0] would be out of
    // bounds.
    ASSERT_EQ(layout->layouts.size(), 1u);
    EXPECT_EQ(layout->layouts[0].version, "2.1");
    ASSERT_TRUE(layout->layouts[0].clientInput.has_value());
    EXPECT_EQ(layout->layouts[0].clientInput->opCode, 100);

    // Without the section the codec is told nothing and keeps what it had.
    store.LoadAppConfig("{}");
    EXPECT_EQ(layout->layouts.size(), 1u);

    // A section without a version is written as "none".
    capture.Clear();
    store.LoadAppConfig(R"({"binaryProtocol":{}})");
    EXPECT_TRUE(capture.Contains("Binary Protocol: none"));
}

}  // namespace
