/*
 * Checks how PlayerSpawnManager creates, records, announces and removes players in a scene. The
 * harness loads a scene with the manager in it, and the manager gets its services from the project
 * container: a fake sign-in, a gate for the map, and real matchmaking and networking. Tests spawn
 * by id, then look at the game objects, the recorded ids, the events on the bus and the console.
 * The gate decides when the controllers start, and the current match id decides whether the local
 * player survives a leave event. Tests that destroy objects or change scenes check that nothing
 * stale is kept.
 */
#include "game/match/Spawning/PlayerSpawnManager.h"

#include "engine/core/Console.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/LocalPlayerDespawnedEvent.h"
#include "game/core/Events/PlayerLeftEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManagerProvider.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MatchTests {
namespace {

using Engine::Scene::GameObject;
using Network::PlayerSpawnManager;
using Services::EventHandler;

// Any two free layers would do; the constructor gives them the names, and the tests then expect
// spawned players on these numbers.
constexpr int LOCAL_LAYER = 8;
constexpr int REMOTE_LAYER = 9;

// A raid scene holding a spawn manager and a players container, injected from the application
// container of the harness.
class PlayerSpawnManagerTest : public ::testing::Test {
protected:
    PlayerSpawnManagerTest() {
        // Named before any spawn, so that the player layers exist when the first player is
        // created.
        Engine::Physics::Physics2D::SetLayerName(LOCAL_LAYER, "LocalPlayer");
        Engine::Physics::Physics2D::SetLayerName(REMOTE_LAYER, "RemotePlayer");
        auto& project = harness.Project();
        project.BindInstance<Interfaces::INakamaService>(nakama);
        project.BindInstance<Services::IEventBus>(bus);
        project.BindInstance<Interfaces::IMapReadyGate>(gate);
        project.Bind<Interfaces::IMatchmakingService, Services::MatchmakingService>();
        project.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
        // Signed in before the scene loads; this id becomes the local player's key in the manager
        // and part of its object name.
        nakama->SignIn("user-1");
        RegisterTestPlayerTemplate(true);
        // Only registers the builder. It runs on every LoadScene of "Raid", so each load creates a
        // new manager and a new players container.
        harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene& scene) {
            auto& players = scene.CreateGameObject("Players");
            auto& spawner = scene.CreateGameObject("Spawner").AddComponent<PlayerSpawnManager>();
            spawner.SetPlayerPrefab(TEST_PLAYER_TEMPLATE);
            spawner.SetPlayersContainer(&players.transform());
        });
        harness.Scenes().RegisterScene("Empty", [](Engine::Scene::Scene&) {});
        bus->Subscribe(EventHandler<Events::PlayerSpawnedEvent>(
            this, "OnSpawned", [this](const auto& evt) { spawned.push_back(evt); }));
        // Looks the player up while the event is being handled, and so records whether it is
        // announced before or after its removal. The handler reads the manager at the time of the
        // event, which is why it may be subscribed before the manager is found below.
        bus->Subscribe(
            EventHandler<Events::LocalPlayerDespawnedEvent>(this, "OnDespawned", [this](const auto& evt) {
                despawned.push_back(evt.PlayerId +
                                    (manager->GetPlayerById(evt.PlayerId) ? ":alive" : ":gone"));
            }));
        EXPECT_TRUE(harness.LoadScene("Raid"));
        harness.Step();  // the manager's Start
        manager = Engine::Scene::Object::FindObjectOfType<PlayerSpawnManager>();
    }

    // Takes the scene down while the bus, the gate and the recording lists still exist, since
    // members are destroyed only after this body.
    ~PlayerSpawnManagerTest() override { harness.Teardown(); }

    // Goes through the networking service of the project container, where the spawn manager looks
    // for the current match. Passing nullopt ends the match.
    void SetMatchId(std::optional<std::string> id) {
        harness.Project().Resolve<Interfaces::INetworkingManager>()->SetCurrentMatchId(std::move(id));
    }

    // The flag picks the controller to ask about, not the kind of player. A player carries both
    // controllers, so Enabled(remote, true) asks whether a remote player is wrongly running the
    // local one.
    static bool Enabled(GameObject& player, bool local) {
        return local ? player.GetComponent<FakeLocalController>()->enabled()
                     : player.GetComponent<FakeRemoteController>()->enabled();
    }

    TestSupport::FrameHarness harness;
    Engine::ConsoleCapture console;
    std::shared_ptr<FakeNakamaService> nakama = std::make_shared<FakeNakamaService>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<FakeMapReadyGate> gate = std::make_shared<FakeMapReadyGate>();
    // Belongs to the scene, so it is no longer valid once a test destroys the manager or loads
    // another scene.
    PlayerSpawnManager* manager = nullptr;
    std::vector<Events::PlayerSpawnedEvent> spawned;
    std::vector<std::string> despawned;
};

