// The shelter's exit zones and its direct raid entry through the metaserver's matchmaking, with the
// real boot component, zone and manager over a fake metaserver and matchmaking service.
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tiled/TiledMapInstance.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/RaidExitZone.h"
#include "game/shelter/RaidZoneManager.h"
#include "game/shelter/Triggers/ShelterMapTriggers.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeMatchmakingService.h"
#include "tests/support/FakeMetaserver.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Vector3;
using Engine::Input::Key;
using SceneBootLoaders::ShelterBootLoader;
using Services::RaidSessionContext;
using Shelter::RaidExitZone;
using Shelter::RaidZoneManager;
using TestSupport::FakeMetaserver;

// Settle compares the active scene with this name to notice that the shelter has been left.
constexpr const char* SCENE = "ShelterRaidEntryTest";
constexpr const char* OTHER_SCENE = "ShelterRaidEntryOther";
constexpr const char* MAP_SCENE = "ShelterRaidEntryMap";
// PlacePlayer adds its offset to this point, so an offset of (1, 1, 0) puts the player at (11, 1,
// 0).
const Vector3 ZONE(10.0f, 0.0f, 0.0f);

// Lets the input system update within the harness's frames. Without this hook the key events
// queued by Press would not be processed.
Engine::Scene::FrameHooks InputHooks() {
    Engine::Scene::FrameHooks hooks;
    hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
    return hooks;
}

FakeMetaserver::Response Status(const std::string& status) {
    // The double braces matter: nlohmann::json turns a list of pairs into an object, so "ready"
    // gives {"data":{"status":"ready"}}. With a single inner pair of braces, status would become a
    // two-element array.
    return FakeMetaserver::Ok(nlohmann::json{{"data", {{"status", status}}}}.dump());
}

// A shelter with the boot component, one exit zone at ZONE with its prompt, and the zone manager;
// the metaserver queues, turns ready on the first poll and accepts a match with a session token but
// no session id; the scene "Raid" exists.
class ShelterRaidEntry : public ::testing::Test {
protected:
    void SetUp() override {
        RaidSessionContext::Reset();
        // A request that has no script is refused, so an attempt gets no further than the answers
        // set here or in the test.
        metaserver->unscripted = FakeMetaserver::Unscripted::Refuse;
        metaserver->SignIn();
        metaserver->Script("POST", "/matchmaking/queue",
                           FakeMetaserver::Ok(R"({"data":{"status":"queued"}})"));
        // A test that scripts the same route again replaces this answer. The test with two
        // "queued" replies relies on that to see three polls instead of one.
        metaserver->Script("GET", "/matchmaking/status", Status("ready"));
        metaserver->Script("POST", "/matchmaking/accept",
                           FakeMetaserver::Ok(R"({"data":{"nakama_match_id":"m-1","session_token":"tok"}})"));
        metaserver->Script("POST", "/matchmaking/cancel", FakeMetaserver::Ok(R"({"data":{}})"));
        harness.Project().BindInstance<Interfaces::IMetaserverService>(metaserver);
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);

