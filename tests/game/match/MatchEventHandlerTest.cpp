/*
 * Drives the match event handler with hand-made socket messages and checks what reaches the scene,
 * the event bus and the log. A test raises a match state on the fake socket, the handler queues it
 * for the main thread, and the next harness step decodes it and spawns, updates or removes
 * players. Bodies are JSON built by Snapshot and Entry, or binary built by BinaryBody once
 * UseBinaryProtocol has switched the config. The fixture injects the handler but does not
 * initialize it, so each test chooses when listening begins relative to the socket and the join.
 */
#include "game/match/MatchEvents/MatchEventHandler.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Services/ConfigService.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/Protocol/OpCodes.h"
#include "game/match/Services/BinaryProtocolLayout.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace MatchTests {
namespace {

using Engine::Scene::GameObject;
using Network::OpCodes;
using Network::PlayerSpawnManager;
using Services::EventHandler;

// These two values can only be sent in binary bodies, since JSON has no notation for them.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// An unreadable file gives an empty string, on which the JSON parser in UseBinaryProtocol throws.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the characters without a terminating zero, as a message body carries its length
// separately.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A binary body in the layout of content/config/app_config.json.
class BinaryBody {
public:
    // Writes the 12-byte header: an 8-byte integer and the 4-byte player count. The count is not
    // checked against the players added later, which lets a test announce two and append one.
    explicit BinaryBody(std::uint32_t players) {
        Put<std::int64_t>(1234);
        Put<std::uint32_t>(players);
    }
    // One world-snapshot player.
    BinaryBody& SnapshotPlayer(const std::string& id, float x, float y, float health = 100.0f) {
        // An entry takes 60 bytes: 36 for the id, five floats of 4 bytes each, and 4 zero bytes.
        // The order of the calls is the wire layout, so it must follow the config.
        PutId(id);
        Put(x);
        Put(y);
        Put(health);
        Put(0.0f);
        Put(0.0f);
        bytes.insert(bytes.end(), 4, 0);
        return *this;
    }
    // One delta-update player.
    BinaryBody& DeltaPlayer(const std::string& id, std::uint32_t sequence, float x, float y) {
        // Also 60 bytes, but the sequence number comes right after the id and there is no health,
        // so the two kinds of entry cannot stand in for each other.
        PutId(id);
        Put(sequence);
        Put(x);
        Put(y);
        Put(0.0f);
        Put(0.0f);
        bytes.insert(bytes.end(), 4, 0);
        return *this;
    }
    std::vector<std::uint8_t> bytes;

private:
    template <typename T>
    void Put(T value) {
        // Copying through raw bytes writes the value in the byte order of the host and without
        // padding, whatever the alignment of the target.
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    void PutId(const std::string& id) {
        // The id slot has a fixed width of 36: "r1" is followed by 34 zero bytes, a full UUID
        // fills the slot with no terminator, and anything longer would be cut.
        std::string slot = id;
        slot.resize(36, '\0');
        bytes.insert(bytes.end(), slot.begin(), slot.end());
    }
};

std::string Snapshot(const std::vector<nlohmann::json>& entries) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    nlohmann::json players = nlohmann::json::array();
    for (const auto& entry : entries) {
        players.push_back(entry);
    }
    return nlohmann::json{
        {"match_id", "m1"}, {"players", players}, {"player_count", entries.size()}, {"tick", 7}}
        .dump();
}

// The same shape serves as a snapshot player and as the body of a join message. Health 80 and
// weapon type 2 are fixed because the sync test checks for them.
nlohmann::json Entry(const std::string& id, float x, float y) {
    return {{"user_id", id}, {"position", {{"x", x}, {"y", y}}}, {"health", 80}, {"weapon_type", 2}};
}

// The receive path against a raid scene: a fake game-server service with a socket the test raises
// messages on, the real configuration store, the dispatcher, and a spawn manager with the test template.
class MatchEventHandlerTest : public ::testing::Test {
protected:
    MatchEventHandlerTest() {
        Utils::MainThreadDispatcher::Initialize();
        auto& project = harness.Project();
        project.BindInstance<Interfaces::INakamaService>(nakama);
        project.BindInstance<Services::IEventBus>(bus);
        project.BindInstance<Services::IConfigService>(config);
        project.BindInstance<Interfaces::IPlayerSpawnManagerProvider>(provider);
        project.Bind<Interfaces::IMatchmakingService, Services::MatchmakingService>();
        project.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
        // Signing in as "me" decides which player id the tests treat as the local one.
        nakama->SignIn("me");
        RegisterTestPlayerTemplate();
        harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("Spawner").AddComponent<PlayerSpawnManager>().SetPlayerPrefab(
                TEST_PLAYER_TEMPLATE);
        });
        EXPECT_TRUE(harness.LoadScene("Raid"));
        harness.Step();
        // The provider gets a plain pointer to the component in the scene, so it is valid only
        // while that scene is loaded.
        provider->manager = Engine::Scene::Object::FindObjectOfType<PlayerSpawnManager>();
        bus->Subscribe(EventHandler<Events::PlayerSpawnedEvent>(
            this, "OnSpawned", [this](const auto& evt) { spawnedIds.push_back(evt.PlayerId); }));
        // Injection comes last, when everything the handler might resolve is bound and the spawn
        // manager exists.
        handler->Inject(project);
    }

    // Loads the shipped config with a single flag changed, so binary bodies are decoded with the
    // real layout. Tests call it before Start; without it no config is loaded and bodies are read
    // as JSON.
    void UseBinaryProtocol(bool on) {
        auto document = nlohmann::json::parse(ReadFile(MATCH_TEST_CONTENT_DIR "/config/app_config.json"));
        document["network"]["useBinaryProtocol"] = on;
        config->LoadAppConfig(document.dump());
    }

    // The usual order, socket first and handler second; tests about other orders make the two
    // calls themselves.
    void Start() {
        nakama->CreateSocket();
        handler->Initialize();
    }

    // Raises one match-state message on the socket, as its thread would, then runs a frame.
    void Receive(std::int64_t opCode, std::vector<std::uint8_t> body, bool step = true,
                 const std::string& matchId = "m1") {
        Engine::Net::NakamaMatchState state;
        state.matchId = matchId;
        state.opCode = opCode;
        state.state = std::move(body);
        nakama->SocketClient()->OnMatchState().Raise(state);
        // Without the step the message stays queued. Calls from another thread must pass false,
        // because frames belong to the main thread.
        if (step) {
            harness.Step();
        }
    }
    // The short form for JSON text steps a frame and uses match "m1"; tests that need another
    // match or no step wrap the text in Bytes.
    void Receive(std::int64_t opCode, const std::string& json) { Receive(opCode, Bytes(json)); }

    // Must not be called once a test has cleared the provider's manager, since the pointer is
    // dereferenced unchecked.
    PlayerSpawnManager& Spawner() { return *provider->manager; }
    // Returns null for a player that is not spawned, so tests assert on it before reading updates
    // or syncs.
    FakeRemoteController* Remote(const std::string& id) {
        GameObject* player = Spawner().GetPlayerById(id);
        return player ? player->GetComponent<FakeRemoteController>() : nullptr;
    }

    TestSupport::FrameHarness harness;
    // Constructed before the constructor body runs, so lines logged during setup are captured as
    // well.
    Engine::ConsoleCapture console;
    std::shared_ptr<FakeNakamaService> nakama = std::make_shared<FakeNakamaService>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<Services::ConfigService> config =
        std::make_shared<Services::ConfigService>(std::make_shared<Network::Binary::BinaryProtocolLayout>());
    std::shared_ptr<FixedSpawnManagerProvider> provider = std::make_shared<FixedSpawnManagerProvider>();
    std::shared_ptr<Network::MatchEventHandler> handler = std::make_shared<Network::MatchEventHandler>();
    std::vector<std::string> spawnedIds;
};

