/*
 * Runs the real match services against a devserver game server on loopback and checks what a join,
 * a leave and a lost connection do to them. The fixture starts the server, points the endpoint
 * options at its port, binds the services and loads a raid scene, so a test body only resolves
 * services and drives them. Calls return futures that the tests poll through PumpUntil, which
 * steps frames until a condition holds. The parameterized suite reuses that fixture, breaks the
 * connection in three ways, and then joins again to show that the client recovers.
 */
#include "devserver/gameserver/GameServer.h"
#include "engine/core/Console.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "game/backend/Services/NakamaService.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/GameServerConnectionLostEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Services/ConfigService.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/MatchEvents/MatchEventHandler.h"
#include "game/match/Services/BinaryProtocolLayout.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/Spawning/PlayerSpawnManagerProvider.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

namespace MatchTests {
namespace {

constexpr const char* RAID_LOCATION = "birch_grove";

// A path that cannot be opened gives an empty string instead of an error, so a wrong content
// folder shows up later, when the config is loaded.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The match services composed as the application composes them, against the devserver's game server on
// loopback, with a raid scene that holds the spawn manager.
class MatchDevserverTest : public ::testing::Test {
protected:
    // The server is built in the initializer list, before the body runs, which is why Settings is
    // static and touches no fixture member.
    MatchDevserverTest() : server(Settings()) {
        std::filesystem::create_directories(dataFolder);
        // The data path, preferences and credential store are shared by the process, so they are
        // replaced before any service is created and could pick up the ones of the machine.
        Engine::Platform::PersistentDataPath::Set(dataFolder);
        Engine::Platform::Preferences::SetShared(std::make_shared<Engine::Platform::Preferences>(
            dataFolder / Engine::Platform::Preferences::FILE_NAME));
        Engine::Platform::CredentialStore::SetShared(std::make_shared<Engine::Platform::CredentialStore>(
            std::make_unique<Engine::Platform::MemoryCredentialBackend>()));
        // The server starts before its port is read, and the endpoint options are set before a
        // test resolves a service that connects.
        server.Start();
        Configs::EndpointSettings::ApplyOption("--nakama-host=127.0.0.1");
        Configs::EndpointSettings::ApplyOption("--nakama-port=" + std::to_string(server.Port()));
        Configs::EndpointSettings::ApplyOption("--nakama-scheme=http");

        auto& project = harness.Project();
        project.BindInstance<Interfaces::INakamaService>(std::make_shared<Services::NakamaService>(nullptr));
        project.Bind<Services::IEventBus, Services::EventBus>();
        auto config = std::make_shared<Services::ConfigService>(
            std::make_shared<Network::Binary::BinaryProtocolLayout>());
        config->LoadAppConfig(
            ReadText(std::filesystem::path(MATCH_TEST_CONTENT_DIR) / "config/app_config.json"));
        project.BindInstance<Services::IConfigService>(config);
        // The gate is bound while it is still unready; the constructor marks it ready as its last
        // step, once the raid scene is loaded and has run a frame.
        project.BindInstance<Interfaces::IMapReadyGate>(gate);
        // The registry's rows for the match services.
        project.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
        project.Bind<Interfaces::IMatchmakingService, Services::MatchmakingService>();
        project.Bind<Interfaces::IPlayerSpawnManagerProvider, Services::PlayerSpawnManagerProvider>();
        project.Bind<Interfaces::IMatchEventHandler, Network::MatchEventHandler>();

        Utils::MainThreadDispatcher::Initialize();
        RegisterTestPlayerTemplate();
        // The callback builds the scene on load, so the template has to be registered before
        // LoadScene, not before this call.
        harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("Spawner").AddComponent<Network::PlayerSpawnManager>().SetPlayerPrefab(
                TEST_PLAYER_TEMPLATE);
        });
        EXPECT_TRUE(harness.LoadScene("Raid"));
        harness.Step();
        gate->MarkReady();
    }

    ~MatchDevserverTest() override {
        // The harness goes down first, so the client side is torn down while the server still
        // runs, and a test never ends on a connection loss it did not ask for.
        harness.Teardown();
        server.Stop();
        // The path is process-wide and its folder is about to be deleted, so it is reset for
        // whatever test runs next.
        Engine::Platform::PersistentDataPath::Set({});
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(dataFolder, ignored);
    }

