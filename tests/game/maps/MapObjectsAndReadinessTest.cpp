/*
 * Covers work on a map once it is placed: finding its objects and their properties, waiting for
 * its tiles, and announcing that it is ready. The finder and the checker take a root and search
 * below it, so the tests build small hierarchies by hand. Waits on tiles move only when the
 * harness steps a frame, so those tests start the wait, step, and then ask whether it completed.
 * The gate needs no objects: marking opens it and runs its handlers, and a reset drops them.
 */
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"
#include "engine/tiled/TiledMapInstance.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/maps/Maps/MapReadinessChecker.h"
#include "game/maps/Services/MapReadyGate.h"
#include "tests/game/maps/MapsTestSupport.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using Engine::Scene::GameObject;
using Maps::MapObjectFinder;

// Attaches the properties component even when no properties are given. Every value is stored with
// the type "string", so the typed getters have to parse text.
GameObject& Child(GameObject& parent, const std::string& name,
                  std::map<std::string, std::string> properties = {}) {
    GameObject& child = GameObject::Create(name, &parent.transform());
    auto& component = child.AddComponent<Engine::Tiled::TiledCustomProperties>();
    for (auto& [key, value] : properties) {
        component.properties.items.push_back({key, "string", value});
    }
    return child;
}

class MapObjectFinderTest : public ::testing::Test {
protected:
    TestSupport::FrameHarness harness;
    // Contains "Camera_Bounds" without being equal to it: a search that accepted partial names
    // would return this root before the child that is meant.
    GameObject& root = GameObject::Create("Map_Camera_Bounds");
    GameObject& objects = GameObject::Create("objects", &root.transform());
};

