// Two clients in one match of the devserver's game server, in one process and one scene: each with
// its own services, spawn manager and keyboard, under injected latency and jitter on every socket.
#include "devserver/gameserver/GameServer.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/backend/Services/NakamaService.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/Player/PlayerController.h"
#include "game/characters/Player/RemotePlayerController.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Services/ConfigService.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/MatchEvents/MatchEventHandler.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace MatchTests {
namespace {

using Characters::Player::PlayerController;
using Characters::Player::RemotePlayerController;
using Engine::Vector2;
using Engine::Input::Key;

// The server is set up with this one location, and both clients ask for the match by the same
// name, so they land in the same match.
constexpr const char* RAID_LOCATION = "birch_grove";

// Reads the whole file through the stream buffer. A file that cannot be opened gives an empty
// string, not an exception, so a wrong content folder shows up only later, when the config text is
// used.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One client: its own services in its own container, its spawn manager in the shared scene, and the
// keyboard its local player reads.
struct Client {
    // Declared first and therefore destroyed last, after the shared pointers to the gate and the
    // spawner provider below.
    Engine::Di::Container container;
    std::shared_ptr<FakeMapReadyGate> gate = std::make_shared<FakeMapReadyGate>();
    std::shared_ptr<FixedSpawnManagerProvider> spawners = std::make_shared<FixedSpawnManagerProvider>();
    // Plain pointers that own nothing; both stay null until Compose fills them in.
    Network::PlayerSpawnManager* spawnManager = nullptr;
    Engine::Input::Keyboard* keyboard = nullptr;
    // Empty until Join has signed the client in. Local and CopyOf look players up by this id, so
    // neither finds anything useful before that.
    std::string userId;

    // Null until this client's spawn manager has a player under its own id, which is what Join
    // polls for. Compose must have run first, since the spawn manager is used unchecked.
    PlayerController* Local() const {
        auto* object = spawnManager->GetPlayerById(userId);
        return object != nullptr ? object->GetComponent<PlayerController>() : nullptr;
    }
    // Looks up the other client's id in this client's spawn manager, so first.CopyOf(second) is
    // the second player as the first client shows it. Null until that copy has been spawned.
    RemotePlayerController* CopyOf(const Client& other) const {
        auto* object = spawnManager->GetPlayerById(other.userId);
        return object != nullptr ? object->GetComponent<RemotePlayerController>() : nullptr;
    }
};

// One run of the test: the name labels it, and the flag decides whether client and server disagree
// about the world.
struct NetcodeCase {
    std::string name;
    bool serverWall;  // a wall only the server knows, one unit to the right of the first player
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages in place of the raw bytes of the struct.
void PrintTo(const NetcodeCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Runs a real game server on a local port and points the clients' endpoint settings at it. A test
// composes each client, joins them one after the other, then pumps frames; server, scene and
// config are shared, everything in a Client is its own.
class TwoClientsUnderLatency : public ::testing::TestWithParam<NetcodeCase> {
protected:
    // Settings is static because it is called here, while the members are still being built.
    TwoClientsUnderLatency() : server(Settings()) {
        Engine::Platform::PersistentDataPath::Set(folder.Path());
        Engine::Platform::Preferences::SetShared(std::make_shared<Engine::Platform::Preferences>(
            folder.Path() / Engine::Platform::Preferences::FILE_NAME));
        // Keeps credentials in memory, so the test neither reads nor changes the ones stored on
        // the machine.
        Engine::Platform::CredentialStore::SetShared(std::make_shared<Engine::Platform::CredentialStore>(
            std::make_unique<Engine::Platform::MemoryCredentialBackend>()));
        // The server has to be running before its port is put into the endpoint options below, and
        // those options have to be set before Compose creates a NakamaService.
        server.Start();
        // The suite name gives the first two values: 100 ms of latency and 30 ms of jitter.
        server.SetLinkConditions({100, 30, 0.0});
        Configs::EndpointSettings::ApplyOption("--nakama-host=127.0.0.1");
        Configs::EndpointSettings::ApplyOption("--nakama-port=" + std::to_string(server.Port()));
        Configs::EndpointSettings::ApplyOption("--nakama-scheme=http");

        const std::filesystem::path content(MATCH_TEST_CONTENT_DIR);
        // Only the app and player configs carry real content here; the game, enemy and maps
        // configs are loaded as empty JSON objects.
        config->LoadGameConfig("{}");
        config->LoadAppConfig(ReadText(content / "config/app_config.json"));
        config->LoadEnemyConfig("{}");
        config->LoadMapsConfig("{}");
        config->LoadPlayerConfig(ReadText(content / "config/player_config.json"));
        harness.Project().BindInstance<Services::IConfigService>(config);
        Utils::MainThreadDispatcher::Initialize();
        // The spawn managers ask for the player by template name, so the templates must be
        // registered before any player is spawned.
        Characters::Player::RegisterCharacterTemplates(harness.Scenes());
        // Both clients' players share one physics world here; in a real run each has its own.
        const int local = Engine::Physics::Physics2D::NameToLayer("LocalPlayer");
        const int remote = Engine::Physics::Physics2D::NameToLayer("RemotePlayer");
        Engine::Physics::Physics2D::IgnoreLayerCollision(local, remote);
        // The two local players stand in the same world and would otherwise push each other, which
        // neither client nor server reckons with.
        Engine::Physics::Physics2D::IgnoreLayerCollision(local, local);
        // The scene starts empty, because Compose adds one spawner per client to it afterwards.
        harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene&) {});
        // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(harness.LoadScene("Raid"));
        harness.Step();
    }

