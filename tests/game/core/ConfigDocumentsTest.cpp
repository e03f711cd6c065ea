/*
 * Parses literal JSON texts into the config documents and checks what their getters and section
 * structs then report. Each text goes through one helper that runs the document type's from_json,
 * so parsing, key names, defaults and type checks are tested together, without files or services.
 * The cases separate three situations: a section that is absent, a section that is present but
 * lacks keys, and a value that was given. The last test covers texts whose values have the wrong
 * type or range, where reading has to throw instead of yielding a document.
 */
#include "game/core/Configs/AppConfig.h"
#include "game/core/Configs/EnemyConfig.h"
#include "game/core/Configs/GameConfig.h"
#include "game/core/Configs/MapsConfig.h"
#include "game/core/Configs/PlayerConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

// The unqualified from_json call is resolved by argument-dependent lookup, so T needs that
// function in its own namespace or as a friend, as well as a default constructor. Exceptions from
// parsing or conversion pass straight to the caller, which the rejection test relies on.
template <typename T>
T Read(const char* text) {
    T document;
    from_json(nlohmann::json::parse(text), document);
    return document;
}

// The getter returns double so that float, integer and bool getters fit one table; a bool arrives
// as 0 or 1.
struct GetterCase {
    const char* name;
    const char* document;
    std::function<double(const Configs::AppConfig&)> getter;
    double expected;
};

class AppConfigGetters : public testing::TestWithParam<GetterCase> {};

// Runs one row of the table: parse the text, call the getter, compare.
TEST_P(AppConfigGetters, FallBackToTheSectionDefaults) {
    const GetterCase& c = GetParam();
    const auto config = Read<Configs::AppConfig>(c.document);
    // Both sides are narrowed to float first. A float 0.1 widened to double differs from the
    // double literal 0.1, but after narrowing the two are the same value.
    EXPECT_FLOAT_EQ(static_cast<float>(c.getter(config)), static_cast<float>(c.expected)) << c.document;
}

using App = Configs::AppConfig;
// Rows come in up to three kinds per setting: section missing, section present without the key,
// and key given. "QueueSizeFromPartialNetwork" gives only tickRate and still expects 100, so one
// given key must not disturb the defaults of its neighbours. The last argument names the cases,
// and gtest accepts only unique names of letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Table, AppConfigGetters,
    testing::Values(
        GetterCase{"ZoomSpeedWithoutUi", "{}", [](const App& a) { return a.CameraZoomSpeed(); }, 10},
        GetterCase{"ZoomMinWithoutUi", "{}", [](const App& a) { return a.CameraZoomMin(); }, 10},
        GetterCase{"ZoomMaxWithoutUi", "{}", [](const App& a) { return a.CameraZoomMax(); }, 60},
        GetterCase{"ZoomMaxFromEmptyUi", R"({"ui":{}})", [](const App& a) { return a.CameraZoomMax(); }, 60},
        GetterCase{"ZoomMaxGiven", R"({"ui":{"cameraZoomMax":80}})",
                   [](const App& a) { return a.CameraZoomMax(); }, 80},
        GetterCase{"BinaryWithoutNetwork", "{}", [](const App& a) { return a.UseBinaryProtocol(); }, 0},
        GetterCase{"BinaryGiven", R"({"network":{"useBinaryProtocol":true}})",
                   [](const App& a) { return a.UseBinaryProtocol(); }, 1},
        GetterCase{"TickRateWithoutNetwork", "{}", [](const App& a) { return a.TickRate(); }, 20},
        GetterCase{"TickRateGiven", R"({"network":{"tickRate":30}})",
                   [](const App& a) { return a.TickRate(); }, 30},
        GetterCase{"QueueSizeWithoutNetwork", "{}", [](const App& a) { return a.MaxInputQueueSize(); }, 100},
        GetterCase{"QueueSizeFromPartialNetwork", R"({"network":{"tickRate":30}})",
                   [](const App& a) { return a.MaxInputQueueSize(); }, 100},
        GetterCase{"ErrorThresholdWithoutNetwork", "{}",
                   [](const App& a) { return a.PositionErrorThreshold(); }, 1},
        GetterCase{"DelayWithoutNetwork", "{}", [](const App& a) { return a.InterpolationDelay(); }, 0.1},
        GetterCase{"DebugLogsWithoutNetwork", "{}", [](const App& a) { return a.EnableNetworkDebugLogs(); },
                   0},
        GetterCase{"GizmosWithoutNetwork", "{}", [](const App& a) { return a.ShowInterpolationGizmos(); },
                   0}),
    [](const testing::TestParamInfo<GetterCase>& param) { return std::string(param.param.name); });

