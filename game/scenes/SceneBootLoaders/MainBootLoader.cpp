/*
 * Runs the main menu's start-up, from theme and sign-in to the hub. Start finds the screens, hides
 * the hub, subscribes to the connection-lost event and launches Initialize, which awaits the steps
 * in turn. Only the game-server step returns a result that stops the chain, and the connection
 * notice is then shown in place of the hub. Theme, configuration and content problems are logged
 * and start-up goes on. Injected services may be null, so each step checks those it uses.
 */
#include "game/scenes/SceneBootLoaders/MainBootLoader.h"

#include "engine/async/CompletionSource.h"
#include "engine/di/Container.h"
#include "engine/net/NakamaSession.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/backend/Interfaces/ThemeData.h"
#include "game/core/Events/GameServerConnectionLostEvent.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"
#include "game/core/Utils/Format.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/screens/interfaces/IAuthScreen.h"
#include "game/screens/interfaces/IConnectionErrorScreen.h"
#include "game/screens/interfaces/IHubScreen.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace SceneBootLoaders {

using Logging::Logger;

// A missing service is not an error at this point. Without the theme, metaserver or map loader
// service its step is skipped, while a missing game-server, configuration or progress service
// makes InitNakama fail and the notice appear.
void MainBootLoader::Inject(Engine::Di::Container& container) {
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    configService = container.TryResolve<Services::IConfigService>();
    playerProgressService = container.TryResolve<Interfaces::IPlayerProgressService>();
    mapLoaderService = container.TryResolve<Interfaces::IMapLoaderService>();
    themeService = container.TryResolve<Interfaces::IThemeService>();
    eventBus = container.TryResolve<Services::IEventBus>();
}

// The screens have to be found before Initialize is called, because its steps read these
// references. The hub is hidden here and stays so until ShowHub, which is reached only after a
// successful game-server sign-in.
void MainBootLoader::Start() {
    Engine::Platform::Screen::SetSleepTimeout(Engine::Platform::Screen::NEVER_SLEEP);
    authScreen = FindObjectOfType<Ui::Auth::IAuthScreen>(true);
    hubScreen = FindObjectOfType<Ui::Hub::IHubScreen>(true);
    connectionErrorScreen = FindObjectOfType<Ui::Status::IConnectionErrorScreen>(true);
    if (auto* hub = hubScreen.Get()) {
        hub->Hide();
    }
    if (eventBus) {
        eventBus->Subscribe(Services::EventHandler<Events::GameServerConnectionLostEvent>::Of(
            this, &MainBootLoader::OnConnectionLost));
    }
    // The task is stored in the member first so that Sequence() can hand out the same run that
    // Forget is given.
    sequence = Initialize();
    Engine::Async::Forget(sequence, "[MainBootLoader] Start-up sequence");
}

// The metaserver step returns nothing to test: if its service or screen is missing, the sequence
// still goes on to the game server. Only a false from InitNakama ends it early, and the content
// check is then skipped too.
Engine::Async::Task<void> MainBootLoader::Initialize() {
    co_await LoadTheme();
    co_await AuthenticateMetaserver();
    const bool signedIn = co_await InitNakama();
    if (!signedIn) {
        ShowGameServerFailure();
        co_return;
    }
    co_await CheckContentUpdates();
    ShowHub();
}

// The theme is optional. A false result and a thrown std::exception both end in a warning and the
// local assets, so neither keeps the player from signing in.
Engine::Async::Task<void> MainBootLoader::LoadTheme() {
    if (!themeService) {
        Logger::Warning("ThemeService не инжектирован, используем локальные ассеты", TAG);
        co_return;
    }
    try {
        Logger::Debug("Загружаем UI тему...", TAG);
        const bool loaded = co_await themeService->LoadThemeAsync();
        if (loaded) {
            const auto theme = themeService->CurrentTheme();
            Logger::Info("UI тема загружена: '" + (theme ? theme->name : std::string()) + "'", TAG);
        } else {
            Logger::Warning("UI тема не загружена, используем локальные ассеты", TAG);
        }
    } catch (const std::exception& error) {
        Logger::Warning(
            std::string("Ошибка загрузки темы: ") + error.what() + ". Используем локальные ассеты", TAG);
    }
}

// Returns at once when the service is missing, when the player is already signed in, or when the
// scene has no sign-in screen. Otherwise it stays suspended until the screen reports success;
// there is no time limit, so the rest of the start-up waits for the player.
Engine::Async::Task<void> MainBootLoader::AuthenticateMetaserver() {
    if (!metaserverService) {
        Logger::Warning("MetaserverService не инжектирован, пропускаем", TAG);
        co_return;
    }
    if (metaserverService->IsAuthenticated()) {
        Logger::Debug("Метасервер: уже авторизован (userId=" + metaserverService->UserId().value_or("") + ")",
                      TAG);
        co_return;
    }
    auto* screen = authScreen.Get();
    if (screen == nullptr) {
        Logger::Warning("AuthScreen не назначен, пропускаем авторизацию", TAG);
        co_return;
    }
    Logger::Debug("Метасервер: токен отсутствует, показываем экран авторизации", TAG);
    // The callback captures the source by value because the screen may keep it after this
    // coroutine's frame is gone. The copy completes the same task that is awaited below.
    Engine::Async::CompletionSource<void> signedIn;
    // Stays subscribed, as the screen may raise it again; a second completion changes nothing.
    screen->SubscribeAuthSuccess([signedIn] { signedIn.SetResult(); });
    // Shown only after subscribing, so a success raised as soon as the screen opens is not lost.
    screen->Show();
    co_await signedIn.GetTask();
    Logger::Info(
        "Метасервер: авторизация завершена (userId=" + metaserverService->UserId().value_or("") + ")", TAG);
}

