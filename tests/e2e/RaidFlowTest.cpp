// Raids end to end: the real composition, scenes and screens, headless, against the devserver on
// loopback; from the shelter into a raid (online through the metaserver's matchmaking, or offline)
// and back through the in-game menu. The frames run on a manual clock; the network runs in real time.
#include "devserver/gameserver/GameServer.h"
#include "devserver/metaserver/Metaserver.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NakamaClient.h"
#include "engine/net/NakamaSocket.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/camera/WorldView.h"
#include "game/characters/Player/PlayerController.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/RaidEntryRequestedEvent.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/OpCodes.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/SceneBootLoaders/RaidBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidOfflineBootLoader.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/screens/Raid/ContainerViewController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "game/shelter/RaidEntryZone.h"
#include "tests/e2e/ClientFlow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using E2eTest::ClientRun;
using Engine::Scene::GameObject;
using Engine::Scene::Object;

constexpr const char* RAID_SLUG = "birch_grove";
constexpr const char* OFFLINE_SLUG = "raid_field";
// The first player of a match stands on its first spawn point (content/config/maps_config.json).
const Engine::Vector2 FIRST_SPAWN(6.0f, -22.0f);

// The client flow's servers, with the metaserver's accepts sending each location to the game server's
// match of that location.
class RaidFlow : public E2eTest::ClientFlow {
protected:
    void SetUp() override {
        E2eTest::ClientFlow::SetUp();
        metaserver->Stop();
        Devserver::Meta::MetaserverOptions metaOptions;
        metaOptions.contentDir = SERVED_CONTENT_DIR;
        metaOptions.gameServerPort = gameServer->Port();
        Devserver::GameServer* server = gameServer.get();
        metaOptions.matchIdForLocation = [server](const std::string& slug) {
            return server->MatchIdFor(slug);
        };
        metaserver = std::make_unique<Devserver::Meta::Metaserver>(metaOptions);
        metaserver->Start();
        endpointOptions[0] = "--metaserver-url=http://127.0.0.1:" + std::to_string(metaserver->Port());
    }

    // Runs one frame, draws the world under the UI (which the test frames leave out: the sanitized
    // build draws a map too slowly for every frame) and writes the picture.
    bool WorldScreenshot(ClientRun& client, const std::string& name) {
        client.harness->Step();
        Engine::Render::Window& window = driver.GetWindow();
        driver.Runtime().Update();
        window.BeginFrame();
        Ui::Control::DrawWorld(window.GetRenderer());
        driver.Runtime().Render();
        window.Present();
        return window.SaveScreenshot(Screenshot(name).string());
    }

    // Guest sign-in, the hub's start button, and the shelter ready with its map and player.
    void EnterShelter(ClientRun& client) {
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
        client.RunUntil([] { return false; }, 30);
        ASSERT_TRUE(driver.Click("btn-start-game")) << driver.LastError();
        ASSERT_TRUE(client.RunUntil([&] { return console.Contains("Убежище готово"); }));
    }

    static SceneBootLoaders::ShelterBootLoader* Shelter() {
        return Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
    }
    static std::string ActiveScene(ClientRun& client) {
        return client.harness->Scenes().ActiveScene().Name();
    }

    static Engine::Input::Keyboard& Keys() {
        if (auto* keyboard = Engine::Input::Keyboard::Current()) {
            return *keyboard;
        }
        return Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    }
    void Tap(ClientRun& client, Engine::Input::Key key) {
        Keys().QueueKey(key, true);
        client.harness->Step();
        Keys().QueueKey(key, false);
        client.harness->Step();
    }

    static GameObject* LocalPlayer() {
        auto* spawner = Object::FindObjectOfType<Network::PlayerSpawnManager>();
        return spawner != nullptr ? spawner->GetPlayerById(spawner->GetLocalPlayerId()) : nullptr;
    }

    // Escape opens the in-game menu; its shelter button leads back to the shelter, whose boot loads
    // the shelter's own map.
    void BackToTheShelterThroughTheMenu(ClientRun& client) {
        ASSERT_TRUE(client.RunUntil(
            [&] {
                Tap(client, Engine::Input::Key::Escape);
                return client.Shows("btn-shelter");
            },
            200))
            << "the in-game menu never opened";
        EXPECT_TRUE(WorldScreenshot(client, "raid-menu-" + ActiveScene(client)));
        ASSERT_TRUE(driver.Click("btn-shelter"));
        ASSERT_TRUE(client.RunUntil([&] {
            return ActiveScene(client) == "Shelter" &&
                   console.Count("AB карта 'shelter' загружена и помещена в сцену") == 2;
        })) << "the shelter did not come back with its map";
        GameObject* map = Shelter()->LoadedMap();
        EXPECT_NE(Maps::MapObjectFinder::FindByName(map, "raid_entry_birch_grove"), nullptr)
            << "the shelter loaded another map than its own";
    }