        auto& scenes = harness.Scenes();
        scenes.RegisterTemplate("TestPlayer", [](Engine::Scene::GameObject&) {});
        // The builder captures the fixture to read autoEnter at load time and to hand the prompt
        // object back to the test.
        scenes.RegisterScene(SCENE, [this](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("ShelterBootLoader").AddComponent<ShelterBootLoader>().playerPrefab =
                "TestPlayer";
            auto& prompt = scene.CreateGameObject("ExitPrompt");
            auto& zoneObject = scene.CreateGameObject("RaidExit");
            zoneObject.transform().SetPosition(ZONE);
            auto& exit = zoneObject.AddComponent<RaidExitZone>();
            exit.promptIndicator = &prompt;
            promptObject = &prompt;
            exit.autoEnterOnZone = autoEnter;
            scene.CreateGameObject("RaidZoneManager").AddComponent<RaidZoneManager>();
        });
        // An almost empty scene is enough, because these tests end once the raid scene is active;
        // its own boot is not part of them.
        scenes.RegisterScene("Raid", [](Engine::Scene::Scene& scene) { scene.CreateGameObject("Raid"); });
        // Holds no exit zone of its own, so any zone the manager reports here was made from map
        // objects.
        scenes.RegisterScene(MAP_SCENE, [](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("LocationGameplay").AddComponent<Interactable::ShelterMapTriggers>();
            scene.CreateGameObject("RaidZoneManager").AddComponent<RaidZoneManager>();
        });
        scenes.RegisterScene(OTHER_SCENE, [](Engine::Scene::Scene& scene) {
            auto& zoneObject = scene.CreateGameObject("OtherExit");
            // Replaces the zone's default slug, so the zones of the two scenes can be told apart
            // by lookup.
            zoneObject.AddComponent<RaidExitZone>().locationSlug = "dark_forest";
            // A second manager placed in a later scene gives way to the first.
            scene.CreateGameObject("SecondManager").AddComponent<RaidZoneManager>();
        });
    }

    // Has to run before Player, PlacePlayer or Settle, as they use the pointers found here. The
    // pointers belong to this scene and must not be used once another one has been loaded.
    void Load() {
        ASSERT_TRUE(harness.LoadScene(SCENE));
        boot = Engine::Scene::Object::FindObjectOfType<ShelterBootLoader>();
        zone = Engine::Scene::Object::FindObjectOfType<RaidExitZone>();
        ASSERT_NE(boot, nullptr);
        ASSERT_NE(zone, nullptr);
        // The player does not exist right after the load, so up to 5 steps are allowed for the
        // boot component to spawn it.
        ASSERT_TRUE(harness.RunUntil([&] { return boot->PlayerInstance() != nullptr; }, 5));
        harness.Step();  // the zone finds the player
    }
    Engine::Scene::GameObject& Player() { return *boot->PlayerInstance(); }
    Engine::Scene::GameObject& Prompt() { return *promptObject; }
    void PlacePlayer(Vector3 offsetFromZone) {
        Player().transform().SetPosition(ZONE + offsetFromZone);
        // The step lets the zone notice the new distance. It also counts as a frame of stay, which
        // matters to the test of the automatic entry.
        harness.Step();
    }
    // Press and release go into separate frames, so a second call is a new key press and not a key
    // still held. One call takes two frames.
    void Press(Key key) {
        keyboard.QueueKey(key, true);
        harness.Step();
        keyboard.QueueKey(key, false);
        harness.Step();
    }
    std::size_t Queued() const { return metaserver->CountOf("POST", "/matchmaking/queue"); }
    // The boot component and the zone each keep their own flag, and a new attempt needs both to be
    // down.
    bool Idle() const { return !boot->IsProcessingRaid() && !zone->IsProcessingRaid(); }
    // Runs until the attempt has gone back to idle (or the scene has changed).
    void Settle() {
        // The scene name is tested first, so Idle is not evaluated on components of a scene that
        // has already been unloaded. The limit is 200 steps of 0.1 s, or 20 s of simulated time.
        harness.RunUntil([&] { return harness.Scenes().ActiveScene().Name() != SCENE || Idle(); }, 200, 0.1);
        harness.Step();
    }

    TestSupport::FrameHarness harness{InputHooks()};
    Engine::Input::Keyboard& keyboard =
        Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    std::shared_ptr<FakeMetaserver> metaserver = std::make_shared<FakeMetaserver>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
    // Has to be set before Load, since the scene builder copies it into the zone.
    bool autoEnter = false;
    ShelterBootLoader* boot = nullptr;
    RaidExitZone* zone = nullptr;
    Engine::Scene::Ref<Engine::Scene::GameObject> promptObject;
};