// An absent section is a null pointer, not a section filled with defaults. Code that reads a
// section directly has to check for null, while the getters in the table above can be called
// regardless.
TEST(AppConfig, EmptyDocumentHasFourAbsentSections) {
    const auto config = Read<Configs::AppConfig>("{}");
    EXPECT_EQ(config.Ui(), nullptr);
    EXPECT_EQ(config.Network(), nullptr);
    EXPECT_EQ(config.BinaryProtocol(), nullptr);
    EXPECT_EQ(config.ClientInterpolation(), nullptr);
}

// An empty object is enough to make a section exist with its defaults. The unknown key holds an
// array to show that unrecognised content is skipped whatever its shape.
TEST(AppConfig, PresentSectionsTakeTheirDefaultsForMissingKeys) {
    const auto config =
        Read<Configs::AppConfig>(R"({"network":{},"clientInterpolation":{},"unknown":[1,2]})");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer and the test must
    // stop here if it is null.
    ASSERT_NE(config.Network(), nullptr);
    const Configs::NetworkConfig& network = *config.Network();
    EXPECT_FLOAT_EQ(network.tickRate, 20);
    EXPECT_EQ(network.maxInputQueueSize, 100);
    EXPECT_FALSE(network.useBinaryProtocol);
    EXPECT_FLOAT_EQ(network.interpolationDelay, 0.1f);
    EXPECT_FALSE(network.enableNetworkDebugLogs);
    EXPECT_FLOAT_EQ(network.positionErrorThreshold, 1);
    EXPECT_FALSE(network.showInterpolationGizmos);
    ASSERT_NE(config.ClientInterpolation(), nullptr);
    const Configs::ClientInterpolationConfig& interpolation = *config.ClientInterpolation();
    EXPECT_FLOAT_EQ(interpolation.maxBufferAge, 2);
    EXPECT_FLOAT_EQ(interpolation.sendInterval, 0.1f);
    EXPECT_FLOAT_EQ(interpolation.ignoreDistance, 1);
    EXPECT_FLOAT_EQ(interpolation.correctDistance, 2.5f);
    EXPECT_FLOAT_EQ(interpolation.teleportDistance, 5);
    EXPECT_FLOAT_EQ(interpolation.jitterBufferDelay, 0.075f);
    EXPECT_FLOAT_EQ(interpolation.teleportThreshold, 3);
    EXPECT_FLOAT_EQ(interpolation.minDistanceToTarget, 0.5f);
}

// clientInput leaves out "size" and "playerFields", while deltaUpdate gives a size of 0 and an
// empty field list. The first must read as no value and the second as a present zero or empty
// list, so a reader can tell "not stated" from "stated as nothing".
TEST(BinaryProtocolSpec, OptionalSizesAndListsAreDistinctFromZeroAndEmpty) {
    const auto config = Read<Configs::AppConfig>(R"({"binaryProtocol":{
        "version":"1.2",
        "clientInput":{"opCode":100,"fields":[{"name":"sequence_number","size":4,"type":"u32","offset":0}]},
        "deltaUpdate":{"opCode":12,"size":0,"headerSize":12,"fields":[],"playerFields":[{"name":"user_id","size":36}]}
    }})");
    ASSERT_NE(config.BinaryProtocol(), nullptr);
    const Configs::BinaryProtocolSpec& spec = *config.BinaryProtocol();
    EXPECT_EQ(spec.version, "1.2");
    ASSERT_TRUE(spec.clientInput);
    EXPECT_EQ(spec.clientInput->opCode, 100);
    EXPECT_FALSE(spec.clientInput->size.has_value());
    EXPECT_FALSE(spec.clientInput->playerFields.has_value());
    ASSERT_TRUE(spec.clientInput->fields);
    ASSERT_EQ(spec.clientInput->fields->size(), 1u);
    EXPECT_EQ((*spec.clientInput->fields)[0].name, "sequence_number");
    EXPECT_EQ((*spec.clientInput->fields)[0].type, "u32");
    ASSERT_TRUE(spec.deltaUpdate);
    // Comparing an optional with a plain number is false when the optional is empty, so this line
    // proves both that the size is present and that it is 0.
    EXPECT_EQ(spec.deltaUpdate->size, 0);
    EXPECT_EQ(spec.deltaUpdate->headerSize, 12);
    EXPECT_FALSE(spec.deltaUpdate->playerSize.has_value());
    ASSERT_TRUE(spec.deltaUpdate->fields);
    EXPECT_TRUE(spec.deltaUpdate->fields->empty());
    EXPECT_FALSE(spec.worldSnapshot.has_value());
}

