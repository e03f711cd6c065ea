/*
 * Wires the settings rows to their actions when the overlay is bound and keeps the music switch in
 * step with a flag in the component. A click on the switch flips the flag first and then copies it
 * to the style class, so the flag decides and the element merely shows it. Logout runs as a
 * detached task that signs out and then loads the main menu scene, whether or not the request went
 * through.
 */
#include "game/screens/Overlays/SettingsOverlayController.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <exception>
#include <string>

namespace Ui::Settings {

SettingsOverlayController::SettingsOverlayController()
    : ScreenController(ScreenDef{TAG, "SettingsOverlay", PanelSettingsRule::Optional,
                                 MissingMarkupLine::Short, BindingTime::AtOnce}) {}

void SettingsOverlayController::Inject(Engine::Di::Container& container) {
    // May stay null when no such service can be resolved; LogoutAsync then skips the request and
    // goes straight to the scene load.
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
}

void SettingsOverlayController::Show() {
    gameObject().SetActive(true);
}

// Hides before it notifies, so handlers of OnClosed already see an inactive overlay.
void SettingsOverlayController::Close() {
    gameObject().SetActive(false);
    if (OnClosed.HasSubscribers()) {
        OnClosed.Invoke();
    }
}

void SettingsOverlayController::Bind() {
    // Has to precede the switch update and the click bindings, which both use the pointers found
    // here.
    LookUpElements();
    // The markup's switch starts in one fixed state; the flag outlives the rebuilt tree, so the switch
    // shows the flag, not the markup.
    if (toggleMusicMenu) {
        toggleMusicMenu->EnableInClassList(TOGGLE_ON_CLASS, musicMenuEnabled);
    }
    BindEvents();
}

void SettingsOverlayController::LookUpElements() {
    using Engine::Ui::Label;
    using Engine::Ui::VisualElement;
    closeBtn = Find<Label>("settings-close");
    toggleMusicMenu = Find<VisualElement>("toggle-music-menu");
    btnResetProfile = Find<VisualElement>("btn-reset-profile");
    btnDeleteAccount = Find<VisualElement>("btn-delete-account");
    btnLogout = Find<VisualElement>("btn-logout");
}

void SettingsOverlayController::BindEvents() {
    BindClick(closeBtn, [this] { Close(); });
    BindBackdropClose("settings-backdrop", [this] { Close(); });
    BindClick(toggleMusicMenu, [this] { ToggleMusicMenu(); });
    BindClick(btnResetProfile, [] { Logging::Logger::Info("Сброс профиля запрошен", TAG); });
    BindClick(btnDeleteAccount, [] { Logging::Logger::Info("Удаление аккаунта запрошено", TAG); });
    // A click handler cannot wait for a task, so the logout is started detached, with a name to
    // tell it by.
    BindClick(btnLogout, [this] { Engine::Async::Forget(LogoutAsync(), "SettingsOverlay logout"); });
}

// The flag changes even when the markup has no switch, so MusicMenuEnabled stays right without the
// element.
void SettingsOverlayController::ToggleMusicMenu() {
    musicMenuEnabled = !musicMenuEnabled;
    if (toggleMusicMenu) {
        toggleMusicMenu->EnableInClassList(TOGGLE_ON_CLASS, musicMenuEnabled);
    }
    Logging::Logger::Debug(Utils::Format("Музыка в меню: {0}", musicMenuEnabled), TAG);
}

Engine::Async::Task<void> SettingsOverlayController::LogoutAsync() {
    Logging::Logger::Info("Выход из аккаунта...", TAG);
    if (metaserverService) {
        // The client forgets its token whatever the reply, so a failed request still leaves the account.
        std::string failure;
        // The text is copied out of the exception because what() points into an object that is
        // gone once the handler ends. Catching here also lets the code reach the scene load below
        // after a failed request.
        try {
            co_await metaserverService->LogoutAsync();
        } catch (const std::exception& exception) {
            failure = exception.what();
        }
        if (!failure.empty()) {
            Logging::Logger::Warning("Logout request failed: " + failure, TAG);
        }
    }
    Engine::Scene::SceneManager::Instance().LoadScene(MAIN_MENU_SCENE);
}

}  // namespace Ui::Settings