TEST_F(ShelterRaidEntry, PromptIsShownInsideTheRadiusAndScalesDownWithTheDistance) {
    Load();
    struct Case {
        float distance;
        bool shown;
        float scale;
    };
    // The edge at 2.0 belongs to the zone; 2.01 is already outside. The scale loses 0.05 per unit
    // and stops at 0.5: 2.0 gives 1 - 0.1 = 0.9, 5.0 gives 0.75, and 15.0 would give 0.25 but
    // stays at 0.5. Scale and height are checked for the hidden prompt too, so they have to keep
    // following the player.
    for (const Case& c : {Case{0.0f, true, 1.0f}, Case{2.0f, true, 0.9f}, Case{2.01f, false, 0.8995f},
                          Case{5.0f, false, 0.75f}, Case{10.0f, false, 0.5f}, Case{15.0f, false, 0.5f}}) {
        PlacePlayer({0.0f, c.distance, 0.0f});
        EXPECT_EQ(Prompt().ActiveSelf(), c.shown) << "at " << c.distance;
        EXPECT_NEAR(Prompt().transform().LocalScale().x, c.scale, 1e-4f) << "at " << c.distance;
        const Vector3 above = Player().transform().Position() + Vector3(0.0f, 1.5f, 0.0f);
        EXPECT_NEAR(Prompt().transform().Position().y, above.y, 1e-4f) << "at " << c.distance;
    }
}

TEST_F(ShelterRaidEntry, UseInsideTheZoneQueuesPollsAcceptsJoinsAndLeavesForTheRaidWithItsContext) {
    // Two "queued" answers before "ready" make the attempt poll three times, which the count
    // further down confirms.
    metaserver->Script("GET", "/matchmaking/status", {Status("queued"), Status("queued"), Status("ready")});
    Load();
    Press(Key::E);
    EXPECT_EQ(Queued(), 0u) << "the key does nothing outside the zone";

    // The distance is the square root of 2, about 1.41, and so within the radius of 2.
    PlacePlayer({1.0f, 1.0f, 0.0f});
    Press(Key::E);
    Press(Key::E);
    EXPECT_EQ(Queued(), 1u) << "one attempt at a time";
    // The first request the metaserver received must be this one, so nothing else was sent before
    // it. The scene sets no slug, so "raid_field" is the zone's own default.
    EXPECT_EQ(metaserver->calls.front().body, (nlohmann::ordered_json{{"location_slug", "raid_field"}}));
    EXPECT_FALSE(Prompt().ActiveSelf()) << "the prompt goes once the raid entry has started";
    Settle();

    EXPECT_EQ(metaserver->CountOf("GET", "/matchmaking/status"), 3u);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/accept"), 1u);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/cancel"), 0u);
    ASSERT_EQ(matchmaking->joins.size(), 1u);
    EXPECT_EQ(matchmaking->joins[0].matchId, "m-1");
    // The whole map is compared. The accept answer carries a token but no session id, so no second
    // entry, not even an empty one, may be added.
    EXPECT_EQ(matchmaking->joins[0].metadata, (std::map<std::string, std::string>{{"session_token", "tok"}}));
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Raid");
    // The context is static, so these values survive the scene change, and this is how the raid
    // scene learns its map and match.
    EXPECT_EQ(RaidSessionContext::LocationSlug, "raid_field");
    EXPECT_EQ(RaidSessionContext::LocationType, "raid");
    EXPECT_EQ(RaidSessionContext::NakamaMatchId, "m-1");
}

// One way for an attempt to fail, with the number of cancel requests that the failure has to
// cause.
struct FailureCase {
    std::string name;
    // Makes the attempt fail at its step.
    std::function<void(FakeMetaserver&, TestSupport::FakeMatchmakingService&)> fail;
    std::size_t cancels;
};

