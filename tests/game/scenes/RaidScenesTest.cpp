// The two raid scenes' boots against fakes of the map loader, the match and the networking manager,
// with the real map-ready gate, event bus, loading screen and spawn manager.
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiResources.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/maps/Services/MapReadyGate.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/scenes/SceneBootLoaders/RaidBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidOfflineBootLoader.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/LoadingScreen/LoadingScreenService.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeMapLoaderService.h"
#include "tests/support/FakeMatchmakingService.h"
#include "tests/support/FakeNetworkingManager.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Scene::GameObject;
using SceneBootLoaders::RaidBootLoader;
using SceneBootLoaders::RaidOfflineBootLoader;
using Services::RaidSessionContext;

// SetUp puts this slug into both the session context and the fake catalog, so a test starts with a
// map that can be loaded. The expected announcements and console messages below spell the same
// text out and have to change with it.
constexpr const char* SLUG = "birch_grove";

// The fakes in the application container, the scenes "Raid", "RaidOffline" and an empty "Shelter",
// and a player template without parts. Each test sets the session context and the catalog.
class RaidScenes : public ::testing::Test {
protected:
    // All bindings and scene builders are in place before a scene loads. The builders run at load
    // time, so a test can still change the slug, the catalog, inMatch or withSpawnManager until it
    // enters its scene.
    void SetUp() override {
        Engine::Ui::UiResources::SetRoot(SCENES_TEST_CONTENT_DIR);
        auto& project = harness.Project();
        project.BindInstance<Interfaces::IMapLoaderService>(maps);
        // Bound by type rather than as an instance, so the fixture holds no pointer to the
        // service. The tests observe it through the UI driver and by looking up its game object.
        project.Bind<Ui::LoadingScreen::ILoadingScreenService, Ui::LoadingScreen::LoadingScreenService>();
        project.BindInstance<Interfaces::IMapReadyGate>(gate);
        project.BindInstance<Services::IEventBus>(bus);
        project.BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        project.BindInstance<Interfaces::INetworkingManager>(networking);
        project.BindInstance<Interfaces::INakamaService>(nakama);
        auto& scenes = harness.Scenes();
        scenes.RegisterTemplate("TestPlayer", [](GameObject&) {});
        scenes.RegisterScene("Raid", [](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("RaidBootLoader").AddComponent<RaidBootLoader>();
        });
        // Captures the fixture because withSpawnManager is read when the scene is built, which
        // lets a test switch it off after SetUp has run.
        scenes.RegisterScene("RaidOffline", [this](Engine::Scene::Scene& scene) {
            auto& boot =
                scene.CreateGameObject("RaidOfflineBootLoader").AddComponent<RaidOfflineBootLoader>();
            if (withSpawnManager) {
                auto& spawner = scene.CreateGameObject("Spawner").AddComponent<Network::PlayerSpawnManager>();
                spawner.SetPlayerPrefab("TestPlayer");
                boot.playerSpawnManager = &spawner;
            }
        });
        scenes.RegisterScene("Shelter", [](Engine::Scene::Scene&) {});
        // Notes the gate's state at the moment of the event, not afterwards. An entry such as
        // "birch_grove:raid:closed" therefore shows that the map was announced before the gate
        // opened.
        bus->Subscribe(Services::EventHandler<Events::MapLoadedEvent>(
            this, "OnMapLoaded", [this](const Events::MapLoadedEvent& evt) {
                announced.push_back(evt.LocationSlug + ":" + evt.LocationType +
                                    (gate->IsReady() ? ":open" : ":closed"));
            }));
        // The session context is static and outlives a test, so it is reset here and again in
        // TearDown. Otherwise a slug set by one test would leak into the next.
        RaidSessionContext::Reset();
        RaidSessionContext::LocationSlug = SLUG;
        maps->available = {SLUG};
        matchmaking->inMatch = true;
    }
    void TearDown() override {
        // The scenes go down before the context is reset, so code that runs during their teardown
        // still finds the session values of the test.
        harness.Teardown();
        RaidSessionContext::Reset();
    }