    // The scene goes first, while the server is still there to talk to, then the server. The data
    // path is reset before the temporary folder, a member, is removed after this body.
    ~TwoClientsUnderLatency() override {
        harness.Teardown();
        server.Stop();
        Engine::Platform::PersistentDataPath::Set({});
    }

    static Devserver::GameServerSettings Settings() {
        Devserver::GameServerSettings settings;
        // Swallows the server's log so that it does not mix with the test output.
        settings.logSink = [](std::string_view) {};
        settings.raidLocations = {RAID_LOCATION};
        return settings;
    }

    // Wires one client without connecting it. Call it once per client and before Join, which
    // resolves its services from this container.
    void Compose(Client& client, const std::string& name) {
        auto& c = client.container;
        c.BindInstance<Interfaces::INakamaService>(std::make_shared<Services::NakamaService>(nullptr));
        c.Bind<Services::IEventBus, Services::EventBus>();
        // Both clients get the same config object, so they move by the same player settings.
        c.BindInstance<Services::IConfigService>(config);
        c.BindInstance<Interfaces::IMapReadyGate>(client.gate);
        c.BindInstance<Interfaces::IPlayerSpawnManagerProvider>(client.spawners);
        c.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
        c.Bind<Interfaces::IMatchmakingService, Services::MatchmakingService>();
        c.Bind<Interfaces::IMatchEventHandler, Network::MatchEventHandler>();
        // Woken only once injected with its client's container, as a scene's own objects are.
        auto& spawner = Engine::Scene::GameObject::Create("Spawner_" + name);
        spawner.SetActive(false);
        client.spawnManager = &spawner.AddComponent<Network::PlayerSpawnManager>();
        client.spawnManager->SetPlayerPrefab(Characters::PLAYER_TEMPLATE_NAME);
        client.spawnManager->Inject(c);
        spawner.SetActive(true);
        // Two spawn managers live in one scene, so a search of the scene could return the wrong
        // one; the provider is handed this client's manager directly.
        client.spawners->manager = client.spawnManager;
        client.keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard_" + name);
    }