TEST_F(PlayerSpawnManagerTest, ControllersWaitForTheGateThenTheFittingOneRuns) {
    ASSERT_NE(manager, nullptr);
    // Both players are spawned with the gate still closed, so the manager has to remember them
    // until it opens.
    manager->SpawnRemotePlayer("r1", {3.0f, 4.0f});
    manager->SpawnLocalPlayerAt({1.0f, 2.0f});
    GameObject& remote = *manager->GetPlayerById("r1");
    GameObject& local = *manager->GetPlayerById("user-1");
    EXPECT_FALSE(Enabled(remote, true));
    EXPECT_FALSE(Enabled(remote, false));
    EXPECT_FALSE(Enabled(local, true));
    EXPECT_FALSE(Enabled(local, false));

    // Must reach the players that are already there: on each, one controller starts and the other
    // stays off.
    gate->MarkReady();

    EXPECT_FALSE(Enabled(remote, true));
    EXPECT_TRUE(Enabled(remote, false));
    EXPECT_TRUE(Enabled(local, true));
    EXPECT_FALSE(Enabled(local, false));

    // Spawned after the gate opened: enabled at once.
    manager->SpawnRemotePlayer("r2", {0.0f, 0.0f});
    EXPECT_TRUE(Enabled(*manager->GetPlayerById("r2"), false));
    EXPECT_FALSE(Enabled(*manager->GetPlayerById("r2"), true));
}

TEST_F(PlayerSpawnManagerTest, SpawnedPlayersAreNamedPlacedInjectedAndAnnounced) {
    manager->SpawnLocalPlayerAt({1.0f, 2.0f});
    manager->SpawnRemotePlayer("r1", {3.0f, -4.0f});

    GameObject& local = *manager->GetPlayerById("user-1");
    GameObject& remote = *manager->GetPlayerById("r1");
    EXPECT_EQ(local.Name(), "LocalPlayer_user-1");
    EXPECT_EQ(local.Tag(), "Player");
    EXPECT_EQ(local.Layer(), LOCAL_LAYER);
    // The local body is moved by physics, while the remote one is kinematic and so is not pushed
    // by forces or collisions.
    EXPECT_EQ(local.GetComponent<Engine::Physics::Rigidbody2D>()->BodyType(),
              Engine::Physics::RigidbodyType2D::Dynamic);
    EXPECT_EQ(remote.Name(), "RemotePlayer_r1");
    EXPECT_EQ(remote.Tag(), "Untagged");
    EXPECT_EQ(remote.Layer(), REMOTE_LAYER);
    EXPECT_EQ(remote.GetComponent<Engine::Physics::Rigidbody2D>()->BodyType(),
              Engine::Physics::RigidbodyType2D::Kinematic);
    EXPECT_EQ(remote.transform().Position(), Engine::Vector3(3.0f, -4.0f, 0.0f));
    EXPECT_EQ(remote.transform().Parent(), &GameObject::Find("Players")->transform());
    // Compared with the container of the active scene, not the project's, so that spawned players
    // can also see what a scene binds.
    EXPECT_EQ(remote.GetComponent<InjectionProbe>()->injectedWith,
              &harness.Scenes().ActiveScene().Container());

    // One event per spawn, in the order of the calls, so index 0 is the local player and index 1
    // the remote one.
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].PlayerId, "user-1");
    EXPECT_TRUE(spawned[0].IsLocalPlayer);
    EXPECT_EQ(spawned[0].PlayerTransform.Get(), &local.transform());
    EXPECT_EQ(spawned[1].PlayerId, "r1");
    EXPECT_FALSE(spawned[1].IsLocalPlayer);
    EXPECT_EQ(spawned[1].Position, Engine::Vector2(3.0f, -4.0f));
    EXPECT_TRUE(console.Contains("Локальный игрок заспавнен в позиции: (1.00, 2.00)"));
    EXPECT_TRUE(console.Contains("Удаленный игрок r1 заспавнен в позиции: (3.00, -4.00)"));
}

