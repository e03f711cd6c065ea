#pragma once
#include "engine/async/Task.h"
#include "engine/ui/Action.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/Overlays/ISettingsOverlay.h"

#include <memory>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMetaserverService;
}

namespace Ui::Settings {

// The settings over the main menu: a music-in-menu switch (held in memory only, by the component, so it
// outlives closing while every show rebuilds the switch's look from the markup), two account requests
// that are only logged, and a logout that signs out of the metaserver and reloads the main menu.
// Closed by its close control or by a click on the bare backdrop. Main thread only.
class SettingsOverlayController final : public ScreenController, public ISettingsOverlay {
public:
    static constexpr const char* TAG = "SettingsOverlay";
    static constexpr const char* TOGGLE_ON_CLASS = "settings-toggle-on";
    static constexpr const char* MAIN_MENU_SCENE = "MainMenu";

    SettingsOverlayController();

    void Inject(Engine::Di::Container& container) override;

    void Show() override;
    void Close();

    bool MusicMenuEnabled() const { return musicMenuEnabled; }

    // Raised after the overlay was closed.
    Engine::Ui::Action<> OnClosed;

protected:
    void Bind() override;

private:
    void LookUpElements();
    void BindEvents();
    void ToggleMusicMenu();
    Engine::Async::Task<void> LogoutAsync();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;

    std::shared_ptr<Engine::Ui::Label> closeBtn;
    std::shared_ptr<Engine::Ui::VisualElement> toggleMusicMenu;
    std::shared_ptr<Engine::Ui::VisualElement> btnResetProfile;
    std::shared_ptr<Engine::Ui::VisualElement> btnDeleteAccount;
    std::shared_ptr<Engine::Ui::VisualElement> btnLogout;

    bool musicMenuEnabled = true;
};

}  // namespace Ui::Settings