    // Walking into the location's entry zone offers that raid in the modal; its start button launches
    // it. The player is put in the middle of the zone's trigger (a map rectangle's collider sits at an
    // offset); a dynamic body keeps its own pose, so it is made again where the transform now is.
    void EnterThroughTheEntryZone(ClientRun& client, const std::string& slug) {
        Shelter::RaidEntryZone* zone = nullptr;
        for (auto* candidate : Object::FindObjectsOfType<Shelter::RaidEntryZone>()) {
            zone = candidate->LocationSlug() == slug ? candidate : zone;
        }
        ASSERT_NE(zone, nullptr) << "the shelter's map has no entry zone for " << slug;
        auto* player = Shelter()->PlayerInstance()->GetComponent<Characters::Player::PlayerController>();
        ASSERT_NE(player, nullptr);
        const Engine::Vector3 at = zone->transform().Position();
        const auto* trigger = zone->GetComponent<Engine::Physics::Collider2D>();
        const Engine::Vector2 offset = trigger != nullptr ? trigger->Offset() : Engine::Vector2();
        player->SetPosition(Engine::Vector2(at.x + offset.x, at.y + offset.y));
        if (auto* body = player->GetComponent<Engine::Physics::Rigidbody2D>()) {
            body->SetEnabled(false);
            body->SetEnabled(true);
        }
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-raid-start"); }, 300))
            << "the entry zone's request did not open the raid modal";
        EXPECT_TRUE(client.Shows("map-" + slug));
        client.RunUntil([] { return false; }, 3);
        ASSERT_TRUE(driver.Click("btn-raid-start"));
    }

    Engine::ConsoleCapture console;
};

// A second player in the same match, on a raw socket of its own: signed in with another device.
struct SecondPlayer {
    std::shared_ptr<Engine::Net::NakamaClient> client;
    std::shared_ptr<Engine::Net::NakamaSocket> socket;
};

template <typename T>
T AwaitOn(ClientRun& run, Engine::Async::Task<T> task) {
    EXPECT_TRUE(run.RunUntil([&] { return task.IsCompleted(); }, 5000));
    return task.Result();
}

void AwaitOn(ClientRun& run, Engine::Async::Task<void> task) {
    EXPECT_TRUE(run.RunUntil([&] { return task.IsCompleted(); }, 5000));
    task.Result();
}

// Runs frames of the real time each one took until `seconds` of real time have passed, calling
// `each` before every frame, so that the game clock keeps pace with a server that runs on the wall clock.
void RunInRealTime(ClientRun& run, double seconds, const std::function<void()>& each) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(TestSupport::FrameHarness::FRAME));
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto last = Clock::now();
    while (last < end) {
        std::this_thread::sleep_until(last + frame);
        const auto now = Clock::now();
        each();
        run.harness->Step(1, std::chrono::duration<double>(now - last).count());
        last = now;
    }
}

SecondPlayer JoinSecondPlayer(ClientRun& run, int port, const std::string& matchId) {
    Engine::Net::NakamaClientDef def;
    def.host = "127.0.0.1";
    def.port = port;
    def.serverKey = Devserver::GameServerSettings().serverKey;
    SecondPlayer second;
    second.client =
        std::make_shared<Engine::Net::NakamaClient>(def, std::make_shared<Engine::Net::HttpClient>());
    const Engine::Net::NakamaSession session =
        AwaitOn(run, second.client->AuthenticateDeviceAsync("second-player-device-0001"));
    second.socket = second.client->CreateSocket();
    AwaitOn(run, second.socket->ConnectAsync(session));
    AwaitOn(run, second.socket->JoinMatchAsync(matchId));
    return second;
}

