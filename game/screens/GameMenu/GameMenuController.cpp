/*
 * Runs the in-game menu overlay: Bind finds the controls, hooks their clicks, hides the overlay
 * and then turns on an input object whose Menu action toggles it. Open or closed is not kept in a
 * field but read from the overlay's "hidden" class, so the key, the close button and outside
 * callers share one state. isInitialized goes up at the end of a full Bind and down on disable,
 * and it gates ToggleMenu and IsOpen. The two leave buttons start coroutines that share
 * isProcessing and finish by loading another scene.
 */
#include "game/screens/GameMenu/GameMenuController.h"

#include "engine/di/Container.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/screens/interfaces/IMenuKeyClaim.h"

#include <exception>
#include <stdexcept>

namespace Ui {

namespace {

constexpr const char* TABLE = "GameStrings";

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

GameMenuController::GameMenuController()
    : ScreenController(ScreenDef{TAG, "GameMenu", PanelSettingsRule::Required, MissingMarkupLine::Long,
                                 BindingTime::OneFrameLater}),
      localizedTitle(TABLE, "menu.title"),
      localizedLogout(TABLE, "menu.logout"),
      localizedClose(TABLE, "menu.close") {}

// Covers destruction without a preceding disable; after OnDisable the input object is already gone
// and this does nothing.
GameMenuController::~GameMenuController() {
    ReleaseInput();
}

void GameMenuController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
}

void GameMenuController::OnEnable() {
    Logging::Logger::Debug("Enabling game menu", TAG);
    ScreenController::OnEnable();
}

// Input goes first, so the Menu action can't reach the handler while the screen is being taken
// down. If the disable comes before the delayed Bind has run, there is no input object yet and
// ReleaseInput returns at once.
void GameMenuController::OnDisable() {
    ReleaseInput();
    isInitialized = false;
    ScreenController::OnDisable();
}

// May be called repeatedly, since the reset pointer marks the work as done. The handler captures
// this, so it is removed before the input object is disabled, disposed and destroyed.
void GameMenuController::ReleaseInput() {
    if (!inputActions) {
        return;
    }
    inputActions->UI().Menu().Performed().Remove(menuHandler);
    inputActions->UI().Disable();
    inputActions->Dispose();
    inputActions.reset();
}

void GameMenuController::Bind() {
    const auto& documentRoot = Root();
    const int childCount = documentRoot ? static_cast<int>(documentRoot->ChildCount()) : 0;
    Logging::Logger::Debug(Utils::Format("Root childCount: {0}", childCount), TAG);
    overlay = Find<Engine::Ui::VisualElement>("menu-overlay");
    btnLogout = Find<Engine::Ui::Button>("btn-logout");
    btnShelter = Find<Engine::Ui::Button>("btn-shelter");
    btnClose = Find<Engine::Ui::Button>("btn-close");
    titleLabel = Find<Engine::Ui::Label>("menu-title");
    Logging::Logger::Debug(Utils::Format("overlay={0}, btnLogout={1}, btnShelter={2}, btnClose={3}",
                                         TrueFalse(overlay != nullptr), TrueFalse(btnLogout != nullptr),
                                         TrueFalse(btnShelter != nullptr), TrueFalse(btnClose != nullptr)),
                           TAG);
    // The overlay is the one element the menu can't do without. Returning here leaves
    // isInitialized false and creates no input object, so the Menu action stays unbound and
    // ToggleMenu only warns.
    if (!overlay) {
        ReportMissing("menu-overlay");
        return;
    }
    // Without these the menu still opens and closes by its action; the missing control is reported.
    if (!btnLogout) {
        ReportMissing("btn-logout");
    }
    if (!btnClose) {
        ReportMissing("btn-close");
    }
    BindClick(btnLogout, [this] { Engine::Async::Forget(OnLogoutClicked(), "GameMenu logout"); });
    BindClick(btnShelter,
              [this] { Engine::Async::Forget(OnShelterClicked(), "GameMenu return to shelter"); });
    BindClick(btnClose, [this] { CloseMenu(); });

    BindLocalizedText(localizedTitle, titleLabel);
    BindLocalizedText(localizedLogout, btnLogout);
    BindLocalizedText(localizedClose, btnClose);

    // The menu starts closed whatever the markup says, and this precedes enabling the input so
    // that the first key press opens it.
    overlay->AddToClassList("hidden");

    inputActions = std::make_unique<Characters::PlayerInput>();
    // The handler id is kept because ReleaseInput needs it to remove this lambda, which holds a
    // bare this.
    menuHandler = inputActions->UI().Menu().Performed().Add([this](const auto&) {
        Logging::Logger::Debug("ESC pressed!", TAG);
        if (MenuKeyClaimed()) {
            return;
        }
        ToggleMenu();
    });
    inputActions->UI().Enable();

    isInitialized = true;
    Logging::Logger::Info("GameMenu initialized successfully", TAG);
}

bool GameMenuController::MenuKeyClaimed() {
    // Claims are asked for afresh on each key press, so a component that appears or changes its
    // answer later still counts. One claim is enough; with no claimants the menu takes the key.
    for (const IMenuKeyClaim* claim : Engine::Scene::Object::FindObjectsOfType<IMenuKeyClaim>()) {
        if (claim->ClaimsMenuKey()) {
            return true;
        }
    }
    return false;
}

bool GameMenuController::IsOpen() const {
    return isInitialized && overlay && !overlay->ClassListContains("hidden");
}

// The claim check sits in the key handler and not here, so a direct call toggles the menu even
// while a component claims the key.
void GameMenuController::ToggleMenu() {
    if (!isInitialized || !overlay) {
        Logging::Logger::Warning("ToggleMenu called but not initialized", TAG);
        return;
    }
    if (overlay->ClassListContains("hidden")) {
        OpenMenu();
    } else {
        CloseMenu();
    }
}

void GameMenuController::OpenMenu() {
    Logging::Logger::Debug("Opening menu", TAG);
    overlay->RemoveFromClassList("hidden");
}

void GameMenuController::CloseMenu() {
    if (overlay) {
        overlay->AddToClassList("hidden");
    }
}

// Leaves the match if there is one, logs out, then loads the main menu, each step waiting for the
// one before. An exception from any step skips the rest and reopens the buttons for another try.
Engine::Async::Task<void> GameMenuController::OnLogoutClicked() {
    if (isProcessing) {
        co_return;
    }
    isProcessing = true;
    std::string failure;
    try {
        Logging::Logger::Info("Выход из аккаунта...", TAG);
        if (matchmakingService && matchmakingService->IsInMatch()) {
            co_await matchmakingService->LeaveMatchAsync();
            Logging::Logger::Info("Покинули матч", TAG);
        }
        // Thrown inside the try so that a missing service takes the same path as a failed logout.
        // By this point the match has already been left.
        if (!metaserverService) {
            throw std::runtime_error("metaserver client is not available");
        }
        co_await metaserverService->LogoutAsync();
        Logging::Logger::Info("Разлогинились, переход на экран авторизации", TAG);
        Engine::Scene::SceneManager::Instance().LoadScene(MAIN_MENU_SCENE);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        Logging::Logger::Error("Ошибка при выходе: " + failure, TAG);
        isProcessing = false;
    }
}

// Needs no metaserver: the account stays logged in, and without a matchmaking service or a current
// match the scene loads straight away. A failed leave keeps the player in this scene.
Engine::Async::Task<void> GameMenuController::OnShelterClicked() {
    if (isProcessing) {
        co_return;
    }
    isProcessing = true;
    std::string failure;
    try {
        Logging::Logger::Info("Возврат на ферму...", TAG);
        if (matchmakingService && matchmakingService->IsInMatch()) {
            co_await matchmakingService->LeaveMatchAsync();
            Logging::Logger::Info("Покинули матч", TAG);
        }
        Engine::Scene::SceneManager::Instance().LoadScene(SHELTER_SCENE);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        Logging::Logger::Error("Ошибка при возврате на ферму: " + failure, TAG);
        isProcessing = false;
    }
}

}  // namespace Ui