// ---- hand-over and subscription

TEST_F(MatchEventHandlerTest, SocketThreadMessagesAreProcessedOnTheNextFrameInArrivalOrder) {
    Start();
    std::thread socketThread([this] {
        for (int i = 0; i < 10; ++i) {
            Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("r" + std::to_string(i), 1.0f, 1.0f).dump()), false);
        }
        Receive(OpCodes::CONTAINER_CONTENTS, Bytes("{}"), false);
    });
    // Joining the thread first makes sure that all eleven messages were raised before the checks,
    // and that the test reads its state without a race.
    socketThread.join();
    EXPECT_TRUE(spawnedIds.empty());
    // Even the unknown op code must not be reported yet, which shows that dispatching by op code
    // also waits for the frame.
    EXPECT_FALSE(console.Contains("Неизвестный OpCode"));

    harness.Step();

    ASSERT_EQ(spawnedIds.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(spawnedIds[i], "r" + std::to_string(i));
    }
    // The handler has no processor for CONTAINER_CONTENTS, so its number, 24, appears in the log
    // and the ten joins before it are unaffected.
    EXPECT_TRUE(console.Contains("[MatchEventHandler] Неизвестный OpCode: 24"));
}

TEST_F(MatchEventHandlerTest, InitializeBeforeTheSocketSubscribesWhenItIsCreated) {
    handler->Initialize();
    // With no socket to listen on, the handler leaves one callback that subscribes it later.
    EXPECT_EQ(nakama->SocketReadyCount(), 1u);

    nakama->CreateSocket();
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 1u);
    Receive(OpCodes::PLAYER_JOINED, Entry("r1", 0.0f, 0.0f).dump());
    EXPECT_NE(Spawner().GetPlayerById("r1"), nullptr);
}

