// From launch to the hub: the real composition, scenes and screens, headless, against the devserver
// on loopback. The frames run on a manual clock; the network runs in real time beside them.
#include "engine/core/Console.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/Object.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiRuntime.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "tests/e2e/ClientFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* INFO = "<color=#4CA57D>[MainBootLoader]</color> ";
constexpr const char* ERROR = "<color=#CE342A>[MainBootLoader]</color> ";

using E2eTest::ClientRun;

class StartupFlow : public E2eTest::ClientFlow {};

TEST_F(StartupFlow, GuestSignInLeadsThroughTheGameServerAndTheCatalogToTheHub) {
    Engine::ConsoleCapture console;
    {
        ClientRun client(driver, data, Environment());
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }))
            << "the sign-in screen never showed";
        EXPECT_EQ(Engine::Platform::Screen::SleepTimeout(), Engine::Platform::Screen::NEVER_SLEEP);
        EXPECT_FALSE(client.Shows("hub-root"));
        EXPECT_TRUE(driver.RenderToPng(Screenshot("sign-in").string()));
        EXPECT_TRUE(gameServer->RequestLog().empty()) << "the game server was asked before the sign-in";

        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); })) << "the hub never showed";
        EXPECT_FALSE(client.Shows("btn-guest"));
        // A new player: the start button offers a new game, the captions come from the progress.
        EXPECT_FALSE(driver.Text("start-text").empty());
        EXPECT_FALSE(driver.Text("start-subtitle").empty());
        client.RunUntil([] { return false; }, 30);  // let the hub's progress load settle
        EXPECT_TRUE(driver.RenderToPng(Screenshot("hub").string()));
    }

    EXPECT_TRUE(console.Contains(std::string(INFO) + "Метасервер: авторизация завершена (userId="));
    EXPECT_TRUE(
        console.Contains(std::string(INFO) + "Все конфиги успешно загружены и готовы к использованию"));
    EXPECT_TRUE(console.Contains(std::string(INFO) + "Показываем главное меню"));
    // A first launch has no catalog hash stored: the check reports the maps as updated.
    EXPECT_TRUE(console.Contains(std::string(INFO) + "Доступны обновления карт (v1.0.0)"));

    // Theme first, then the sign-in, then (after the game server) the catalog.
    const auto meta = MetaserverPaths();
    auto position = [&meta](const std::string& entry) {
        return std::find(meta.begin(), meta.end(), entry) - meta.begin();
    };
    ASSERT_LT(position("GET /ui-theme"), static_cast<long>(meta.size()));
    ASSERT_LT(position("POST /auth/guest"), static_cast<long>(meta.size()));
    ASSERT_LT(position("GET /content/catalog"), static_cast<long>(meta.size()));
    EXPECT_LT(position("GET /ui-theme"), position("POST /auth/guest"));
    EXPECT_LT(position("POST /auth/guest"), position("GET /content/catalog"));

    const auto game = GameServerPaths();
    ASSERT_GE(game.size(), 6u);
    EXPECT_EQ(game[0], "POST /v2/account/authenticate/device");
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(game[i], "POST /v2/rpc/get_config") << i;
    }
}

TEST_F(StartupFlow, SecondStartWithTheStoredTokenSkipsTheSignIn) {
    {
        ClientRun first(driver, data, Environment());
        ASSERT_TRUE(first.RunUntil([&] { return first.Shows("btn-guest"); }));
        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(first.RunUntil([&] { return first.Shows("hub-root"); }));
    }
    metaserver->ClearRequests();
    Engine::ConsoleCapture console;
    {
        ClientRun second(driver, data, Environment());
        ASSERT_TRUE(second.RunUntil([&] { return second.Shows("hub-root"); }));
        EXPECT_FALSE(second.Shows("btn-guest"));
    }
    for (const std::string& path : MetaserverPaths()) {
        EXPECT_EQ(path.find("/auth/"), std::string::npos) << path;
    }
    EXPECT_FALSE(console.Contains("Метасервер: авторизация завершена"));
    EXPECT_TRUE(console.Contains(std::string(INFO) + "Показываем главное меню"));
    // The same catalog as on the first start: checked again, and no update this time.
    const auto paths = MetaserverPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "GET /content/catalog"), 1);
    EXPECT_FALSE(console.Contains("Доступны обновления карт"));
}

