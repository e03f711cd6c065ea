/*
 * Starts the online raid scene: the loading screen goes up, the map named in the session context
 * is loaded and rendered, the map gate is opened and multiplayer is then initialized. Awake closes
 * the gate before Start launches this chain. Multiplayer depends on the map: without one, the
 * chain shows the failure, leaves the match and loads the shelter. Destroying the component or
 * quitting also leaves the match, through free coroutines that hold their own shared pointers to
 * the services.
 */
#include "game/scenes/SceneBootLoaders/RaidBootLoader.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/maps/Maps/MapReadinessChecker.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/maps/interfaces/IMapStreamingHandler.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/match/interfaces/INetworkingManager.h"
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

constexpr const char* TAG = RaidBootLoader::TAG;

// A missing slug becomes an empty string, which LoadMapAndPublishAsync treats as having no map to
// load.
std::string SessionSlug() {
    return Services::RaidSessionContext::LocationSlug.value_or(std::string());
}

// Free coroutines, not members: a leave asked for as the scene goes must outlive the component.
Engine::Async::Task<void> LeaveMatchIfNeeded(std::shared_ptr<Interfaces::IMatchmakingService> matchmaking) {
    // Outside a match this does nothing, so the map failure path, scene destruction and quitting
    // can each call it without knowing whether another has already left.
    if (!matchmaking || !matchmaking->IsInMatch()) {
        co_return;
    }
    std::string failure;
    try {
        co_await matchmaking->LeaveMatchAsync();
        Logger::Info("Успешно покинули матч", TAG);
        co_return;
    } catch (...) {
        // The error goes no further than the log. Callers rely on this: after a failed leave the
        // shelter is still loaded, and on quit the game-server service is still disposed.
        failure = Engine::Async::DescribeException(std::current_exception());
    }
    Logger::Error("Ошибка при покидании матча: " + failure, TAG);
}

// The game-server service is disposed only once the leave has been sent and answered.
Engine::Async::Task<void> LeaveAndDisposeAsync(std::shared_ptr<Interfaces::IMatchmakingService> matchmaking,
                                               std::shared_ptr<Interfaces::INakamaService> nakama) {
    co_await LeaveMatchIfNeeded(matchmaking);
    if (!nakama) {
        co_return;
    }
    try {
        nakama->Dispose();
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка при освобождении NakamaService: ") + error.what(), TAG);
    }
}

// The reference is resolved on each call because the screen may disappear between two awaits; the
// update is then dropped.
void SetStatus(const Ref<ILoadingScreen>& screen, const std::string& text) {
    if (auto* controller = screen.Get()) {
        controller->SetStatus(text);
    }
}

void SetProgress(const Ref<ILoadingScreen>& screen, float progress) {
    if (auto* controller = screen.Get()) {
        controller->SetProgress(progress);
    }
}

}  // namespace

// Missing services are dealt with where they are used. No map loader counts as a map failure, no
// networking or matchmaking service ends only the multiplayer step, and without a gate or event
// bus just that notification is left out.
void RaidBootLoader::Inject(Engine::Di::Container& container) {
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
    loadingScreenService = container.TryResolve<Ui::LoadingScreen::ILoadingScreenService>();
    networkingManager = container.TryResolve<Interfaces::INetworkingManager>();
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
    mapLoaderService = container.TryResolve<Interfaces::IMapLoaderService>();
    mapReadyGate = container.TryResolve<Interfaces::IMapReadyGate>();
    eventBus = container.TryResolve<Services::IEventBus>();
    streamingHandler = container.TryResolve<Interfaces::IMapStreamingHandler>();
}

void RaidBootLoader::Awake() {
    // The players of this scene wait for this scene's map, not for the gate a previous scene opened.
    if (mapReadyGate) {
        mapReadyGate->Reset();
    }
}

// The chain is kept in a member and also given to Forget, since Start cannot await it.
void RaidBootLoader::Start() {
    sequence = Initialize();
    Engine::Async::Forget(sequence, "RaidBootLoader start chain");
}

Engine::Async::Task<void> RaidBootLoader::Initialize() {
    const Ui::LoadingScreen::LoadingScreenHandle handle =
        co_await Ui::LoadingScreen::LoadingScreenHandle::ShowAsync(loadingScreenService, "Рейд",
                                                                   SessionSlug(), "Загрузка карты...");
    const Ref<ILoadingScreen> screen(handle.Controller());
    std::string failure;
    try {
        loadedMap = co_await LoadMapAndPublishAsync(screen);
        if (loadedMap) {
            SetStatus(screen, "Подготовка тайлов...");
            // The gate below is opened only after this wait returns, so whoever waits on it is not
            // released while the map is still being prepared for display.
            co_await Maps::MapReadinessChecker::WaitUntilRenderedAsync(loadedMap, 5.0f);
            SetStatus(screen, "Готово");
            SetProgress(screen, 1.0f);
            if (mapReadyGate) {
                mapReadyGate->MarkReady();
            }
        }
    } catch (...) {
        // Only the text is recorded here, because C++ does not allow co_await inside a catch
        // handler and the recovery below has to await.
        failure = Engine::Async::DescribeException(std::current_exception());
        // An exception can come after the map was assigned, for example from the rendering wait.
        // Clearing the reference sends that case down the failure path as well; otherwise the raid
        // would continue with the gate still closed.
        loadedMap = Ref<GameObject>();
    }
    if (!loadedMap) {
        // Without its map the raid cannot be played: players would stand on nothing while the match
        // runs on. The screen says why, the match is left and the player goes back.
        SetStatus(screen, MAP_FAILED_STATUS);
        co_await Utils::AsyncDelay::Seconds(MAP_FAILED_DISPLAY_SECONDS);
        co_await handle.HideAsync();
        co_await LeaveAfterMapFailureAsync(failure);
        co_return;
    }
    // The loading screen is taken down before multiplayer begins. Multiplayer is started on its
    // own, so the stored sequence ends here and does not wait for the connection.
    co_await handle.HideAsync();
    Engine::Async::Forget(InitializeMultiplayer(), "RaidBootLoader multiplayer");
}