TEST_F(MapObjectFinderTest, NamesMatchIgnoringCaseInHierarchyOrderInactiveIncluded) {
    GameObject& bounds = Child(objects, "camera_bounds");
    bounds.SetActive(false);
    Child(objects, "Spawn_Player_A");
    GameObject& nested = Child(objects, "group");
    Child(nested, "spawn_player_b");
    // Lacks the final underscore, so the prefix "spawn_player_" must pass it over.
    Child(objects, "spawn_player");
    // An object without a name exists, and yet searching for an empty name must give null.
    Child(objects, "");

    EXPECT_EQ(MapObjectFinder::FindByName(&root, "CAMERA_BOUNDS"), &bounds);
    EXPECT_EQ(MapObjectFinder::FindByName(&root, "map_camera_bounds"), &root);
    EXPECT_EQ(MapObjectFinder::FindByName(nullptr, "x"), nullptr);
    EXPECT_EQ(MapObjectFinder::FindByName(&root, ""), nullptr);

    auto sequence = MapObjectFinder::FindAllByPrefix(&root, "spawn_player_");
    std::vector<std::string> names;
    for (GameObject* object : sequence) {
        names.push_back(object->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Spawn_Player_A", "spawn_player_b"}));
    Child(objects, "spawn_player_c");
    EXPECT_EQ(sequence.ToVector().size(), 3u);  // a new enumeration gathers again
    EXPECT_TRUE(MapObjectFinder::FindAllByPrefix(&root, "").ToVector().empty());
}

TEST_F(MapObjectFinderTest, SpawnPointIsARandomPrefixedOneAndTheBareNameOnlyWithoutThem) {
    // The bare name serves only while no prefixed point exists; once the two below are added, it
    // must not be picked again.
    GameObject& fallback = Child(objects, "spawn_player");
    EXPECT_EQ(MapObjectFinder::FindRandomSpawnPoint(&root), &fallback);
    GameObject& a = Child(objects, "Spawn_Player_A");
    GameObject& b = Child(objects, "spawn_player_b");
    int picksOfA = 0;
    for (int i = 0; i < 400; ++i) {
        GameObject* picked = MapObjectFinder::FindRandomSpawnPoint(&root);
        ASSERT_TRUE(picked == &a || picked == &b);
        picksOfA += picked == &a ? 1 : 0;
    }
    // A fair choice between two gives about 200 of 400 with a standard deviation of 10. The limits
    // are eight deviations away, so chance practically never breaks them, while a picker that
    // favours one point strongly does.
    EXPECT_GT(picksOfA, 120);
    EXPECT_LT(picksOfA, 280);
    EXPECT_EQ(MapObjectFinder::FindRandomSpawnPoint(nullptr), nullptr);
}

// An expected -7 means that the text was refused, because the test passes -7 as the fallback for
// both number types.
struct PropertyCase {
    std::string text;
    std::int32_t asInt;
    float asFloat;
    bool asBool;
};

class PropertyParsing : public ::testing::TestWithParam<PropertyCase> {
protected:
    TestSupport::FrameHarness harness;
};

TEST_P(PropertyParsing, ReadsTextIndependentlyOfTheLanguageOrFallsBack) {
    GameObject& root = GameObject::Create("root");
    GameObject& object = Child(root, "o", {{"p", GetParam().text}});
    EXPECT_EQ(MapObjectFinder::GetIntProperty(&object, "p", -7), GetParam().asInt);
    EXPECT_FLOAT_EQ(MapObjectFinder::GetFloatProperty(&object, "p", -7.0f), GetParam().asFloat);
    EXPECT_EQ(MapObjectFinder::GetBoolProperty(&object, "p", false), GetParam().asBool);
    EXPECT_EQ(MapObjectFinder::GetStringProperty(&object, "p"), GetParam().text);
}

// Numbers must fit as a whole: "4.2" and "1e3" are floats but no ints, and "1,5" is neither,
// whatever the language. 99999999999 exceeds the 32-bit maximum of 2147483647, so only the float
// reads it. Surrounding spaces are ignored, and so is letter case in " TRUE ".
INSTANTIATE_TEST_SUITE_P(
    Texts, PropertyParsing,
    ::testing::Values(PropertyCase{" 42 ", 42, 42.0f, false}, PropertyCase{"4.2", -7, 4.2f, false},
                      PropertyCase{"-3", -3, -3.0f, false}, PropertyCase{"+5", 5, 5.0f, false},
                      PropertyCase{"1e3", -7, 1000.0f, false}, PropertyCase{"1,5", -7, -7.0f, false},
                      PropertyCase{" TRUE ", -7, -7.0f, true},
                      PropertyCase{"99999999999", -7, 99999999999.0f, false}),
    [](const auto& testCase) { return TestSupport::CaseName(testCase.param.text); });

TEST_F(MapObjectFinderTest, PropertiesNeedTheImportersComponent) {
    // Created directly instead of through Child, so it has no properties component; the getters
    // then return the caller's default, as they do for a null object.
    GameObject& plain = GameObject::Create("plain", &objects.transform());
    EXPECT_FALSE(MapObjectFinder::HasProperty(&plain, "p"));
    EXPECT_EQ(MapObjectFinder::GetStringProperty(&plain, "p", "d"), "d");
    EXPECT_EQ(MapObjectFinder::GetStringProperty(nullptr, "p", "d"), "d");
    GameObject& entry = Child(objects, "raid_entry_x", {{"raid_name", "Поле"}});
    EXPECT_TRUE(MapObjectFinder::HasProperty(&entry, "raid_name"));
    // Property keys are case-sensitive, unlike object names.
    EXPECT_FALSE(MapObjectFinder::HasProperty(&entry, "Raid_Name"));
    EXPECT_TRUE(MapObjectFinder::GetBoolProperty(&entry, "missing", true));
}

class ReadinessTest : public ::testing::Test {
protected:
    void SetUp() override { log = MapsTest::CapturedLog::Install(); }
    void TearDown() override {
        harness.Teardown();
        Logging::Logger::SetInstance(nullptr);
    }
    std::shared_ptr<MapsTest::CapturedLog> log;
    TestSupport::FrameHarness harness;
};

TEST_F(ReadinessTest, MapWithTilesIsReadyOneFrameAfterTheCall) {
    GameObject& root = GameObject::Create("Map_x");
    auto& layer = GameObject::Create("ground", &root.transform()).AddComponent<Engine::Render::Tilemap>();
    layer.SetTile({3, 3, 0}, std::make_shared<Engine::Render::Tile>());
    // Setting and then clearing a far tile leaves the bounds stretched out to it. The check has to
    // shrink them back to the one cell at (3, 3, 0).
    layer.SetTile({50, 50, 0}, std::make_shared<Engine::Render::Tile>());
    layer.SetTile({50, 50, 0}, nullptr);
    auto wait = Maps::MapReadinessChecker::WaitUntilRenderedAsync(&root, 5.0f);
    EXPECT_FALSE(wait.IsCompleted());
    harness.Step();
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_EQ(layer.CellBounds(), (Engine::Render::BoundsInt{{3, 3, 0}, {1, 1, 1}}));  // shrunk by the check
}

// No harness step is needed here: without tile layers or without a root the returned task is
// already complete.
TEST_F(ReadinessTest, MapWithoutTileLayersOrRootCompletesAtOnce) {
    GameObject& root = GameObject::Create("Map_empty");
    EXPECT_TRUE(Maps::MapReadinessChecker::WaitUntilRenderedAsync(&root, 5.0f).IsCompleted());
    EXPECT_TRUE(log->Has("debug", "Map has no tilemaps, nothing to wait for"));
    EXPECT_TRUE(Maps::MapReadinessChecker::WaitUntilRenderedAsync(nullptr, 5.0f).IsCompleted());
}

TEST_F(ReadinessTest, EmptyLayersTimeOutAfterFiveSecondsOfRealTime) {
    GameObject& root = GameObject::Create("Map_blank");
    GameObject::Create("ground", &root.transform()).AddComponent<Engine::Render::Tilemap>();
    auto wait = Maps::MapReadinessChecker::WaitUntilRenderedAsync(&root, 5.0f);
    // Four steps of one second stay below the limit of 5; two more bring the total to 6 and pass
    // it. The wait then completes with a warning instead of failing, so the caller goes on.
    harness.Step(4, 1.0);
    EXPECT_FALSE(wait.IsCompleted());
    harness.Step(2, 1.0);
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_TRUE(log->Has("warning", "Таймаут ожидания готовности тайлмапа (5с) — продолжаем"));
}

TEST(MapReadyGate, HandlersRunOnceInOrderAndResetDropsThem) {
    TestSupport::FrameHarness harness;
    Services::MapReadyGate gate;
    std::vector<std::string> calls;
    gate.AddOnReady([&] { calls.push_back("old"); });
    gate.Reset();
    // Records what IsReady says inside the handler: "first ready" proves that the gate opens
    // before its handlers run.
    gate.AddOnReady([&] { calls.push_back(gate.IsReady() ? "first ready" : "first closed"); });
    const auto second = gate.AddOnReady([&] { calls.push_back("second"); });
    const auto third = gate.AddOnReady([&] { calls.push_back("third"); });
    gate.RemoveOnReady(second);
    gate.MarkReady();
    // The second mark must add nothing, as the handlers have already had their one run. "old" went
    // with the reset and "second" was removed by its token, which leaves two calls.
    gate.MarkReady();
    EXPECT_EQ(calls, (std::vector<std::string>{"first ready", "third"}));
    EXPECT_TRUE(gate.WaitUntilReadyAsync().IsCompleted());
    (void)third;
}

TEST(MapReadyGate, AWaitCompletesOnTheNextMarkAndLeavesNoHandlerBehind) {
    TestSupport::FrameHarness harness;
    Services::MapReadyGate gate;
    int others = 0;
    gate.AddOnReady([&] { ++others; });
    auto wait = gate.WaitUntilReadyAsync();
    EXPECT_FALSE(wait.IsCompleted());
    gate.MarkReady();
    EXPECT_TRUE(wait.IsCompleted());
    gate.Reset();
    gate.AddOnReady([&] { ++others; });
    gate.MarkReady();
    // One handler ran at each mark, 1 + 1 = 2. The first was used up by its mark and did not run
    // again after the reset.
    EXPECT_EQ(others, 2);
}

}  // namespace