    // Enters the scene with the gate left open by the scene before, and runs until the map is asked for.
    void Enter(const char* scene) {
        // Opening the gate first gives the check below its meaning: a gate that had not been
        // opened would look closed even if the scene did nothing to it.
        gate->MarkReady();
        ASSERT_TRUE(harness.LoadScene(scene));
        EXPECT_FALSE(gate->IsReady()) << "the gate must close as the scene wakes";
        // The result is ignored on purpose. The cases without a slug or a catalog entry also come
        // through here, and for them the wait may simply use up its 10 steps.
        harness.RunUntil([&] { return !maps->loads.empty(); }, 10);
    }
    // A map root in the active scene holding the named point objects.
    GameObject* MakeMap(const std::vector<std::pair<std::string, Engine::Vector3>>& points) {
        GameObject& root = GameObject::Create("map_root");
        for (const auto& [name, position] : points) {
            GameObject& point = GameObject::Create(name);
            // The parent is set before the position, so the point ends up at the given coordinates
            // whatever the reparenting does to its transform.
            point.transform().SetParent(&root.transform());
            point.transform().SetPosition(position);
        }
        return &root;
    }
    // Runs the frames of the tile wait, the loading screen's minimum time and the way back.
    void Settle(double seconds = 4.0) { harness.Step(static_cast<int>(seconds * 60)); }
    std::string LoadingStatus() {
        // An absent element gives an empty string, so a comparison fails with a readable mismatch
        // instead of asking the driver for the text of something that is not there.
        return driver.Exists("loading-status") ? driver.Text("loading-status") : "";
    }
    static bool LoadingScreenShown() {
        return GameObject::Find(Ui::LoadingScreen::LoadingScreenService::OBJECT_NAME) != nullptr;
    }

    // Members are destroyed in reverse order, so the driver outlives the harness. The fakes
    // declared after the harness would go before it, which is why TearDown takes the scenes down
    // explicitly while everything is still alive.
    Engine::Ui::UiDriver driver{1280, 720};
    TestSupport::FrameHarness harness;
    std::shared_ptr<TestSupport::FakeMapLoaderService> maps =
        std::make_shared<TestSupport::FakeMapLoaderService>();
    std::shared_ptr<Services::MapReadyGate> gate = std::make_shared<Services::MapReadyGate>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
    std::shared_ptr<TestSupport::FakeNetworkingManager> networking =
        std::make_shared<TestSupport::FakeNetworkingManager>();
    std::shared_ptr<MatchTests::FakeNakamaService> nakama = std::make_shared<MatchTests::FakeNakamaService>();
    // One entry per MapLoadedEvent, as slug, type and gate state. Comparing the whole vector also
    // proves that the event came exactly once.
    std::vector<std::string> announced;
    // Must be changed before the scene "RaidOffline" is entered, since a scene that is already
    // built does not look at it again.
    bool withSpawnManager = true;
};

// Walks the online boot in order: load request, progress, announcement with the gate closed, gate
// open, networking. The checks between the steps pin that order, so moving one of them changes
// what the test proves.
TEST_F(RaidScenes, OnlineRaidLoadsTheMapOpensTheGateAfterItAndThenStartsTheJoinedMatch) {
    Engine::ConsoleCapture console;
    Enter("Raid");
    ASSERT_EQ(maps->loads, std::vector<std::string>{SLUG});
    EXPECT_TRUE(LoadingScreenShown());
    maps->Progress(0.4f);
    EXPECT_EQ(driver.Text("loading-percent"), "40%");
    EXPECT_EQ(networking->initializeCalls, 0) << "the match waits for the map";
    maps->Finish(MakeMap({}));
    harness.Step();
    EXPECT_EQ(announced, std::vector<std::string>{"birch_grove:raid:closed"});
    // The gate may take some frames after the announcement, up to 30 here. The wait's own result
    // is not checked; the expectation after it reports a gate that stayed closed.
    harness.RunUntil([&] { return gate->IsReady(); }, 30);
    EXPECT_TRUE(gate->IsReady());
    // The final status and percentage have to be read before Settle, which runs long enough for
    // the loading screen to go away.
    EXPECT_EQ(LoadingStatus(), "Готово");
    EXPECT_EQ(driver.Text("loading-percent"), "100%");
    Settle();
    EXPECT_FALSE(LoadingScreenShown());
    EXPECT_EQ(networking->initializeCalls, 1);
    // SetUp marks the player as already in a match, so the boot has to start the networking
    // without sending a join of its own.
    EXPECT_TRUE(matchmaking->joins.empty()) << "the launcher has joined already";
    EXPECT_TRUE(console.Contains("Уже в матче, пропускаем JoinMatchAsync"));
    EXPECT_TRUE(console.Contains("=== Инициализация мультиплеера завершена ==="));
    EXPECT_EQ(matchmaking->leaves, 0);
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Raid");
}

TEST_F(RaidScenes, OnlineRaidOutsideAMatchJoinsOnceTheNetworkingIsUp) {
    // Overrides the joined state from SetUp before the scene loads, which sends the boot down the
    // path where it joins by itself.
    matchmaking->inMatch = false;
    Enter("Raid");
    maps->Finish(MakeMap({}));
    Settle();
    ASSERT_EQ(matchmaking->joins.size(), 1u);
    // SetUp puts no match id into the session context, and the join has to pass that on as an
    // empty optional rather than as an empty string.
    EXPECT_FALSE(matchmaking->joins[0].matchId.has_value());
}

