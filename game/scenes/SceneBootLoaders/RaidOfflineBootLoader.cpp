/*
 * Runs the offline raid's start as one coroutine chain. Inject must come first, Awake closes the
 * gate, and Start launches Initialize, which picks the map and keeps the loading screen up around
 * PrepareBehindScreenAsync. That step loads the map, fills loadedMap and spawnPosition, opens the
 * gate and ends in SpawnLocalPlayer, which reads spawnPosition. A missing map is logged and the
 * raid goes on without it.
 */
#include "game/scenes/SceneBootLoaders/RaidOfflineBootLoader.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/maps/Maps/MapReadinessChecker.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/maps/interfaces/IMapStreamingHandler.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/Spawning/PositionText.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/interfaces/ILoadingScreen.h"
#include "game/screens/interfaces/ILoadingScreenService.h"
#include "game/screens/interfaces/LoadingScreenHandle.h"

#include <exception>
#include <utility>

namespace SceneBootLoaders {

namespace {

using Engine::Scene::GameObject;
using Engine::Scene::Ref;
using Logging::Logger;
using Ui::LoadingScreen::ILoadingScreen;

constexpr const char* TAG = RaidOfflineBootLoader::TAG;

}  // namespace

void RaidOfflineBootLoader::Inject(Engine::Di::Container& container) {
    mapLoaderService = container.TryResolve<Interfaces::IMapLoaderService>();
    loadingScreenService = container.TryResolve<Ui::LoadingScreen::ILoadingScreenService>();
    mapReadyGate = container.TryResolve<Interfaces::IMapReadyGate>();
    eventBus = container.TryResolve<Services::IEventBus>();
    streamingHandler = container.TryResolve<Interfaces::IMapStreamingHandler>();
}

// Reset here, before Start: the chain may open the gate as soon as it runs, and a later reset
// would close it again.
void RaidOfflineBootLoader::Awake() {
    if (mapReadyGate) {
        mapReadyGate->Reset();
    }
}

void RaidOfflineBootLoader::Start() {
    sequence = Initialize();
    Engine::Async::Forget(sequence, "RaidOfflineBootLoader start chain");
}

Engine::Async::Task<void> RaidOfflineBootLoader::Initialize() {
    Logger::Info("=== Запуск оффлайн-рейда ===", TAG);
    // An unset slug and an empty one both become "" and take the branch below. The copy keeps the
    // chain on one map even if the shared context changes while it is suspended.
    const std::string slug = Services::RaidSessionContext::LocationSlug.value_or(std::string());
    if (slug.empty()) {
        Logger::Error("RaidSessionContext.LocationSlug пуст — не знаем что грузить", TAG);
        if (mapReadyGate) {
            mapReadyGate->MarkReady();
        }
        // Leaves before the screen is shown and before the spawn, so this path has nothing to hide
        // and no player.
        co_return;
    }
    const Ui::LoadingScreen::LoadingScreenHandle handle =
        co_await Ui::LoadingScreen::LoadingScreenHandle::ShowAsync(loadingScreenService, "Рейд", slug,
                                                                   "Загрузка карты...");
    const Ref<ILoadingScreen> screen(handle.Controller());
    // C++ forbids co_await inside a catch block, so the exception is stored, the screen is hidden,
    // and only then is it rethrown to the chain.
    std::exception_ptr failure;
    try {
        co_await PrepareBehindScreenAsync(slug, screen);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await handle.HideAsync();
    if (failure) {
        std::rethrow_exception(failure);
    }
    Logger::Info("=== Оффлайн-рейд готов ===", TAG);
}

// The slug is taken by value because a coroutine parameter must stay valid across every
// suspension.
Engine::Async::Task<void> RaidOfflineBootLoader::PrepareBehindScreenAsync(std::string slug,
                                                                          Ref<ILoadingScreen> screen) {
    if (mapLoaderService && mapLoaderService->IsMapAvailable(slug)) {
        Logger::Info("Грузим AB карту '" + slug + "'", TAG);
        // A named handler: a capture that owns something must not be a temporary of the awaited call.
        Interfaces::IMapLoaderService::ProgressHandler onProgress = [screen](float progress) {
            if (auto* controller = screen.Get()) {
                controller->SetProgress(progress);
            }
        };
        // A null result is not an error here: the announcement and the wait are skipped, and the
        // player still spawns at the origin.
        loadedMap = co_await mapLoaderService->LoadMapAsync(slug, std::move(onProgress));
        if (!loadedMap) {
            Logger::Warning("AB карты '" + slug + "' не загрузилась — сцена будет без визуала карты", TAG);
        }
    } else {
        Logger::Warning("Карта '" + slug + "' не доступна в каталоге — продолжаем без AB", TAG);
    }
    if (loadedMap) {
        if (eventBus) {
            eventBus->Publish(Events::MapLoadedEvent{loadedMap, slug, LOCATION_TYPE});
        }
        if (auto* controller = screen.Get()) {
            controller->SetStatus("Подготовка тайлов...");
        }
        co_await Maps::MapReadinessChecker::WaitUntilRenderedAsync(loadedMap, 5.0f);
    }
    // The screen is asked for again because the wait may have outlived the earlier pointer.
    if (auto* controller = screen.Get()) {
        controller->SetProgress(1.0f);
        controller->SetStatus("Готово");
    }

    // Starts from the origin, which stays in force when there is no map or the map has no spawn
    // point. A point at (12, -3, 1) gives (12, -3), as z is dropped.
    spawnPosition = Engine::Vector2();
    if (GameObject* root = loadedMap.Get()) {
        if (GameObject* point = Maps::MapObjectFinder::FindRandomSpawnPoint(root)) {
            const Engine::Vector3 position = point->transform().Position();
            spawnPosition = Engine::Vector2(position.x, position.y);
            Logger::Info(Utils::Format("Spawn point из карты: {0} @ {1}", point->Name(),
                                       Network::PositionText(spawnPosition)),
                         TAG);
        } else {
            Logger::Debug("В карте нет 'spawn_player' / 'spawn_player_*' — спавн в (0,0)", TAG);
        }
    }
    // Opened before the spawn, so that the new player finds the gate open when it starts.
    if (mapReadyGate) {
        mapReadyGate->MarkReady();
    }
    SpawnLocalPlayer();
}

// Needs spawnPosition to be settled already. Without a manager the error is logged and the chain
// still ends normally, so the screen is hidden although no player exists.
void RaidOfflineBootLoader::SpawnLocalPlayer() {
    Network::PlayerSpawnManager* spawner = playerSpawnManager.Get();
    if (spawner == nullptr) {
        spawner = Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>();
    }
    if (spawner == nullptr) {
        Logger::Error("PlayerSpawnManager не найден на сцене RaidOffline", TAG);
        return;
    }
    spawner->SpawnLocalPlayerAt(spawnPosition);
    Logger::Info(Utils::Format("Локальный игрок заспавнен в {0}", Network::PositionText(spawnPosition)), TAG);
}

}  // namespace SceneBootLoaders