TEST_F(MatchEventHandlerTest, DisposeWithoutSocketOnlyRemovesTheSocketReadyCallback) {
    handler->Initialize();
    handler->Dispose();
    EXPECT_EQ(nakama->SocketReadyCount(), 0u);
    nakama->CreateSocket();
    // Had the callback survived Dispose, creating the socket would have subscribed a disposed
    // handler.
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 0u);
}

TEST_F(MatchEventHandlerTest, SecondInitializeReplacesTheSubscriptionAndDisposeKeepsQueuedMessages) {
    Start();
    handler->Initialize();
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 1u);

    // Raised without a step, so the message is still in the queue when Dispose removes the
    // subscription.
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("r1", 0.0f, 0.0f).dump()), false);
    handler->Dispose();
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 0u);
    harness.Step();

    EXPECT_EQ(spawnedIds, std::vector<std::string>{"r1"});
    // A second subscription left over from the repeated Initialize would deliver the join twice
    // and log that r1 is already spawned.
    EXPECT_EQ(console.Count("Игрок r1 уже заспавнен"), 0u);
}

TEST_F(MatchEventHandlerTest, WhatTheJoinedMatchSendsBeforeTheJoinCompletesIsKeptAndOtherMatchesAreDropped) {
    // Listening starts before the first join has made the socket.
    handler->PrepareForJoin("m1");
    nakama->CreateSocket();
    Receive(OpCodes::WORLD_SNAPSHOT, Bytes(Snapshot({Entry("me", 1.0f, 2.0f), Entry("r1", 3.0f, 4.0f)})));
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("r2", 0.0f, 0.0f).dump()));
    // A match left earlier (or not left) still sends: its players are ghosts here.
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("ghost", 0.0f, 0.0f).dump()), true, "old");
    // Each of the three messages had a frame to run in, so an empty list means they were held back
    // and not merely waiting for a step.
    EXPECT_TRUE(spawnedIds.empty());

    handler->Initialize();

    // No frame is stepped in between: Initialize itself replays what was kept, in arrival order
    // and without the ghost.
    EXPECT_EQ(spawnedIds, (std::vector<std::string>{"me", "r1", "r2"}));
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("ghost2", 0.0f, 0.0f).dump()), true, "old");
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("r3", 0.0f, 0.0f).dump()));
    EXPECT_EQ(spawnedIds, (std::vector<std::string>{"me", "r1", "r2", "r3"}));
    EXPECT_EQ(Spawner().GetPlayerById("ghost"), nullptr);
    // Two messages came from "old", one before and one after Initialize, yet the drop is logged
    // once.
    EXPECT_EQ(console.Count("[MatchEventHandler] Сообщения другого матча отброшены: old"), 1u);
}