// The first two failures are arranged before the scene is entered; the last two are answers to a
// load that has already been requested.
enum class MapFailure { NoSlug, NotInCatalog, LoadGivesNothing, LoadThrows };

// The name becomes the suffix of the generated test, and logged is a fragment that the console
// must contain after the failure.
struct MapFailureCase {
    MapFailure failure;
    const char* name;
    const char* logged;
};

class RaidSceneWithoutItsMap : public RaidScenes, public ::testing::WithParamInterface<MapFailureCase> {};

// A raid without its map is not played on an empty scene: the player is told, the match is left and
// the shelter loads; nobody acts (the gate stays closed) and the match networking never starts.
TEST_P(RaidSceneWithoutItsMap, SaysSoLeavesTheMatchAndGoesBackToTheShelter) {
    Engine::ConsoleCapture console;
    const MapFailure failure = GetParam().failure;
    if (failure == MapFailure::NoSlug) {
        RaidSessionContext::LocationSlug.reset();
    } else if (failure == MapFailure::NotInCatalog) {
        maps->available.clear();
    }
    Enter("Raid");
    if (failure == MapFailure::LoadGivesNothing) {
        maps->Finish(nullptr);
    } else if (failure == MapFailure::LoadThrows) {
        // The exception text is also the expected log fragment of this case, so the boot has to
        // pass the message on and not merely report that something failed.
        maps->Throw("bundle exploded");
    }
    // Three steps are enough for the failure text to appear but too few for the way back to begin,
    // so the zero leaves below show that the message comes first.
    harness.Step(3);
    EXPECT_EQ(LoadingStatus(), RaidBootLoader::MAP_FAILED_STATUS);
    EXPECT_EQ(matchmaking->leaves, 0) << "the screen says why before anything goes";
    // The limit of 600 steps is about ten seconds, which leaves room for the time the message
    // stays on the screen.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Scenes().ActiveScene().Name() == "Shelter"; }, 600));
    EXPECT_EQ(matchmaking->leaves, 1);
    EXPECT_FALSE(gate->IsReady());
    EXPECT_EQ(networking->initializeCalls, 0);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(LoadingScreenShown());
    EXPECT_TRUE(console.Contains(GetParam().logged));
    EXPECT_TRUE(console.Contains("покидаем матч и возвращаемся в убежище"));
    // inMatch is still true from SetUp, so this line would be logged if the boot went on to the
    // match after the failure.
    EXPECT_FALSE(console.Contains("Уже в матче"));
}

// GoogleTest builds the test names from the last argument, so the name of a case must be unique
// and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Failures, RaidSceneWithoutItsMap,
    ::testing::Values(MapFailureCase{MapFailure::NoSlug, "NoSlug", "RaidSessionContext.LocationSlug пуст"},
                      MapFailureCase{MapFailure::NotInCatalog, "NotInCatalog",
                                     "Карта 'birch_grove' недоступна в каталоге"},
                      MapFailureCase{MapFailure::LoadGivesNothing, "LoadGivesNothing",
                                     "AB карты 'birch_grove' не загрузилась"},
                      MapFailureCase{MapFailure::LoadThrows, "LoadThrows", "bundle exploded"}),
    [](const ::testing::TestParamInfo<MapFailureCase>& param) { return std::string(param.param.name); });

TEST_F(RaidScenes, QuittingTheRaidDisposesTheGameServerOnlyAfterTheLeaveHasFinished) {
    Engine::ConsoleCapture console;
    Enter("Raid");
    maps->Finish(MakeMap({}));
    Settle();
    // Set after the raid has settled, so that it holds back the leave caused by quitting. The
    // leave then counts as started but stays pending until FinishLeave, and the dispose count has
    // to stay at zero in between.
    matchmaking->holdLeave = true;
    harness.Scenes().SendApplicationQuit();
    harness.Step();
    EXPECT_EQ(matchmaking->leaves, 1);
    EXPECT_EQ(nakama->disposeCalls, 0);
    matchmaking->FinishLeave();
    harness.Step();
    EXPECT_EQ(nakama->disposeCalls, 1);
    EXPECT_TRUE(console.Contains("Приложение завершается, покидаем матч..."));
    EXPECT_TRUE(console.Contains("Успешно покинули матч"));
}

TEST_F(RaidScenes, LeavingTheRaidSceneLeavesTheMatch) {
    Enter("Raid");
    maps->Finish(MakeMap({}));
    Settle();
    ASSERT_TRUE(harness.LoadScene("Shelter"));
    harness.Step();
    // Exactly one leave is expected, so a scene change must not trigger a second one from another
    // teardown path.
    EXPECT_EQ(matchmaking->leaves, 1);
}

