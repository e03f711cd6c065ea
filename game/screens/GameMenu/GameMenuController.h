#pragma once
#include "engine/async/Task.h"
#include "engine/input/ActionEvent.h"
#include "engine/l10n/LocalizedString.h"
#include "game/screens/Common/ScreenController.h"

#include <memory>

namespace Engine::Ui {
class Button;
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMatchmakingService;
class IMetaserverService;
}  // namespace Interfaces

namespace Characters {
class PlayerInput;
}

namespace Ui {

// The pause menu of the map scenes: log out, return to the shelter, or close. The input map's Menu
// action opens and closes it once it has initialised (unless a component claims the key, see IMenuKeyClaim),
// one frame after each enable; each disable releases its input. Leaving through either button first leaves
// the current match; one leave at a time, shared by both buttons (the flag stays set after a success, since
// the scene is replaced). Main thread only.
class GameMenuController final : public ScreenController {
public:
    static constexpr const char* TAG = "GameMenu";
    static constexpr const char* MAIN_MENU_SCENE = "MainMenu";
    static constexpr const char* SHELTER_SCENE = "Shelter";

    GameMenuController();
    ~GameMenuController() override;

    void Inject(Engine::Di::Container& container) override;

    // Opens the menu when closed, closes it when open; before initialisation only warns.
    void ToggleMenu();
    void CloseMenu();

    bool IsInitialized() const { return isInitialized; }
    bool IsOpen() const;
    bool IsProcessing() const { return isProcessing; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Bind() override;

private:
    void OpenMenu();
    void ReleaseInput();
    // Whether an active component of the scene takes the menu key for itself just now.
    static bool MenuKeyClaimed();
    Engine::Async::Task<void> OnLogoutClicked();
    Engine::Async::Task<void> OnShelterClicked();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;

    std::shared_ptr<Engine::Ui::VisualElement> overlay;
    std::shared_ptr<Engine::Ui::Button> btnLogout;
    std::shared_ptr<Engine::Ui::Button> btnShelter;
    std::shared_ptr<Engine::Ui::Button> btnClose;
    std::shared_ptr<Engine::Ui::Label> titleLabel;

    Engine::L10n::LocalizedString localizedTitle;
    Engine::L10n::LocalizedString localizedLogout;
    Engine::L10n::LocalizedString localizedClose;

    std::unique_ptr<Characters::PlayerInput> inputActions;
    Engine::Input::ActionEvent::HandlerId menuHandler = 0;
    bool isProcessing = false;
    bool isInitialized = false;
};

}  // namespace Ui
