#pragma once
#include "engine/async/Task.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IHubScreen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Ui {
class Button;
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Data {
class PlayerProgress;
}

namespace Interfaces {
class IMetaserverService;
class IPlayerProgressService;
class IThemeService;
}  // namespace Interfaces

namespace Ui::Hub {

// The main menu the player reaches after start-up: a start button whose captions tell a new player
// from a returning one, a menu popup (profile, settings, logout) opened by the menu button and closed
// by a click anywhere else, the season card, the coin counter and three news cards. Start enters the
// shelter (after preparing a fresh progress document for a new player); logout returns to the main
// menu scene. Main thread only.
class HubScreenController final : public ScreenController, public IHubScreen {
public:
    static constexpr const char* TAG = "HubScreen";
    static constexpr const char* HIDDEN_CLASS = "hidden";
    static constexpr const char* SHELTER_SCENE = "Shelter";
    // The older road into a raid, from the menu's "menu-locations".
    static constexpr const char* LOCATION_SELECT_SCENE = "LocationSelect";
    static constexpr const char* MAIN_MENU_SCENE = "MainMenu";
    // The start button's captions while the stored progress could not be read.
    static constexpr const char* LOAD_FAILED_TEXT = "ИГРАТЬ";
    static constexpr const char* LOAD_FAILED_SUBTITLE = "Не удалось загрузить прогресс";

    HubScreenController();

    void Inject(Engine::Di::Container& container) override;
    void Show() override;
    void Hide() override;

    void ToggleMenu();
    void CloseMenu();
    bool IsMenuOpen() const { return isMenuOpen; }

    // The season card: tag, title, "День <current> из <total>" and the bar filled to current/total.
    void SetSeason(const std::string& tag, const std::string& title, int currentDay, int totalDays);
    // The coin counter: the amount below 1000, else thousands with at most one decimal and "k".
    void SetCoins(std::int32_t amount);

    // A document counts as fresh (nothing earned that a new game would lose) when it is absent, or at
    // level 1 or below with no experience, no coins (a negative count included), no items, no unlocked
    // items, and a shelter of level 1 or below with nothing placed. Positions and play time are not
    // earnings: a new game may start over them.
    static bool IsFreshProgress(const Data::PlayerProgress* progress);

protected:
    void Bind() override;

private:
    void LookUpElements();
    void BindEvents();
    void AddNewsCards();
    void OnOutsideClick(const Engine::Ui::VisualElement* target);
    void OnStartGame();
    void OnMenuProfile();
    void OnMenuSettings();
    void OnMenuLocations();
    Engine::Async::Task<void> OnMenuLogout();
    Engine::Async::Task<void> RefreshStartButtonAsync();
    void SetStartCaptions(const std::string& text, const std::string& subtitle);
    void ShowLoadFailure();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IThemeService> themeService;
    std::shared_ptr<Interfaces::IPlayerProgressService> playerProgressService;

    std::shared_ptr<Engine::Ui::VisualElement> hubBg;
    std::shared_ptr<Engine::Ui::VisualElement> menuBtn;
    std::shared_ptr<Engine::Ui::VisualElement> menuPopup;
    std::shared_ptr<Engine::Ui::Button> btnStartGame;
    std::shared_ptr<Engine::Ui::Label> startText;
    std::shared_ptr<Engine::Ui::Label> startSubtitle;
    std::shared_ptr<Engine::Ui::Label> coinsText;
    std::shared_ptr<Engine::Ui::Label> seasonTag;
    std::shared_ptr<Engine::Ui::Label> seasonTitle;
    std::shared_ptr<Engine::Ui::Label> seasonProgressText;
    std::shared_ptr<Engine::Ui::VisualElement> seasonProgressFill;
    std::shared_ptr<Engine::Ui::VisualElement> newsList;
    std::shared_ptr<Engine::Ui::VisualElement> menuProfile;
    std::shared_ptr<Engine::Ui::VisualElement> menuSettings;
    std::shared_ptr<Engine::Ui::VisualElement> menuLocations;
    std::shared_ptr<Engine::Ui::VisualElement> menuLogout;

    bool isMenuOpen = false;
};

}  // namespace Ui::Hub