    static Devserver::GameServerSettings Settings() {
        Devserver::GameServerSettings settings;
        settings.logSink = [](std::string_view) {};
        // The tests look up the match by this same location through MatchIdFor, so the two must
        // stay equal.
        settings.raidLocations = {RAID_LOCATION};
        // The join brings a snapshot of its own; later ones are not needed.
        settings.snapshotIntervalSeconds = 30.0;
        return settings;
    }

    // Runs frames while real network I/O goes on; false when the predicate did not hold in time.
    bool PumpUntil(const std::function<bool()>& predicate,
                   std::chrono::seconds limit = std::chrono::seconds(15)) {
        // The steady clock keeps the limit independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The predicate is tested before the clock, so a condition that already holds returns true
        // without running a frame, even with a limit of zero.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            harness.Step();
            // The pause yields to the network threads; with 2 ms per round, the default 15 s
            // allows at most about 7500 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    template <typename T>
    std::shared_ptr<T> Get() {
        return harness.Project().Resolve<T>();
    }

    // The process id and a random number keep test processes that run at the same time out of each
    // other's folder.
    std::filesystem::path dataFolder =
        std::filesystem::temp_directory_path() /
        ("match-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    // Members are destroyed in reverse order, so the harness and the services in its container go
    // before the server object.
    Devserver::GameServer server;
    TestSupport::FrameHarness harness;
    std::shared_ptr<FakeMapReadyGate> gate = std::make_shared<FakeMapReadyGate>();
};

TEST_F(MatchDevserverTest, JoiningARaidMatchSpawnsTheLocalPlayerFromTheSnapshotAndLeavingRemovesIt) {
    auto nakama = Get<Interfaces::INakamaService>();
    auto matchmaking = Get<Interfaces::IMatchmakingService>();
    auto networking = Get<Interfaces::INetworkingManager>();
    std::vector<Events::PlayerSpawnedEvent> spawned;
    Get<Services::IEventBus>()->Subscribe(Services::EventHandler<Events::PlayerSpawnedEvent>(
        this, "OnSpawned", [&spawned](const auto& evt) { spawned.push_back(evt); }));

    const auto authenticated = nakama->AuthenticateAsync();
    // The future is polled, not waited on, because blocking this thread would also stop the frames
    // that PumpUntil steps.
    ASSERT_TRUE(PumpUntil([&] { return authenticated.IsCompleted(); }));
    ASSERT_TRUE(authenticated.Result());
    const std::string userId = nakama->Session()->UserId();
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);

    const auto joined = matchmaking->JoinMatchAsync(matchId, std::nullopt);
    ASSERT_TRUE(PumpUntil([&] { return joined.IsCompleted(); }));
    ASSERT_TRUE(joined.Result());
    EXPECT_EQ(matchmaking->State(), Interfaces::MatchmakingState::InMatch);

    // Here the match is joined first and networking is initialized afterwards, so it has to take
    // over the match that is already running; ConnectionLoss uses the opposite order.
    const auto initialized = networking->InitializeAsync();
    ASSERT_TRUE(PumpUntil([&] { return initialized.IsCompleted(); }));
    ASSERT_TRUE(initialized.Result());
    EXPECT_EQ(networking->CurrentMatchId(), matchId);
    EXPECT_EQ(networking->ConnectionState(), Interfaces::NetworkConnectionState::InMatch);

    auto* spawnManager = Get<Interfaces::IPlayerSpawnManagerProvider>()->Get();
    ASSERT_NE(spawnManager, nullptr);
    // A completed join does not yet mean a spawned player: the snapshot is handled in a frame of
    // its own time, so the test keeps stepping until the player exists.
    ASSERT_TRUE(PumpUntil([&] { return spawnManager->GetPlayerById(userId) != nullptr; }));
    Engine::Scene::GameObject& local = *spawnManager->GetPlayerById(userId);
    EXPECT_EQ(local.Name(), "LocalPlayer_" + userId);
    // The player carries both controllers, and which one is enabled tells a local player from a
    // remote one.
    EXPECT_TRUE(local.GetComponent<FakeLocalController>()->enabled());
    EXPECT_FALSE(local.GetComponent<FakeRemoteController>()->enabled());
    ASSERT_FALSE(spawned.empty());
    EXPECT_EQ(spawned[0].PlayerId, userId);
    EXPECT_TRUE(spawned[0].IsLocalPlayer);
    EXPECT_TRUE(spawnManager->IsLocalPlayer(userId));

    const auto left = matchmaking->LeaveMatchAsync();
    // Leaving ends the match but keeps the connection: the state falls back to Connected, not to
    // Disconnected as it does after a fault.
    ASSERT_TRUE(PumpUntil([&] { return left.IsCompleted(); }));
    EXPECT_EQ(matchmaking->State(), Interfaces::MatchmakingState::Idle);
    EXPECT_EQ(spawnManager->GetPlayerById(userId), nullptr);
    EXPECT_EQ(networking->CurrentMatchId(), std::nullopt);
    EXPECT_EQ(networking->ConnectionState(), Interfaces::NetworkConnectionState::Connected);
}

// One way to break the connection, paired with the code that must appear both in the event and in
// the log line.
struct ConnectionFault {
    std::string name;
    std::function<void(Devserver::GameServer&)> inject;
    int code;  // the close code the client reports
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const ConnectionFault& fault, std::ostream* out) {
    *out << fault.name;
}

class ConnectionLoss : public MatchDevserverTest, public ::testing::WithParamInterface<ConnectionFault> {};

TEST_P(ConnectionLoss, EndsTheMatchLeavesTheStatesDisconnectedAndIsLogged) {
    auto nakama = Get<Interfaces::INakamaService>();
    auto matchmaking = Get<Interfaces::IMatchmakingService>();
    auto networking = Get<Interfaces::INetworkingManager>();
    std::vector<Events::GameServerConnectionLostEvent> lost;
    Get<Services::IEventBus>()->Subscribe(Services::EventHandler<Events::GameServerConnectionLostEvent>(
        this, "OnLost", [&lost](const auto& evt) { lost.push_back(evt); }));
    // Nothing is authenticated explicitly here; the session is read only after initialization and
    // the join have completed.
    const auto initialized = networking->InitializeAsync();
    ASSERT_TRUE(PumpUntil([&] { return initialized.IsCompleted(); }));
    const auto joined = matchmaking->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt);
    ASSERT_TRUE(PumpUntil([&] { return joined.IsCompleted(); }));
    ASSERT_TRUE(joined.Result());
    const std::string userId = nakama->Session()->UserId();
    auto* spawnManager = Get<Interfaces::IPlayerSpawnManagerProvider>()->Get();
    ASSERT_TRUE(PumpUntil([&] { return spawnManager->GetPlayerById(userId) != nullptr; }));
    // Capturing starts after the join, so the log check below sees only lines written from the
    // fault onwards.
    Engine::ConsoleCapture console;