TEST_F(MatchEventHandlerTest, WhatWasKeptForAJoinThatFailedIsDropped) {
    nakama->CreateSocket();
    handler->PrepareForJoin("m1");
    Receive(OpCodes::PLAYER_JOINED, Bytes(Entry("r1", 0.0f, 0.0f).dump()), false);
    // Unlike a message queued after Initialize, which survives Dispose, one kept for a join is
    // discarded with the failed join.
    handler->Dispose();
    harness.Step();
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 0u);

    // The next start hears only what comes after it.
    handler->Initialize();
    harness.Step();
    EXPECT_TRUE(spawnedIds.empty());
}

TEST_F(MatchEventHandlerTest, WithoutSessionNothingIsSubscribed) {
    // The fixture has signed in already, so the session has to be removed again before the handler
    // starts.
    nakama->SignOut();
    nakama->CreateSocket();
    handler->Initialize();
    EXPECT_TRUE(console.Contains("[MatchEventHandler] NakamaService недоступен"));
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 0u);
}

// ---- decoding

TEST_F(MatchEventHandlerTest, BinaryProtocolDecodesPositionMessagesOnlyAndMalformedBodiesAreDropped) {
    UseBinaryProtocol(true);
    Start();

    // Join messages stay JSON with the binary flag on; the flag affects the position messages.
    Receive(OpCodes::PLAYER_JOINED, Entry("r1", 1.0f, 2.0f).dump());
    ASSERT_NE(Remote("r1"), nullptr);

    Receive(OpCodes::DELTA_UPDATE, BinaryBody(1).DeltaPlayer("r1", 42, 3.0f, 4.0f).bytes);
    ASSERT_EQ(Remote("r1")->updates.size(), 1u);
    EXPECT_EQ(Remote("r1")->updates[0].sequence_number, 42u);
    EXPECT_EQ(Remote("r1")->updates[0].position, Engine::Vector2(3.0f, 4.0f));

    // A body shorter than its player count says, then a JSON body where binary is expected.
    std::vector<std::uint8_t> truncated = BinaryBody(2).DeltaPlayer("r1", 43, 0.0f, 0.0f).bytes;
    // The header announces two players, which needs 12 + 2 * 60 = 132 bytes, but only 72 are
    // there. The whole message is dropped, including the complete first entry with sequence 43.
    Receive(OpCodes::DELTA_UPDATE, truncated);
    Receive(OpCodes::WORLD_SNAPSHOT, Snapshot({}));
    EXPECT_EQ(console.Count("[DeltaUpdateEventProcessor] Ошибка обработки события: "), 1u);
    EXPECT_EQ(console.Count("[WorldSnapshotEventProcessor] Ошибка обработки события: "), 1u);
    EXPECT_EQ(Remote("r1")->updates.size(), 1u);

    // The stream goes on.
    Receive(OpCodes::DELTA_UPDATE, BinaryBody(1).DeltaPlayer("r1", 44, 5.0f, 5.0f).bytes);
    EXPECT_EQ(Remote("r1")->updates.size(), 2u);
}