TEST_F(RaidScenes, OfflineRaidSpawnsTheLocalPlayerAtOneOfTheMapsPlayerSpawnPointsWithTheGateOpen) {
    Engine::ConsoleCapture console;
    RaidSessionContext::LocationSlug = "raid_field";
    // The catalog has to change together with the slug; with the entry from SetUp alone the new
    // map would count as unavailable.
    maps->available = {"raid_field"};
    // An optional separates two failures: no value means that no player was spawned, false means
    // that one was spawned while the gate was still closed.
    std::optional<bool> gateAtSpawn;
    bus->Subscribe(Services::EventHandler<Events::PlayerSpawnedEvent>(
        this, "OnPlayerSpawned", [&](const Events::PlayerSpawnedEvent&) { gateAtSpawn = gate->IsReady(); }));
    Enter("RaidOffline");
    maps->Finish(
        MakeMap({{"spawn_player_1", {4, 5, 0}}, {"spawn_player_2", {6, 7, 0}}, {"spawn_enemy", {9, 9, 0}}}));
    Settle();
    EXPECT_EQ(announced, std::vector<std::string>{"raid_field:raid_offline:closed"});
    ASSERT_TRUE(gateAtSpawn.has_value()) << "no player was spawned";
    EXPECT_TRUE(*gateAtSpawn);
    auto* spawner = Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>();
    GameObject* player = spawner->GetPlayerById(spawner->GetLocalPlayerId());
    ASSERT_NE(player, nullptr);
    const Engine::Vector3 at = player->transform().Position();
    // Either player point is accepted, (4, 5) or (6, 7), because the test does not fix the choice.
    // The enemy point at (9, 9) must not be used. The small whole numbers are exact as floats, so
    // plain equality works.
    EXPECT_TRUE((at.x == 4 && at.y == 5) || (at.x == 6 && at.y == 7)) << at.x << ", " << at.y;
    EXPECT_TRUE(console.Contains("Spawn point из карты: spawn_player_"));
    EXPECT_TRUE(console.Contains("=== Оффлайн-рейд готов ==="));
    EXPECT_FALSE(LoadingScreenShown());
}

TEST_F(RaidScenes, OfflineRaidWithoutItsMapStillFinishesTheScreenAndSpawnsAtTheOrigin) {
    maps->available.clear();
    // Enter is not used because it waits for a load request, and with an empty catalog none comes.
    // The opening of the gate is the event to wait for instead.
    gate->MarkReady();
    ASSERT_TRUE(harness.LoadScene("RaidOffline"));
    harness.RunUntil([&] { return gate->IsReady(); }, 30);
    EXPECT_EQ(LoadingStatus(), "Готово");
    EXPECT_EQ(driver.Text("loading-percent"), "100%");
    Settle();
    EXPECT_TRUE(maps->loads.empty());
    auto* boot = Engine::Scene::Object::FindObjectOfType<RaidOfflineBootLoader>();
    // With no map there are no spawn points, so the position stays at the origin, and the player
    // is still spawned there.
    EXPECT_EQ(boot->SpawnPosition().x, 0.0f);
    EXPECT_EQ(boot->SpawnPosition().y, 0.0f);
    auto* spawner = Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>();
    EXPECT_NE(spawner->GetPlayerById(spawner->GetLocalPlayerId()), nullptr);
    EXPECT_FALSE(LoadingScreenShown());
}

// The same input ends differently in the two scenes: without a slug the online raid keeps the gate
// closed and goes back to the shelter, while the offline raid opens the gate and stays where it
// is.
TEST_F(RaidScenes, OfflineRaidWithoutASlugOpensTheGateAndDoesNothingElse) {
    Engine::ConsoleCapture console;
    RaidSessionContext::LocationSlug.reset();
    ASSERT_TRUE(harness.LoadScene("RaidOffline"));
    harness.Step(10);
    EXPECT_TRUE(gate->IsReady());
    EXPECT_FALSE(LoadingScreenShown());
    EXPECT_TRUE(
        Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>()->GetSpawnedPlayers().empty());
    EXPECT_TRUE(console.Contains("RaidSessionContext.LocationSlug пуст — не знаем что грузить"));
}

TEST_F(RaidScenes, OfflineRaidWithoutASpawnManagerSaysSoAndFinishes) {
    Engine::ConsoleCapture console;
    // Has to come before Enter, because the scene builder reads the flag. The boot then has no
    // manager to spawn with, yet it still opens the gate and reaches its final message.
    withSpawnManager = false;
    Enter("RaidOffline");
    maps->Finish(MakeMap({}));
    Settle();
    EXPECT_TRUE(gate->IsReady());
    EXPECT_TRUE(console.Contains("PlayerSpawnManager не найден на сцене RaidOffline"));
    EXPECT_TRUE(console.Contains("=== Оффлайн-рейд готов ==="));
}

}  // namespace