class ShelterRaidEntryFailure : public ShelterRaidEntry, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShelterRaidEntryFailure, StaysInTheShelterAndTheZoneReArms) {
    // Applied after SetUp and before Load, so the failing answer replaces the good one before an
    // attempt can start.
    GetParam().fail(*metaserver, *matchmaking);
    Load();
    PlacePlayer({0.5f, 0.0f, 0.0f});
    Press(Key::E);
    Settle();

    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), SCENE);
    EXPECT_TRUE(Idle());
    // Counted before the second key press, because the next attempt may fail in the same way and
    // add a cancel of its own.
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/cancel"), GetParam().cancels);
    // A failed attempt must leave no slug behind, or a later raid boot could take it for a valid
    // destination.
    EXPECT_FALSE(RaidSessionContext::LocationSlug.has_value());
    Press(Key::E);
    EXPECT_EQ(Queued(), 2u) << "the zone starts a new attempt";
}

// The cases follow the order of an attempt: queue, poll, accept, join. Failures up to and
// including the accept expect no cancel; the two join failures expect one.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ShelterRaidEntryFailure,
    ::testing::Values(
        FailureCase{"QueueRefused",
                    [](FakeMetaserver& m, auto&) {
                        m.Script("POST", "/matchmaking/queue", FakeMetaserver::Failed(409, "Already queued"));
                    },
                    0},
        FailureCase{
            "TicketDropped",
            [](FakeMetaserver& m, auto&) { m.Script("GET", "/matchmaking/status", Status("not_queued")); },
            0},
        FailureCase{"AcceptRefused",
                    [](FakeMetaserver& m, auto&) {
                        m.Script("POST", "/matchmaking/accept", FakeMetaserver::Failed(404, "No match"));
                    },
                    0},
        FailureCase{"AcceptWithoutMatchId",
                    [](FakeMetaserver& m, auto&) {
                        // The request itself succeeds here, but without a match id there is
                        // nothing to join, so the attempt has to end as if the accept had been
                        // refused.
                        m.Script("POST", "/matchmaking/accept", FakeMetaserver::Ok(R"({"data":{}})"));
                    },
                    0},
        // After the accept the metaserver holds the player matched: a failed join withdraws it.
        FailureCase{"JoinFailed", [](FakeMetaserver&, auto& mm) { mm.joinResult = false; }, 1},
        FailureCase{"JoinThrew", [](FakeMetaserver&, auto& mm) { mm.joinThrows = true; }, 1}),
    TestSupport::ByName());

TEST_F(ShelterRaidEntry, TwoMinutesInTheQueueEndWithOneCancel) {
    // Sixty answers in two minutes mean one poll every 2 s. They all say "queued", so the time
    // limit is what ends the attempt.
    metaserver->Script("GET", "/matchmaking/status",
                       std::vector<FakeMetaserver::Response>(60, Status("queued")));
    Engine::ConsoleCapture console;
    Load();
    PlacePlayer({});
    Press(Key::E);
    // 2000 steps of 0.1 s are 200 s of simulated time, well past the limit of 120 s.
    ASSERT_TRUE(harness.RunUntil([&] { return Idle(); }, 2000, 0.1));
    EXPECT_EQ(metaserver->CountOf("GET", "/matchmaking/status"), 60u);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/cancel"), 1u);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/accept"), 0u);
    EXPECT_TRUE(console.Contains("Таймаут очереди матчмейкинга (2 мин)"));
}