TEST_F(PlayerSpawnManagerTest, SecondSpawnOfAnIdWarnsAndCreatesNothing) {
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    manager->SpawnLocalPlayerAt({0.0f, 0.0f});
    // Drops the two events of the first spawns; anything in the list afterwards comes from the
    // repeated calls.
    spawned.clear();

    manager->SpawnRemotePlayer("r1", {5.0f, 5.0f});
    manager->SpawnLocalPlayerAt({5.0f, 5.0f});

    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(console.Contains("Игрок r1 уже заспавнен"));
    EXPECT_TRUE(console.Contains("Локальный игрок уже заспавнен"));
    // Still one local and one remote player. A duplicate object left under the container would
    // make this 3 or 4.
    EXPECT_EQ(GameObject::Find("Players")->transform().ChildCount(), 2u);
}

TEST_F(PlayerSpawnManagerTest, WithoutTemplateNothingIsRecordedUntilOneIsSet) {
    // Covers a template that is not set and, further down, a name that is not registered. Neither
    // may leave a record behind, or the id would count as taken and the last spawn would be
    // refused.
    manager->SetPlayerPrefab("");
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    EXPECT_TRUE(console.Contains("PlayerPrefab не назначен"));
    EXPECT_TRUE(manager->GetAllSpawnedPlayerIds().empty());
    EXPECT_TRUE(spawned.empty());

    manager->SetPlayerPrefab("NoSuchTemplate");
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    EXPECT_TRUE(manager->GetAllSpawnedPlayerIds().empty());

    // The same id now spawns at the first try, and the single event comes from this call alone.
    manager->SetPlayerPrefab(TEST_PLAYER_TEMPLATE);
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    EXPECT_EQ(manager->GetAllSpawnedPlayerIds(), std::vector<std::string>{"r1"});
    EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(PlayerSpawnManagerTest, PlayerLeftKeepsTheLocalPlayerOnlyWhileAMatchRuns) {
    manager->SpawnLocalPlayerAt({0.0f, 0.0f});
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    SetMatchId(std::string("m1"));

    // A leave event for the own id is ignored while a match id is set, but a remote player is
    // removed at once.
    bus->Publish(Events::PlayerLeftEvent{"user-1", "m1"});
    bus->Publish(Events::PlayerLeftEvent{"r1", "m1"});
    EXPECT_NE(manager->GetPlayerById("user-1"), nullptr);
    EXPECT_EQ(manager->GetPlayerById("r1"), nullptr);

    SetMatchId(std::nullopt);
    // The same event as before, with the same match id in it. Only the manager's current match has
    // changed, so that is what decides.
    bus->Publish(Events::PlayerLeftEvent{"user-1", "m1"});
    EXPECT_EQ(manager->GetPlayerById("user-1"), nullptr);
    EXPECT_TRUE(console.Contains("Игрок покинул игру: user-1"));
    EXPECT_TRUE(console.Contains("Игрок user-1 деспавнен"));
}

TEST_F(PlayerSpawnManagerTest, LocalIdIsLocalPlayerWithoutSession) {
    // Without a session there is no user id to use, so the manager falls back to a fixed one.
    nakama->SignOut();

    manager->SpawnLocalPlayerAt({0.0f, 0.0f});

    ASSERT_NE(manager->GetPlayerById("local_player"), nullptr);
    EXPECT_EQ(manager->GetPlayerById("local_player")->Name(), "LocalPlayer_local_player");
    EXPECT_FALSE(manager->IsLocalPlayer("local_player"));  // no match id
    // Being the local player takes a matching id and a running match; the id alone is not enough.
    SetMatchId(std::string("m1"));
    EXPECT_TRUE(manager->IsLocalPlayer("local_player"));
}

TEST_F(PlayerSpawnManagerTest, DespawnLocalAnnouncesBeforeDestroyingAndUnknownIdsAreIgnored) {
    manager->SpawnLocalPlayerAt({0.0f, 0.0f});
    // Removes the spawn messages, so that an empty console proves the unknown id was passed over
    // silently.
    console.Clear();

    manager->DespawnPlayer("nobody");
    EXPECT_TRUE(console.Lines().empty());

    manager->DespawnLocalPlayer();
    // "alive" means that handlers of the event can still reach the player through the manager, for
    // example to read its last position.
    EXPECT_EQ(despawned, std::vector<std::string>{"user-1:alive"});
    EXPECT_EQ(manager->GetPlayerById("user-1"), nullptr);
    // The manager forgets the player at once, but the object is looked for only after a frame has
    // given the scene time to remove it.
    harness.Step();
    EXPECT_EQ(GameObject::Find("LocalPlayer_user-1"), nullptr);
    manager->DespawnLocalPlayer();  // nothing spawned: nothing happens
    EXPECT_EQ(despawned.size(), 1u);
}

TEST_F(PlayerSpawnManagerTest, SpawnedPlayersAreHandedOutAsACopy) {
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});

    auto copy = manager->GetSpawnedPlayers();
    // Removes one entry and adds another, so the manager would show either change if it handed out
    // its own map.
    copy.erase("r1");
    copy["r2"] = nullptr;

    EXPECT_EQ(manager->GetAllSpawnedPlayerIds(), std::vector<std::string>{"r1"});
    EXPECT_NE(manager->GetPlayerById("r1"), nullptr);
}