// Stops at the first missing service, so the log names one even when several are absent.
bool MainBootLoader::NakamaCheckInject() {
    if (!nakamaService) {
        Logger::Error("NakamaService не был инжектирован", TAG);
        return false;
    }
    if (!configService) {
        Logger::Error("ConfigService не был инжектирован", TAG);
        return false;
    }
    if (!playerProgressService) {
        Logger::Error("PlayerProgressService не был инжектирован", TAG);
        return false;
    }
    return true;
}

// True means that the player is signed in, not that the configuration arrived: LoadConfig logs its
// own failures and returns nothing, and the hub is still shown after them.
Engine::Async::Task<bool> MainBootLoader::InitNakama() {
    if (!NakamaCheckInject()) {
        co_return false;
    }
    const bool authenticated = co_await nakamaService->AuthenticateAsync();
    if (!authenticated) {
        Logger::Error("Ошибка авторизации Nakama", TAG);
        co_return false;
    }
    const auto session = nakamaService->Session();
    Logger::Debug(
        Utils::Format("UserId: {0} IsAuthenticated: {1}", session ? session->UserId() : std::string(),
                      nakamaService->IsAuthenticated()),
        TAG);
    co_await LoadConfig();
    co_return true;
}

// Fetches the five documents one after another and applies them only when all are there. If the
// third is missing or empty, the method returns before the first Load call, so the configuration
// service never gets part of a set from here.
Engine::Async::Task<void> MainBootLoader::LoadConfig() {
    try {
        std::vector<std::string> texts;
        for (const char* name : CONFIG_NAMES) {
            const std::optional<std::string> text = co_await nakamaService->GetConfigAsync(name);
            if (!text || text->empty()) {
                Logger::Error(std::string("Не удалось получить ") + name + " конфиг с сервера", TAG);
                co_return;
            }
            texts.push_back(*text);
        }
        // The indexes follow the order of CONFIG_NAMES: texts[0] is "some_config" and texts[4] is
        // "maps_config". Reordering the array without these lines would hand documents to the
        // wrong loaders.
        configService->LoadGameConfig(texts[0]);
        configService->LoadAppConfig(texts[1]);
        configService->LoadEnemyConfig(texts[2]);
        configService->LoadPlayerConfig(texts[3]);
        configService->LoadMapsConfig(texts[4]);
        if (configService->IsConfigLoaded()) {
            Logger::Info("Все конфиги успешно загружены и готовы к использованию", TAG);
        } else {
            Logger::Error("Ошибка загрузки одного или нескольких конфигов", TAG);
        }
    } catch (const std::exception& error) {
        Logger::Error(std::string("Исключение при загрузке конфига: ") + error.what(), TAG);
    }
}

// This step only reports: it asks whether map updates exist and logs the answer, but starts no
// download. An exception leads to a warning, and the hub follows in either case.
Engine::Async::Task<void> MainBootLoader::CheckContentUpdates() {
    if (!mapLoaderService) {
        Logger::Warning("MapLoaderService не инжектирован, пропускаем проверку контента", TAG);
        co_return;
    }
    try {
        Logger::Debug("Проверяем обновления контента карт...", TAG);
        const bool hasUpdates = co_await mapLoaderService->CheckForUpdatesAsync();
        const std::string version = mapLoaderService->CatalogVersion().value_or("");
        if (hasUpdates) {
            Logger::Info("Доступны обновления карт (v" + version + ")", TAG);
        } else if (mapLoaderService->IsCatalogLoaded()) {
            Logger::Debug("Каталог карт актуален (v" + version + ")", TAG);
        } else {
            Logger::Debug("Каталог карт не доступен, используем встроенные карты", TAG);
        }
    } catch (const std::exception& error) {
        Logger::Warning(
            std::string("Ошибка проверки контента: ") + error.what() + ". Используем встроенные карты", TAG);
    }
}

void MainBootLoader::ShowHub() {
    Logger::Info("Показываем главное меню", TAG);
    if (auto* hub = hubScreen.Get()) {
        hub->Show();
    } else {
        Logger::Warning("HubScreenController не найден на сцене", TAG);
    }
}

// The handler holds a plain pointer to this component, and the bus may outlive the scene. Without
// this call a later event would reach a destroyed object. The object and method must be the same
// pair as in Start for the bus to find the subscription.
void MainBootLoader::OnDestroy() {
    if (eventBus) {
        eventBus->Unsubscribe(Services::EventHandler<Events::GameServerConnectionLostEvent>::Of(
            this, &MainBootLoader::OnConnectionLost));
    }
}

void MainBootLoader::OnConnectionLost(const Events::GameServerConnectionLostEvent&) {
    ShowGameServerFailure();
}

// Does nothing when the scene has no such screen. It is reached both from a failed start-up and
// from a connection lost later.
void MainBootLoader::ShowGameServerFailure() {
    if (auto* notice = connectionErrorScreen.Get()) {
        notice->Show();
    }
}

}  // namespace SceneBootLoaders