TEST_F(StartupFlow, EmptyConfigurationDocumentStopsTheFetchAndStillShowsTheHub) {
    gameServer->SetConfigReply("enemy_config", "");
    Engine::ConsoleCapture console;
    {
        ClientRun client(driver, data, Environment());
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
    }
    EXPECT_TRUE(console.Contains(std::string(ERROR) + "Не удалось получить enemy_config конфиг с сервера"));
    EXPECT_FALSE(console.Contains("Все конфиги успешно загружены"));
    EXPECT_FALSE(console.Contains("ConfigService]</color> GameConfig загружен успешно"));
    std::size_t configRequests = 0;
    for (const std::string& path : GameServerPaths()) {
        configRequests += path == "POST /v2/rpc/get_config" ? 1 : 0;
    }
    EXPECT_EQ(configRequests, 3u) << "player_config and maps_config must not be requested";
}

TEST_F(StartupFlow, RefusedGameServerSignInStopsBeforeTheHubAndSaysSo) {
    gameServer->RefuseAuthentication(true);
    Engine::ConsoleCapture console;
    {
        ClientRun client(driver, data, Environment());
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(client.RunUntil([&] { return console.Contains("Ошибка авторизации Nakama"); }));
        client.RunUntil([] { return false; }, 60);
        EXPECT_FALSE(client.Shows("hub-root"));
        EXPECT_TRUE(client.Shows("connection-error")) << "the player is told what happened";
        EXPECT_TRUE(driver.RenderToPng(Screenshot("game-server-refused").string()));
    }
    EXPECT_TRUE(console.Contains(std::string(ERROR) + "Ошибка авторизации Nakama"));
    EXPECT_FALSE(console.Contains("Показываем главное меню"));
    EXPECT_FALSE(console.Contains("/content/catalog"));
    for (const std::string& path : MetaserverPaths()) {
        EXPECT_NE(path, "GET /content/catalog");
    }
}

}  // namespace

// The hub's start button leads into the shelter: its map from the devserver's bundle behind the
// loading screen, then the local player from the one player template.
TEST_F(StartupFlow, HubStartEntersTheShelterWithItsMapAndThePlayer) {
    Engine::ConsoleCapture console;
    ClientRun client(driver, data, Environment());
    ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
    ASSERT_TRUE(driver.Click("btn-guest"));
    ASSERT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
    client.RunUntil([] { return false; }, 30);  // the hub's progress load
    ASSERT_TRUE(driver.Click("btn-start-game")) << driver.LastError();

    auto* boot = static_cast<SceneBootLoaders::ShelterBootLoader*>(nullptr);
    ASSERT_TRUE(client.RunUntil([&] {
        boot = Engine::Scene::Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
        return boot != nullptr && boot->PlayerInstance() != nullptr;
    })) << "the shelter never spawned its player";
    EXPECT_EQ(client.harness->Scenes().ActiveScene().Name(), "Shelter");
    ASSERT_NE(boot->LoadedMap(), nullptr) << "the shelter's map did not load";
    EXPECT_EQ(boot->PlayerInstance()->Name(), "LocalPlayer");
    // The player is driven from this client: the local controller runs, the remote one does not.
    auto* local = dynamic_cast<Engine::Scene::Component*>(
        boot->PlayerInstance()->GetComponent<Interfaces::ILocalPlayerController>());
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsActiveAndEnabled());
    if (auto* remote = dynamic_cast<Engine::Scene::Component*>(
            boot->PlayerInstance()->GetComponent<Interfaces::IRemotePlayerController>())) {
        EXPECT_FALSE(remote->IsActiveAndEnabled());
    }
    EXPECT_TRUE(console.Contains("AB карта 'shelter' загружена и помещена в сцену"));
    // The shelter is ready once the stored progress has been read and applied.
    EXPECT_TRUE(client.RunUntil([&] { return console.Contains("Убежище готово"); }));
    EXPECT_TRUE(console.Contains("Загружено 0 объектов убежища"));
    // The overlays are found and put away until asked for.
    EXPECT_FALSE(client.Shows("detail-panel"));
    boot->ShowRaidModal();
    EXPECT_TRUE(client.Shows("map-birch_grove"));
    EXPECT_TRUE(driver.RenderToPng(Screenshot("shelter-raid-modal").string()));
}