TEST_F(ShelterRaidEntry, AutomaticEntryAfterHalfASecondOfStayStartsOnce) {
    autoEnter = true;
    // The refused request brings the attempt back to idle in the same scene, so the rest of the
    // test can watch when the zone is ready again.
    metaserver->Script("POST", "/matchmaking/queue", FakeMetaserver::Failed(500, "down"));
    Load();
    PlacePlayer({});
    harness.Step(25);  // 26 frames of 1/60 s: under half a second
    EXPECT_EQ(Queued(), 0u);
    PlacePlayer({5.0f, 0.0f, 0.0f});  // leaving resets the stay
    PlacePlayer({});
    // With the step inside PlacePlayer this makes 29 frames, about 0.483 s. Had the first 26
    // frames still counted, the entry would have started long before.
    harness.Step(28);
    EXPECT_EQ(Queued(), 0u) << "the stay starts again after leaving";
    // The key and the end of the stay in one frame start one attempt.
    keyboard.QueueKey(Key::E, true);
    // This is the 30th frame of the stay, the one that reaches half a second, and the key goes
    // down in it as well.
    harness.Step();
    EXPECT_EQ(Queued(), 1u);
    keyboard.QueueKey(Key::E, false);
    Settle();
    ASSERT_TRUE(Idle());

    // Sixty frames are twice the needed stay, so a zone that re-armed by itself while the player
    // stood in it would show a second request here.
    harness.Step(60);
    EXPECT_EQ(Queued(), 1u) << "after a failure the stay waits for the player to come back";
    PlacePlayer({5.0f, 0.0f, 0.0f});
    PlacePlayer({});
    // Together with the step in PlacePlayer these are 31 frames, one more than half a second
    // needs, so rounding in the summed frame times does not matter.
    harness.Step(30);
    EXPECT_EQ(Queued(), 2u);
}

TEST_F(ShelterRaidEntry, EmptySlugAndASecondCallStartNothingMore) {
    Engine::ConsoleCapture console;
    Load();
    // An empty slug is turned down within the call: both the message and the idle flag are checked
    // before another frame runs.
    boot->EnterRaid("");
    EXPECT_TRUE(console.Contains("EnterRaid: пустой locationSlug"));
    EXPECT_FALSE(boot->IsProcessingRaid());
    boot->EnterRaid("birch_grove");
    // No frame runs between the two calls, so the first one has to mark the attempt as running
    // before it returns. Otherwise two requests would be queued.
    boot->EnterRaid("birch_grove");
    harness.Step();
    EXPECT_EQ(Queued(), 1u);
    EXPECT_TRUE(console.Contains("EnterRaid вызван повторно во время обработки, игнорируем"));
}

TEST_F(ShelterRaidEntry, TheManagerIsOneAndHoldsOnlyTheLoadedScenesZones) {
    Load();
    RaidZoneManager* manager = RaidZoneManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetExitZoneByLocationSlug("raid_field"), zone);
    // The lookup is case-sensitive, so a slug that differs in its capitals finds nothing.
    EXPECT_EQ(manager->GetExitZoneByLocationSlug("Raid_Field"), nullptr);

    ASSERT_TRUE(harness.LoadScene(OTHER_SCENE));
    // Gives the new scene a frame in which its zone is picked up and the second manager goes away,
    // before the counts are taken.
    harness.Step();
    EXPECT_EQ(RaidZoneManager::Instance(), manager) << "kept across the load; the second one gave way";
    EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<RaidZoneManager>().size(), 1u);
    // The count stays at one because the shelter's zone is dropped as the new one comes in; a
    // manager that kept old entries would report two.
    EXPECT_EQ(manager->ExitZoneCount(), 1u);
    EXPECT_EQ(manager->GetExitZoneByLocationSlug("raid_field"), nullptr);
    ASSERT_NE(manager->GetExitZoneByLocationSlug("dark_forest"), nullptr);
    EXPECT_EQ(manager->CurrentPlayer(), nullptr) << "the shelter's player went with its scene";
}

}  // namespace