TEST_F(RaidFlow, OnlineRaidFromTheShelterEntryZoneThroughMatchmakingToLootAndBack) {
    ClientRun client(driver, data, Environment());
    EnterShelter(client);

    EnterThroughTheEntryZone(client, RAID_SLUG);
    if (HasFatalFailure()) {
        return;
    }

    // Queue, poll, accept, join, then the raid scene with its map and the local player from the
    // join's snapshot, once the gate has opened.
    std::vector<std::pair<std::uint32_t, double>> sent;
    auto sample = [&sent] {
        GameObject* player = LocalPlayer();
        auto* controller = player ? player->GetComponent<Characters::Player::PlayerController>() : nullptr;
        if (controller == nullptr) {
            return;
        }
        const std::uint32_t sequence = controller->CurrentSequenceNumber();
        if (sequence != 0 && (sent.empty() || sent.back().first != sequence)) {
            sent.emplace_back(sequence, Engine::Time::Time::RealtimeSinceStartupAsDouble());
        }
    };
    std::optional<Engine::Vector3> spawnedAt;
    ASSERT_TRUE(client.RunUntil([&] {
        sample();
        if (!spawnedAt && ActiveScene(client) == "Raid" && LocalPlayer() != nullptr) {
            spawnedAt = LocalPlayer()->transform().Position();
        }
        return spawnedAt.has_value();
    })) << "the raid never spawned the local player";
    auto gate = client.harness->Project().Resolve<Interfaces::IMapReadyGate>();
    ASSERT_TRUE(client.RunUntil([&] {
        sample();
        return gate->IsReady();
    }));
    EXPECT_NEAR(spawnedAt->x, FIRST_SPAWN.x, 0.5f);
    EXPECT_NEAR(spawnedAt->y, FIRST_SPAWN.y, 0.5f);
    EXPECT_TRUE(console.Contains("Грузим AB карту 'birch_grove' для онлайн-рейда"));
    EXPECT_TRUE(client.RunUntil([&] {
        sample();
        return console.Contains("=== Инициализация мультиплеера завершена ===");
    }));
    EXPECT_TRUE(console.Contains("Уже в матче, пропускаем JoinMatchAsync"));

    // While "d" is held and after, the inputs go out numbered from 1, one every send interval.
    // The server walks its players by the wall clock, so these frames run in real time. One second
    // at the walking speed (3) stops short of the wall right of the spawn point.
    Keys().QueueKey(Engine::Input::Key::D, true);
    RunInRealTime(client, 1.0, sample);
    Keys().QueueKey(Engine::Input::Key::D, false);
    RunInRealTime(client, 0.5, sample);
    ASSERT_GE(sent.size(), 5u);
    ASSERT_NE(LocalPlayer(), nullptr);
    const Engine::Vector3 walkedTo = LocalPlayer()->transform().Position();
    EXPECT_GT(walkedTo.x - spawnedAt->x, 2.0f) << "holding \"d\" did not walk the player right";
    EXPECT_NEAR(walkedTo.y, spawnedAt->y, 0.05f);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].first, i + 1) << "sequence numbers must run 1, 2, 3, ...";
        if (i > 0) {
            EXPECT_GE(sent[i].second - sent[i - 1].second, 0.1 - 1e-3)
                << "inputs closer than the send interval";
        }
    }

    // A second player joins the match: this client shows it as a remote player.
    const std::string matchId = gameServer->MatchIdFor(RAID_SLUG);
    const SecondPlayer second = JoinSecondPlayer(client, gameServer->Port(), matchId);
    ASSERT_TRUE(client.RunUntil(
        [&] {
            auto* spawner = Object::FindObjectOfType<Network::PlayerSpawnManager>();
            return spawner != nullptr && spawner->GetAllSpawnedPlayerIds().size() == 2;
        },
        600))
        << "the second player never appeared";
    client.RunUntil([] { return false; }, 30);
    EXPECT_TRUE(WorldScreenshot(client, "raid-two-players"));

    // The server, as the second player hears it, has the first player where it stands here.
    {
        const std::string localId =
            Object::FindObjectOfType<Network::PlayerSpawnManager>()->GetLocalPlayerId();
        std::mutex heardMutex;
        std::optional<Engine::Vector2> heard;
        const auto subscription =
            second.socket->OnMatchState().Add([&](const Engine::Net::NakamaMatchState& state) {
                if (state.opCode != Network::OpCodes::DELTA_UPDATE) {
                    return;
                }
                const auto delta = Network::ReadJsonBody<Network::Data::DeltaUpdateData>(state.state);
                if (!delta || !delta->players) {
                    return;
                }
                for (const auto& entry : *delta->players) {
                    if (entry.user_id == localId) {
                        std::lock_guard lock(heardMutex);
                        heard = entry.position;
                    }
                }
            });
        const bool gotOne = client.RunUntil(
            [&] {
                std::lock_guard lock(heardMutex);
                return heard.has_value();
            },
            600);
        second.socket->OnMatchState().Remove(subscription);
        ASSERT_TRUE(gotOne) << "no update of the first player reached the second";
        const Engine::Vector3 standsAt = LocalPlayer()->transform().Position();
        std::lock_guard lock(heardMutex);
        EXPECT_NEAR(heard->x, standsAt.x, 0.1f);
        EXPECT_NEAR(heard->y, standsAt.y, 0.1f);
        EXPECT_GT(heard->x - FIRST_SPAWN.x, 2.0f) << "the server never walked the player";
    }

    // One of the map's loot containers: its contents, then one item taken.
    auto* raid = Object::FindObjectOfType<SceneBootLoaders::RaidBootLoader>();
    ASSERT_NE(raid, nullptr);
    EXPECT_NE(Maps::MapObjectFinder::FindByName(raid->LoadedMap(), "loot_crate_1"), nullptr);
    auto* container = Object::FindObjectOfType<Ui::Raid::ContainerViewController>();
    ASSERT_NE(container, nullptr);
    container->OpenContainer("loot_crate_1");
    ASSERT_TRUE(client.RunUntil([&] { return client.Shows("take-loot_crate_1_item_1"); }, 600))
        << "the container's contents never showed";
    EXPECT_EQ(driver.Text("container-title"), "Контейнер");
    EXPECT_TRUE(WorldScreenshot(client, "raid-loot-container"));
    ASSERT_TRUE(driver.Click("take-loot_crate_1_item_1"));
    ASSERT_TRUE(client.RunUntil([&] { return driver.Text("take-loot_crate_1_item_1") == "Забрано"; }, 600))
        << "the server never confirmed the item as taken";
    ASSERT_TRUE(driver.Click("btn-close-container"));

    BackToTheShelterThroughTheMenu(client);
    const auto paths = GameServerPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "POST /v2/rpc/leave_match"), paths.end())
        << "the match was not left";
    auto matchmaking = client.harness->Project().Resolve<Interfaces::IMatchmakingService>();
    EXPECT_FALSE(matchmaking->IsInMatch());

    // Both sockets closed before the run ends, so that no shutdown is still under way at teardown.
    AwaitOn(client, second.socket->CloseAsync());
    auto nakama = client.harness->Project().Resolve<Interfaces::INakamaService>();
    nakama->Dispose();
    EXPECT_TRUE(client.RunUntil(
        [&] { return nakama->SocketClient() == nullptr && nakama->Client() == nullptr; }, 600));
    client.RunUntil([] { return false; }, 5);
}