    GetParam().inject(server);

    ASSERT_TRUE(PumpUntil([&] { return matchmaking->State() == Interfaces::MatchmakingState::Error; }));
    EXPECT_FALSE(matchmaking->IsInMatch());
    EXPECT_EQ(networking->ConnectionState(), Interfaces::NetworkConnectionState::Disconnected);
    EXPECT_EQ(networking->CurrentMatchId(), std::nullopt);
    EXPECT_EQ(spawnManager->GetPlayerById(userId), nullptr);
    // Exactly one event is expected per loss, and the assertion also guards the index on the next
    // line.
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].Code, GetParam().code);
    // The expected text stops right after the code, for example "(1006", so the wording that
    // follows may change freely.
    EXPECT_TRUE(console.Contains("[MatchmakingService] Соединение с игровым сервером потеряно (" +
                                 std::to_string(GetParam().code)));

    // A new join opens the connection again.
    const auto rejoined = matchmaking->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt);
    ASSERT_TRUE(PumpUntil([&] { return rejoined.IsCompleted(); }));
    EXPECT_TRUE(rejoined.Result());
    // The user id from before the fault is used again, so this also shows that the player removed
    // by the loss can be spawned a second time.
    EXPECT_TRUE(PumpUntil([&] { return spawnManager->GetPlayerById(userId) != nullptr; }));
}

// The first code is the one the server sends. 1006 never travels in a close frame; the client
// reports it itself when the socket ends without one. 1009 stands for a message that is too big,
// provoked here with 17 * 1024 * 1024 = 17825792 bytes. The names become part of the test names,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConnectionLoss,
    ::testing::Values(
        ConnectionFault{"ServerCloses",
                        [](Devserver::GameServer& s) { s.CloseSockets(1011, "internal error"); }, 1011},
        ConnectionFault{"TcpDropsWithoutCloseFrame", [](Devserver::GameServer& s) { s.DropSockets(); }, 1006},
        ConnectionFault{
            "FrameOverTheSizeCap",
            [](Devserver::GameServer& s) { s.SendToSockets(std::string(17u * 1024u * 1024u, 'x')); }, 1009}),
    [](const ::testing::TestParamInfo<ConnectionFault>& param) { return param.param.name; });

}  // namespace
}  // namespace MatchTests