    // Signs in as a device of its own, joins the match and waits for its local player.
    void Join(Client& client) {
        // Both clients share one set of preferences. Without this reset the second could pick up
        // the device id the first one stored and sign in as the same user.
        Engine::Platform::Preferences::Shared().SetString(Services::NakamaService::DeviceIdPrefsKey, "");
        auto nakama = client.container.Resolve<Interfaces::INakamaService>();
        const auto authenticated = nakama->AuthenticateAsync();
        // The tasks only progress while frames run, so each step is pumped to its end before its
        // result is read. A failed ASSERT leaves only this function, which is why the test wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(PumpUntil([&] { return authenticated.IsCompleted(); }));
        ASSERT_TRUE(authenticated.Result());
        // Set before the match is joined, because the wait for the local player further down
        // searches by it.
        client.userId = nakama->Session()->UserId();
        const auto joined = client.container.Resolve<Interfaces::IMatchmakingService>()->JoinMatchAsync(
            server.MatchIdFor(RAID_LOCATION), std::nullopt);
        ASSERT_TRUE(PumpUntil([&] { return joined.IsCompleted(); }));
        ASSERT_TRUE(joined.Result());
        const auto initialized =
            client.container.Resolve<Interfaces::INetworkingManager>()->InitializeAsync();
        ASSERT_TRUE(PumpUntil([&] { return initialized.IsCompleted(); }));
        // Opened only after networking is initialized; from here on the map no longer holds the
        // client's players back.
        client.gate->MarkReady();
        ASSERT_TRUE(PumpUntil([&] { return client.Local() != nullptr; }));
        // Ties the player to its own keyboard. Both players run in one process, so without this
        // one client's keys could move the other's player as well.
        client.Local()->Input()->SetDevices(std::vector<Engine::Input::InputDevice*>{client.keyboard});
    }

    // Frames paced by the real clock (the server ticks on it), each frame's time the real time since the
    // last one; after each frame, perFrame.
    void Pump(double seconds, const std::function<void()>& perFrame = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto last = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const auto now = std::chrono::steady_clock::now();
            // The step is capped at 0.1 s: after a stall of 0.4 s the frame still advances by 0.1
            // s, so a busy machine does not cause one huge move.
            harness.Step(1, std::min(0.1, std::chrono::duration<double>(now - last).count()));
            last = now;
            if (perFrame) {
                perFrame();
            }
        }
    }
    // Tests the predicate before running anything, so a condition that already holds costs no
    // frame. Otherwise it pumps about 10 ms at a time and returns false once the limit has passed,
    // with the predicate tested once more after the last pump.
    bool PumpUntil(const std::function<bool()>& predicate, double limitSeconds = 15.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Pump(0.01);
        }
        return true;
    }

    TestSupport::TempFolder folder;
    Devserver::GameServer server;
    // Built by a lambda called on the spot, because the harness takes its hooks at construction:
    // physics installs its own, then input is set to update in each frame's input phase.
    TestSupport::FrameHarness harness{[] {
        Engine::Scene::FrameHooks hooks;
        Engine::Physics::Physics2D::InstallHooks(hooks);
        hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
        return hooks;
    }()};
    std::shared_ptr<Services::ConfigService> config = std::make_shared<Services::ConfigService>();
};

// What one client sees of the other over a run: the largest distance between the copy and the other's
// own player, and the largest move of the copy in one frame.
struct CopyTrace {
    float maxError = 0.0f;
    float maxFrameJump = 0.0f;
    // Empty before the first sample, so the first position counts towards the error but not as a
    // jump.
    std::optional<Vector2> last;

    // Call once per frame; a skipped frame would make two moves look like one jump. For example,
    // positions 1.0, 1.2 and 1.5 along x give a largest jump of 0.3.
    void Sample(const RemotePlayerController& copy, Vector2 truth) {
        const Vector2 position = copy.Position();
        maxError = std::max(maxError, Vector2::Distance(position, truth));
        if (last) {
            maxFrameJump = std::max(maxFrameJump, Vector2::Distance(position, *last));
        }
        last = position;
    }
};