TEST_F(RaidFlow, OfflineRaidSpawnsAtAMapSpawnPointAndTheMenuLeadsBack) {
    ClientRun client(driver, data, Environment());
    EnterShelter(client);
    EnterThroughTheEntryZone(client, OFFLINE_SLUG);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(client.RunUntil([&] {
        return ActiveScene(client) == "RaidOffline" && LocalPlayer() != nullptr;
    })) << "the offline raid never spawned the local player";
    auto* boot = Object::FindObjectOfType<SceneBootLoaders::RaidOfflineBootLoader>();
    ASSERT_NE(boot->LoadedMap(), nullptr) << "the raid's map did not load";
    const Engine::Vector3 at = LocalPlayer()->transform().Position();
    bool onSpawnPoint = false;
    for (GameObject* point : Maps::MapObjectFinder::FindAllByPrefix(boot->LoadedMap(), "spawn_player_")) {
        const Engine::Vector3 spawn = point->transform().Position();
        onSpawnPoint = onSpawnPoint || (std::abs(spawn.x - at.x) < 1e-3f && std::abs(spawn.y - at.y) < 1e-3f);
    }
    EXPECT_TRUE(onSpawnPoint) << "spawned at " << at.x << ", " << at.y;
    client.RunUntil([] { return false; }, 30);
    EXPECT_TRUE(WorldScreenshot(client, "raid-offline"));
    EXPECT_TRUE(console.Contains("=== Оффлайн-рейд готов ==="));

    BackToTheShelterThroughTheMenu(client);
    for (const std::string& path : GameServerPaths()) {
        EXPECT_NE(path, "POST /v2/rpc/join_match") << "an offline raid never joins a match";
    }
}

}  // namespace