// The processors decode each binary message into the record of the one before: nothing of an
// earlier message reaches a later one, and what a controller kept of an update stays as it was.
TEST_F(MatchEventHandlerTest, BinaryMessagesDecodedIntoOneRecordDoNotCarryEarlierPlayersOver) {
    UseBinaryProtocol(true);
    Start();
    // This id leaves no zero byte in its slot, so the decoder has to stop at the width of the
    // slot. It also leaves the longest possible text behind for the shorter "r2" to replace.
    const std::string longId = "5f0c7e2a-1b3d-4c8e-9a6f-100000000001";  // a whole slot
    Receive(OpCodes::DELTA_UPDATE,
            BinaryBody(2).DeltaPlayer(longId, 1, 1.0f, 1.0f).DeltaPlayer("r2", 1, 2.0f, 2.0f).bytes);
    ASSERT_NE(Remote(longId), nullptr);
    ASSERT_NE(Remote("r2"), nullptr);

    // Now r2 is the first entry, where the long id was before; a leftover from that entry would
    // show up as a wrong id or an additional update.
    Receive(OpCodes::DELTA_UPDATE, BinaryBody(1).DeltaPlayer("r2", 2, 3.0f, 3.0f).bytes);
    // A count of zero must leave no players to process, although the record was just filled.
    Receive(OpCodes::DELTA_UPDATE, BinaryBody(0).bytes);

    ASSERT_EQ(Remote(longId)->updates.size(), 1u);
    EXPECT_EQ(Remote(longId)->updates[0].user_id, longId);
    EXPECT_EQ(Remote(longId)->updates[0].position, Engine::Vector2(1.0f, 1.0f));
    ASSERT_EQ(Remote("r2")->updates.size(), 2u);
    // The first update still reads 1 after the record was reused for 2, so the controller holds
    // its own copy.
    EXPECT_EQ(Remote("r2")->updates[0].sequence_number, 1u);
    EXPECT_EQ(Remote("r2")->updates[1].sequence_number, 2u);
    EXPECT_EQ(spawnedIds, (std::vector<std::string>{longId, "r2"}));

    // A snapshot that no longer lists a player despawns it, though the record held it before.
    Receive(OpCodes::WORLD_SNAPSHOT,
            BinaryBody(2).SnapshotPlayer(longId, 1.0f, 1.0f).SnapshotPlayer("r2", 2.0f, 2.0f).bytes);
    Receive(OpCodes::WORLD_SNAPSHOT, BinaryBody(1).SnapshotPlayer("r2", 2.5f, 2.0f).bytes);
    EXPECT_EQ(Spawner().GetPlayerById(longId), nullptr);
    ASSERT_NE(Remote("r2"), nullptr);
    // r2 existed before both snapshots and is synced by each, so the last sync is the one to
    // compare.
    EXPECT_EQ(Remote("r2")->syncs.back().position, Engine::Vector2(2.5f, 2.0f));
}

TEST_F(MatchEventHandlerTest, MalformedJsonBodiesAreReportedWithTheProcessorName) {
    Start();

    Receive(OpCodes::PLAYER_JOINED, std::string("{\"user_id\": 5}"));
    Receive(OpCodes::PLAYER_LEFT, std::string("not json"));
    // The text null is valid JSON that yields no object, so it takes a different path, with its
    // own message, from the type error and the syntax error above.
    Receive(OpCodes::MATCH_STARTED, std::string("null"));

    EXPECT_TRUE(console.Contains("[PlayerJoinedEventProcessor] Ошибка обработки события: "));
    EXPECT_TRUE(console.Contains("[PlayerLeftEventProcessor] Ошибка обработки события: "));
    EXPECT_TRUE(console.Contains("[MatchStartedEventProcessor] Не удалось десериализовать MatchStartedData"));
    EXPECT_TRUE(spawnedIds.empty());
}

// ---- the rules

TEST_F(MatchEventHandlerTest, DeltaUpdateNeverSpawnsTheLocalPlayerButASnapshotDoes) {
    Start();
    // The additional pair of braces makes players an array with one object in it.
    const std::string localDelta =
        nlohmann::json{
            {"players", {{{"user_id", "me"}, {"sequence_number", 5}, {"position", {{"x", 1}, {"y", 1}}}}}}}
            .dump();

    Receive(OpCodes::DELTA_UPDATE, localDelta);
    EXPECT_TRUE(console.Contains("Локальный игрок me не найден"));
    EXPECT_TRUE(spawnedIds.empty());

    Receive(OpCodes::WORLD_SNAPSHOT, Snapshot({Entry("me", 2.0f, 3.0f)}));
    // Only the snapshot creates the local player; the delta sent before it was dropped, which is
    // why a single update is counted further down.
    ASSERT_EQ(spawnedIds, std::vector<std::string>{"me"});
    EXPECT_EQ(Spawner().GetPlayerById("me")->Name(), "LocalPlayer_me");

    Receive(OpCodes::DELTA_UPDATE, localDelta);
    auto* local = Spawner().GetPlayerById("me")->GetComponent<FakeLocalController>();
    ASSERT_EQ(local->updates.size(), 1u);
    EXPECT_EQ(local->updates[0].sequence_number, 5u);
    // The local player carries a remote controller too, so the test also checks that the update
    // did not go there.
    EXPECT_TRUE(Spawner().GetPlayerById("me")->GetComponent<FakeRemoteController>()->updates.empty());
}