// Returns an empty reference for an empty slug, a missing map loader, a map that is not available
// and a load that yields nothing; the caller treats them all as one failure. An exception from the
// loader is not caught here but in Initialize. The screen reference is taken by value so that it
// stays valid across the await.
Engine::Async::Task<Ref<GameObject>> RaidBootLoader::LoadMapAndPublishAsync(Ref<ILoadingScreen> screen) {
    const std::string slug = SessionSlug();
    if (slug.empty()) {
        Logger::Warning("RaidSessionContext.LocationSlug пуст — карта рейда не будет загружена", TAG);
        co_return Ref<GameObject>();
    }
    if (!mapLoaderService || !mapLoaderService->IsMapAvailable(slug)) {
        Logger::Warning("Карта '" + slug + "' недоступна в каталоге — Raid-сцена без визуала", TAG);
        co_return Ref<GameObject>();
    }
    Logger::Info("Грузим AB карту '" + slug + "' для онлайн-рейда", TAG);
    // A named handler: a capture that owns something must not be a temporary of the awaited call.
    Interfaces::IMapLoaderService::ProgressHandler onProgress = [screen](float progress) {
        SetProgress(screen, progress);
    };
    const Ref<GameObject> map = co_await mapLoaderService->LoadMapAsync(slug, std::move(onProgress));
    if (!map) {
        Logger::Warning("AB карты '" + slug + "' не загрузилась", TAG);
        co_return Ref<GameObject>();
    }
    // Published as soon as the map object exists, before the rendering wait, so subscribers
    // receive it while the loading screen is still up and the gate is closed.
    if (eventBus) {
        eventBus->Publish(Events::MapLoadedEvent{map, slug, LOCATION_TYPE});
    }
    co_return map;
}

// An empty failure text means that no exception was thrown and the map was simply not obtained, so
// a general reason is logged in its place.
Engine::Async::Task<void> RaidBootLoader::LeaveAfterMapFailureAsync(std::string failure) {
    const std::string reason = failure.empty() ? std::string("карта не загружена") : failure;
    Logger::Error("Рейд без карты (" + reason + ") — покидаем матч и возвращаемся в убежище", TAG);
    // The leave is awaited before the scene change because loading the shelter brings this scene
    // to an end.
    co_await LeaveMatchIfNeeded(matchmakingService);
    Engine::Scene::SceneManager::Instance().LoadScene(SHELTER_SCENE);
}

// A missing service, a failed initialization or an exception ends this step with a log line only;
// the player stays in the loaded scene.
Engine::Async::Task<void> RaidBootLoader::InitializeMultiplayer() {
    Logger::Info("=== Инициализация мультиплеера ===", TAG);
    if (!networkingManager) {
        Logger::Error("NetworkingManager не инжектирован", TAG);
        co_return;
    }
    if (!matchmakingService) {
        Logger::Error("MatchmakingService не инжектирован", TAG);
        co_return;
    }
    std::string failure;
    try {
        const bool initialized = co_await networkingManager->InitializeAsync();
        if (!initialized) {
            Logger::Error("Ошибка инициализации NetworkingManager", TAG);
            co_return;
        }
        // RaidLauncher joins the assigned match before it loads this scene, so a second join is
        // skipped on that route. The join below, with no id and no metadata, serves an entry
        // without a match.
        if (matchmakingService->IsInMatch()) {
            Logger::Info("Уже в матче, пропускаем JoinMatchAsync", TAG);
        } else {
            const bool joined = co_await matchmakingService->JoinMatchAsync(std::nullopt, std::nullopt);
            if (joined) {
                Logger::Info("Успешно присоединились к матчу", TAG);
            } else {
                Logger::Error("Ошибка присоединения к матчу", TAG);
            }
        }
        // Also logged after a failed join, so this line marks the end of the step and not its
        // success.
        Logger::Info("=== Инициализация мультиплеера завершена ===", TAG);
        co_return;
    } catch (...) {
        failure = Engine::Async::DescribeException(std::current_exception());
    }
    Logger::Error("Исключение при инициализации мультиплеера: " + failure, TAG);
}

// Destruction cannot wait for the leave, so it is started and forgotten. The coroutine gets its
// own copy of the service pointer and uses nothing of this component after it is gone.
void RaidBootLoader::OnDestroy() {
    Logger::Info("RaidBootLoader уничтожается, покидаем матч...", TAG);
    Engine::Async::Forget(LeaveMatchIfNeeded(matchmakingService), "RaidBootLoader leave on destroy");
}

// Only quitting disposes the game-server service. A scene change leaves it running, since the
// scenes that follow still need it.
void RaidBootLoader::OnApplicationQuit() {
    Logger::Info("Приложение завершается, покидаем матч...", TAG);
    Engine::Async::Forget(LeaveAndDisposeAsync(matchmakingService, nakamaService),
                          "RaidBootLoader leave on quit");
}

}  // namespace SceneBootLoaders