TEST_P(TwoClientsUnderLatency, EachSeesTheOtherMoveSmoothlyAndTheLocalPlayerEndsWhereTheServerPutsIt) {
    Client first;
    Client second;
    Compose(first, "first");
    Compose(second, "second");
    ASSERT_NO_FATAL_FAILURE(Join(first));
    ASSERT_NO_FATAL_FAILURE(Join(second));
    ASSERT_TRUE(
        PumpUntil([&] { return first.CopyOf(second) != nullptr && second.CopyOf(first) != nullptr; }));
    // Without this pause the samples would include the arrival of the copies, and the jump limit
    // would measure spawning instead of movement.
    Pump(0.5);  // the copies settle at the spawn points

    const Vector2 start = first.Local()->Position();
    const float wallFace = start.x + 1.0f;
    if (GetParam().serverWall) {
        // Added to the server alone, after both players have spawned. The clients have no such
        // wall, so the first player's prediction runs through it until the server corrects it.
        server.AddServerWall({wallFace, start.y - 2.0, 1.0, 4.0});
    }
    CopyTrace firstSeen;   // the first player as the second client shows it
    CopyTrace secondSeen;  // and the other way round
    // Each copy is compared with the real player in the other client, which is possible because
    // both clients live in this process. Both copies must exist, as the wait above made sure.
    const auto sample = [&] {
        firstSeen.Sample(*second.CopyOf(first), first.Local()->Position());
        secondSeen.Sample(*first.CopyOf(second), second.Local()->Position());
    };

    // The players run apart, the first to the right and the second to the left.
    first.keyboard->QueueKey(Key::D, true);
    second.keyboard->QueueKey(Key::A, true);
    Pump(1.5, sample);
    // No frame runs between these four calls, so the players turn from sideways to up and down
    // without a pause between the two moves.
    first.keyboard->QueueKey(Key::D, false);
    second.keyboard->QueueKey(Key::A, false);
    first.keyboard->QueueKey(Key::W, true);
    second.keyboard->QueueKey(Key::S, true);
    Pump(1.0, sample);
    // Read before the keys are released, because stopping may itself cost one correction and that
    // one is judged separately.
    const int firstCorrectionsWhileMoving = first.Local()->CorrectionCount();
    first.keyboard->QueueKey(Key::W, false);
    second.keyboard->QueueKey(Key::S, false);
    // Time at rest for the copies to catch up, which the final distance checks rely on.
    Pump(1.5, sample);

    const PlayerController& a = *first.Local();
    const PlayerController& b = *second.Local();
    // A teleport would hide a copy that fell behind by snapping it into place, so none is allowed.
    EXPECT_EQ(second.CopyOf(first)->Mover()->TeleportCount(), 0);
    EXPECT_EQ(first.CopyOf(second)->Mover()->TeleportCount(), 0);
    EXPECT_LT(firstSeen.maxFrameJump, 0.5f);
    EXPECT_LT(secondSeen.maxFrameJump, 0.5f);
    // The copies trail by the latency and the blend, then meet the players where they stopped. Against
    // the server's wall the first player runs ahead of what the server (and so the copy) has.
    EXPECT_LT(firstSeen.maxError, GetParam().serverWall ? 3.0f : 2.0f);
    EXPECT_LT(secondSeen.maxError, 2.0f);
    EXPECT_LT(Vector2::Distance(second.CopyOf(first)->Position(), a.Position()), 0.1f);
    EXPECT_LT(Vector2::Distance(first.CopyOf(second)->Position(), b.Position()), 0.1f);
    EXPECT_LE(b.CorrectionCount(), 1) << "at most the stop, which the send interval rounds";
    // Measured from the first player's start, not the second's own.
    EXPECT_LT(b.Position().x, start.x - 3.0f);

    if (GetParam().serverWall) {
        // Shows that the server did overrule the prediction; without a correction the first player
        // would have run on past the wall.
        EXPECT_GE(firstCorrectionsWhileMoving, 1);
        // With a start at x = 5 the wall face is at 6 and the player must rest at 5.7, give or
        // take 0.06.
        EXPECT_NEAR(a.Position().x, wallFace - 0.3f, 0.06f) << "held where the server's wall stops it";
    } else {
        // With the same rules on both sides, latency and jitter alone must not cause any
        // correction while the player moves.
        EXPECT_EQ(firstCorrectionsWhileMoving, 0);
        EXPECT_LE(a.CorrectionCount(), 1);
        EXPECT_GT(a.Position().x, start.x + 3.0f);
    }
    // Failed EXPECTs do not end the test, so the measured values are printed on failure too and
    // show how far off the limits were.
    std::cout << "[trace] corrections first=" << a.CorrectionCount() << " second=" << b.CorrectionCount()
              << " copy error max first=" << firstSeen.maxError << " second=" << secondSeen.maxError
              << " frame jump max first=" << firstSeen.maxFrameJump << " second=" << secondSeen.maxFrameJump
              << "\n";
}

// Each case gets a fresh fixture, so the extra wall does not carry over into another run.
INSTANTIATE_TEST_SUITE_P(Latency100msJitter30ms, TwoClientsUnderLatency,
                         ::testing::Values(NetcodeCase{"RulesAgree", false},
                                           NetcodeCase{"ServerOnlyWall", true}),
                         TestSupport::ByName());

}  // namespace
}  // namespace MatchTests