// These documents have no sections: a missing number reads as 0, as PlayerRunningSpeed and the
// reward's PriceType show.
TEST(ConfigDocuments, ReadTheirMembersByTheirKeys) {
    const auto player =
        Read<Configs::PlayerConfig>(R"({"playerWalkingSpeed":3.5,"attackingMeleeCooldown":1})");
    EXPECT_FLOAT_EQ(player.PlayerWalkingSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(player.PlayerRunningSpeed(), 0);
    EXPECT_FLOAT_EQ(player.AttackingMeleeCooldown(), 1);

    const auto enemy = Read<Configs::EnemyConfig>(R"({"trooperRunningSpeed":4})");
    EXPECT_FLOAT_EQ(enemy.TrooperRunningSpeed(), 4);
    EXPECT_FLOAT_EQ(enemy.EnemyHumanWalkingSpeed(), 0);

    const auto game = Read<Configs::GameConfig>(
        R"({"someBoolValue":true,"someIntValue":7,"someStringValue":"s","someList":[{"id":"a","price":5,"rewardType":2}]})");
    EXPECT_TRUE(game.SomeBoolValue());
    EXPECT_EQ(game.SomeIntValue(), 7);
    EXPECT_EQ(game.SomeStringValue(), "s");
    ASSERT_EQ(game.SomeList().size(), 1u);
    EXPECT_EQ(game.SomeList()[0].Id(), "a");
    EXPECT_EQ(game.SomeList()[0].Price(), 5);
    EXPECT_EQ(game.SomeList()[0].RewardType(), 2);
    EXPECT_EQ(game.SomeList()[0].PriceType(), 0);
}

// The entry carries both "map_id" and "mapId". MapId() must return "m1", which shows that the
// camel-case spelling is not taken as an alias, even though it comes later in the text.
TEST(MapsConfig, ReadsSnakeCaseKeysAndKeepsAbsentMapsApartFromEmpty) {
    const auto maps =
        Read<Configs::MapsConfig>(R"({"maps":[{"map_id":"m1","name":"N","max_players":8,"size":2.5,
        "spawn_points":[{"position":{"x":1,"y":2,"z":3},"rotation":90}],"mapId":"ignored"}]})");
    ASSERT_TRUE(maps.Maps());
    ASSERT_EQ(maps.Maps()->size(), 1u);
    const Configs::MapData& map = (*maps.Maps())[0];
    EXPECT_EQ(map.MapId(), "m1");
    EXPECT_EQ(map.MaxPlayers(), 8);
    EXPECT_FLOAT_EQ(map.Size(), 2.5f);
    ASSERT_EQ(map.SpawnPoints().size(), 1u);
    EXPECT_EQ(map.SpawnPoints()[0].Position().ToVector3(), Engine::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(map.SpawnPoints()[0].Rotation(), 90);

    // Without the key the list has no value; with "[]" it has a value that is empty.
    EXPECT_FALSE(Read<Configs::MapsConfig>("{}").Maps().has_value());
    EXPECT_TRUE(Read<Configs::MapsConfig>(R"({"maps":[]})").Maps()->empty());
}

TEST(ConfigDocuments, RejectValuesOfTheWrongType) {
    EXPECT_ANY_THROW(Read<Configs::AppConfig>(R"({"network":{"tickRate":"fast"}})"));
    // A fraction cannot become an integer setting and must not be truncated to 1. The final check
    // of this test is the counterpart: 50.0 has no fractional part and is accepted as 50.
    EXPECT_ANY_THROW(Read<Configs::AppConfig>(R"({"network":{"maxInputQueueSize":1.5}})"));
    // 4294967296 is 2 to the power 32, which would wrap to 0 in a 32-bit integer if the range were
    // not checked.
    EXPECT_ANY_THROW(Read<Configs::AppConfig>(R"({"network":{"maxInputQueueSize":4294967296}})"));
    EXPECT_ANY_THROW(Read<Configs::AppConfig>(R"({"network":{"tickRate":1e39}})"));  // beyond float
    EXPECT_ANY_THROW(Read<Configs::AppConfig>(R"({"ui":[]})"));
    // The text is valid JSON, but the root of a document has to be an object.
    EXPECT_ANY_THROW(Read<Configs::AppConfig>("[]"));
    EXPECT_ANY_THROW(Read<Configs::MapsConfig>(R"({"maps":{}})"));
    EXPECT_EQ(Read<Configs::AppConfig>(R"({"network":{"maxInputQueueSize":50.0}})").MaxInputQueueSize(), 50);
}

}  // namespace