TEST_F(MatchEventHandlerTest, DeltaUpdateForANewRemotePlayerSpawnsItAndHandsOverTheEntry) {
    Start();

    // The second entry has an empty id and is skipped without costing the first one its spawn or
    // its update.
    Receive(OpCodes::DELTA_UPDATE,
            nlohmann::json{{"players",
                            {{{"user_id", "r1"}, {"sequence_number", 9}, {"position", {{"x", 4}, {"y", -1}}}},
                             {{"user_id", ""}, {"position", {{"x", 0}, {"y", 0}}}}}}}
                .dump());

    EXPECT_EQ(spawnedIds, std::vector<std::string>{"r1"});
    // The delta that spawns the player is also passed on as its first update, so sequence 9 is not
    // lost.
    ASSERT_EQ(Remote("r1")->updates.size(), 1u);
    EXPECT_EQ(Remote("r1")->updates[0].sequence_number, 9u);
    EXPECT_TRUE(console.Contains("user_id пустой, пропускаем"));

    Receive(OpCodes::DELTA_UPDATE, std::string(R"({"players":null})"));
    EXPECT_TRUE(console.Contains("Получены невалидные данные:{"));
}

TEST_F(MatchEventHandlerTest, SnapshotSyncsListedRemotesAndDespawnsTheOnesItNoLongerLists) {
    Start();
    Receive(OpCodes::WORLD_SNAPSHOT,
            Snapshot({Entry("me", 0.0f, 0.0f), Entry("r1", 1.0f, 1.0f), Entry("r2", 2.0f, 2.0f)}));
    ASSERT_EQ(spawnedIds.size(), 3u);

    Receive(OpCodes::WORLD_SNAPSHOT, Snapshot({Entry("r1", 1.5f, 1.0f)}));

    EXPECT_NE(Spawner().GetPlayerById("me"), nullptr);  // the local player stays although omitted
    EXPECT_EQ(Spawner().GetPlayerById("r2"), nullptr);
    // Two snapshots listed r1 but there is one sync: the first snapshot spawned the player, and
    // only the second synced it.
    ASSERT_EQ(Remote("r1")->syncs.size(), 1u);
    EXPECT_EQ(Remote("r1")->syncs[0].position, Engine::Vector2(1.5f, 1.0f));
    EXPECT_EQ(Remote("r1")->syncs[0].health, 80.0f);
    EXPECT_EQ(Remote("r1")->syncs[0].weaponType, Common::Items::WeaponTypes::Pistol);
}

TEST_F(MatchEventHandlerTest, NonFiniteSnapshotPositionsAreSkippedAndCountAsAbsent) {
    UseBinaryProtocol(true);
    Start();
    Receive(OpCodes::WORLD_SNAPSHOT,
            BinaryBody(2).SnapshotPlayer("r1", 1.0f, 1.0f).SnapshotPlayer("r2", 2.0f, 2.0f).bytes);
    ASSERT_EQ(spawnedIds.size(), 2u);

    // One message covers three cases: r1 exists and turns invalid, so it is despawned; r2 stays
    // valid and is kept; r3 is new and invalid, so it is never spawned.
    Receive(OpCodes::WORLD_SNAPSHOT, BinaryBody(3)
                                         .SnapshotPlayer("r1", 1.0f, NaN)
                                         .SnapshotPlayer("r2", 2.0f, 2.0f)
                                         .SnapshotPlayer("r3", INF, 0.0f)
                                         .bytes);

    EXPECT_EQ(Spawner().GetPlayerById("r1"), nullptr);
    EXPECT_NE(Spawner().GetPlayerById("r2"), nullptr);
    EXPECT_EQ(Spawner().GetPlayerById("r3"), nullptr);
    EXPECT_TRUE(console.Contains("Невалидная позиция для r1: (1, NaN)"));
    EXPECT_TRUE(console.Contains("Невалидная позиция для r3: "));

    // The next valid snapshot brings r1 back.
    Receive(OpCodes::WORLD_SNAPSHOT, BinaryBody(1).SnapshotPlayer("r1", 1.0f, 1.0f).bytes);
    EXPECT_NE(Spawner().GetPlayerById("r1"), nullptr);
}