TEST_F(PlayerSpawnManagerTest, PlayerDestroyedElsewhereCanBeSpawnedAgain) {
    manager->SpawnRemotePlayer("r1", {0.0f, 0.0f});
    // Destroyed behind the manager's back, so its record may remain without a live object. Such a
    // record must not count as a spawned player, or the id could not be used again in this scene.
    Engine::Scene::Object::DestroyImmediate(*manager->GetPlayerById("r1"));
    spawned.clear();

    manager->SpawnRemotePlayer("r1", {2.0f, 2.0f});

    ASSERT_NE(manager->GetPlayerById("r1"), nullptr);
    EXPECT_EQ(spawned.size(), 1u);
    EXPECT_FALSE(console.Contains("Игрок r1 уже заспавнен"));
}

TEST_F(PlayerSpawnManagerTest, ProviderFindsTheSceneManagerAndForgetsItWithTheScene) {
    Services::PlayerSpawnManagerProvider provider;

    EXPECT_EQ(provider.Get(), manager);
    EXPECT_TRUE(provider.IsAvailable());
    // Two calls, one message: once found, the manager is remembered and the scene is not searched
    // again.
    EXPECT_EQ(console.Count("[PlayerSpawnManagerProvider] PlayerSpawnManager найден в сцене Raid"), 1u);

    ASSERT_TRUE(harness.LoadScene("Empty"));
    EXPECT_EQ(provider.Get(), nullptr);
    EXPECT_FALSE(provider.IsAvailable());
    // A miss is not remembered: Get and IsAvailable each search and each log, hence 2. That lets
    // the provider pick up a manager that appears later.
    EXPECT_EQ(console.Count("[PlayerSpawnManagerProvider] PlayerSpawnManager не найден в сцене Empty"), 2u);

    ASSERT_TRUE(harness.LoadScene("Raid"));
    // Compared with null only, because the reloaded scene holds a new manager and the fixture's
    // pointer still refers to the first one.
    EXPECT_NE(provider.Get(), nullptr);
}

TEST_F(PlayerSpawnManagerTest, DestroyedManagerLeavesTheBusAndTheGate) {
    // The manager adds a single handler to the gate and must take it away when it is destroyed, as
    // the count of 0 shows.
    EXPECT_EQ(gate->HandlerCount(), 1u);
    Engine::Scene::Object::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(gate->HandlerCount(), 0u);
    bus->Publish(Events::PlayerLeftEvent{"r1", "m1"});  // no handler left to reach the destroyed manager
    // Opening the gate now is the second half of the check: a handler left behind would run on the
    // destroyed manager.
    gate->MarkReady();
}

}  // namespace
}  // namespace MatchTests