namespace {

TEST_F(ShelterRaidEntry, TheMapsExitObjectsBecomeExitZonesThatTheManagerKnows) {
    auto bus = std::make_shared<Services::EventBus>();
    // Bound before the scene loads, so the trigger component can find the bus. The other tests do
    // without one, which is why SetUp does not bind it.
    harness.Project().BindInstance<Services::IEventBus>(bus);
    // Load is not used, since it expects a boot component and an exit zone, and this scene has
    // neither at the start.
    ASSERT_TRUE(harness.LoadScene(MAP_SCENE));
    harness.Step();
    auto& map = Engine::Scene::GameObject::Create("Map_shelter");
    auto& forest = Engine::Scene::GameObject::Create("raid_exit_dark_forest", &map.transform());
    // Each item is a name, a type and a value. The first sets the zone's destination, the second
    // the name it shows.
    forest.AddComponent<Engine::Tiled::TiledCustomProperties>().properties.items = {
        {"target_location_slug", "string", "dark_forest"}, {"raid_name", "string", "Тропа в бор"}};
    // An exit without properties still becomes a zone and keeps the default slug. The quest board
    // after it must not become one, so the expected count is two and not three.
    Engine::Scene::GameObject::Create("raid_exit", &map.transform());
    Engine::Scene::GameObject::Create("quest_board", &map.transform());

    // Published after all children exist, because the handler turns the objects it finds under the
    // map root into zones.
    bus->Publish(Events::MapLoadedEvent{&map, "shelter", "shelter"});
    harness.Step();
    RaidZoneManager* manager = RaidZoneManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ExitZoneCount(), 2u);
    RaidExitZone* toForest = manager->GetExitZoneByLocationSlug("dark_forest");
    ASSERT_NE(toForest, nullptr);
    // The zone component has to sit on the map object itself, not on a new object beside it, so it
    // keeps the place given in the map.
    EXPECT_EQ(&toForest->gameObject(), &forest);
    EXPECT_EQ(toForest->ZoneName(), "Тропа в бор");
    EXPECT_NE(manager->GetExitZoneByLocationSlug("raid_field"), nullptr) << "the zone's own default slug";
}

TEST_F(ShelterRaidEntry, TheManagersPromptFollowsTheEntryZoneThePlayerStandsIn) {
    Load();
    RaidZoneManager* manager = RaidZoneManager::Instance();
    ASSERT_NE(manager, nullptr);
    auto& prompt = Engine::Scene::GameObject::Create("RaidPrompt");
    manager->raidPromptUI = &prompt;
    auto& north = Engine::Scene::GameObject::Create("North").AddComponent<Shelter::RaidEntryZone>();
    auto& south = Engine::Scene::GameObject::Create("South").AddComponent<Shelter::RaidEntryZone>();
    south.locationSlug = "dark_forest";
    // The entry zones are created after the manager's scene has loaded, so the test has them
    // collected by a direct call. The slug of the second zone is set before that.
    manager->GatherZones();
    EXPECT_EQ(manager->GetAvailableRaidZones().size(), 2u);
    EXPECT_EQ(manager->GetZoneByLocationSlug("dark_forest"), &south);

    // The zone callbacks are called by hand, so the player need not move and the order of entering
    // and leaving is exact.
    manager->OnPlayerEnterRaidZone(&north, &Player());
    EXPECT_TRUE(prompt.ActiveSelf());
    EXPECT_EQ(manager->CurrentActiveZone(), &north);
    // The player is in the north zone, so an exit from the south one must change nothing. This
    // matters when zones overlap or when the exit from an old zone is reported after the entry
    // into a new one.
    manager->OnPlayerExitRaidZone(&south, &Player());
    EXPECT_TRUE(prompt.ActiveSelf()) << "leaving another zone keeps the prompt";
    manager->OnPlayerExitRaidZone(&north, &Player());
    EXPECT_FALSE(prompt.ActiveSelf());
    EXPECT_EQ(manager->CurrentActiveZone(), nullptr);

    // The switch has to reach all gathered zones, whether or not the player has been in them; the
    // south zone was never entered here.
    manager->SetAllZonesActive(false);
    EXPECT_FALSE(north.IsActive());
    EXPECT_FALSE(south.IsActive());
}

}  // namespace