TEST_F(MatchEventHandlerTest, NonFiniteDeltaPositionSpawnsNothing) {
    UseBinaryProtocol(true);
    Start();

    // The player is unknown and its x is infinite, so the entry is rejected before the spawn that
    // a valid delta would cause.
    Receive(OpCodes::DELTA_UPDATE, BinaryBody(1).DeltaPlayer("r1", 1, INF, 0.0f).bytes);

    EXPECT_TRUE(spawnedIds.empty());
    EXPECT_TRUE(console.Contains("Невалидная позиция для r1: "));
}

TEST_F(MatchEventHandlerTest, PlayerJoinedAndLeftFollowTheirIds) {
    Start();
    Receive(OpCodes::PLAYER_JOINED, Entry("me", 0.0f, 0.0f).dump());
    Receive(OpCodes::PLAYER_JOINED, Entry("me", 5.0f, 5.0f).dump());  // exists: not spawned again
    Receive(OpCodes::PLAYER_JOINED, Entry("r1", 1.0f, 1.0f).dump());
    Receive(OpCodes::PLAYER_JOINED, std::string(R"({"username":"ghost","position":{"x":0,"y":0}})"));
    EXPECT_EQ(spawnedIds, (std::vector<std::string>{"me", "r1"}));
    // The processor ignores the repeated join quietly, without the line about a local player that
    // is already spawned.
    EXPECT_FALSE(console.Contains("Локальный игрок уже заспавнен"));
    EXPECT_TRUE(console.Contains("user_id пустой, пропускаем"));

    // An explicit leave message removes even the local player, whereas a snapshot that omits it
    // does not.
    Receive(OpCodes::PLAYER_LEFT, std::string(R"({"user_id":"me"})"));
    Receive(OpCodes::PLAYER_LEFT, std::string(R"({"user_id":"nobody"})"));

    EXPECT_EQ(Spawner().GetPlayerById("me"), nullptr);
    EXPECT_NE(Spawner().GetPlayerById("r1"), nullptr);
    EXPECT_TRUE(console.Contains("[PlayerLeftEventProcessor] Игрок me покинул матч"));
    // Leaving is logged for an id that was never spawned as well, so the line alone does not prove
    // that a player was removed.
    EXPECT_TRUE(console.Contains("[PlayerLeftEventProcessor] Игрок nobody покинул матч"));
}

TEST_F(MatchEventHandlerTest, LogOnlyMessagesWriteTheirLine) {
    Start();
    // These four op codes change nothing in the scene, so their log lines are the whole observable
    // result.
    Receive(OpCodes::PLAYER_ATTACKED, std::string(R"({"user_id":"r1"})"));
    Receive(OpCodes::PLAYER_DIED, std::string(R"({"user_id":"r2"})"));
    Receive(OpCodes::MATCH_STARTED, std::string(R"({"match_id":"m1"})"));
    Receive(OpCodes::MATCH_ENDED, std::string(R"({"match_id":"m1"})"));

    EXPECT_TRUE(console.Contains("[PlayerAttackedEventProcessor] Игрок r1 атаковал"));
    EXPECT_TRUE(console.Contains("[PlayerDiedEventProcessor] Игрок r2 умер"));
    EXPECT_TRUE(console.Contains("[MatchStartedEventProcessor] Матч начался: m1"));
    EXPECT_TRUE(console.Contains("[MatchEndedEventProcessor] Матч завершился: m1"));
}

TEST_F(MatchEventHandlerTest, PositionMessagesWithoutSpawnManagerWarnAndDoNothing) {
    Start();
    // Cleared after Start, so the handler is subscribed and must notice the missing manager while
    // it processes each message.
    provider->manager = nullptr;

    Receive(OpCodes::DELTA_UPDATE, std::string(R"({"players":[]})"));
    Receive(OpCodes::WORLD_SNAPSHOT, Snapshot({Entry("r1", 0.0f, 0.0f)}));
    Receive(OpCodes::PLAYER_JOINED, Entry("r1", 0.0f, 0.0f).dump());

    // Two of the three messages log this text and the remaining one logs the other; the delta list
    // is empty, so the check does not depend on there being players.
    EXPECT_EQ(console.Count("PlayerSpawnManager недоступен"), 2u);
    EXPECT_TRUE(console.Contains("playerSpawnManager is null"));
    EXPECT_TRUE(spawnedIds.empty());
}

}  // namespace
}  // namespace MatchTests
