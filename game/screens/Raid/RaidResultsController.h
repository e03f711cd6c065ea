#pragma once
#include "engine/async/Task.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IRaidResultsScreen.h"

#include <memory>
#include <string>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMetaserverService;
class IThemeService;
}  // namespace Interfaces

namespace Models {
struct RaidResult;
}

namespace Ui::Raid {

// How a raid ended: an outcome card (evacuation, death or missing in action) with the location, the
// raid's duration and the coins gained, and buttons back to the shelter or the main menu. Filled by
// the show operations, or fetched from the metaserver by raid session id: the id set before the
// screen is shown is loaded when it binds, one frame after it is enabled. Main thread only.
class RaidResultsController final : public ScreenController, public IRaidResultsScreen {
public:
    static constexpr const char* TAG = "RaidResults";
    static constexpr const char* BACKGROUND_KEY = "results";
    static constexpr const char* SHELTER_SCENE = "Shelter";
    // The hub is a screen of the main menu: its scene is where "to the menu" leads.
    static constexpr const char* MENU_SCENE = "MainMenu";

    RaidResultsController();

    void Inject(Engine::Di::Container& container) override;

    // Takes effect at the next binding: call it before the screen is shown.
    void SetSessionId(const std::string& id) override;
    void Activate() override;
    const std::string& SessionId() const { return sessionId; }

    void ShowEvacuation(const std::string& location, int durationSec, int coins);
    void ShowDeath(const std::string& location, int durationSec, int coins);
    void ShowMissing(const std::string& location, int durationSec, int coins);

protected:
    void Bind() override;

private:
    void SetOutcome(const char* suffix, const char* icon, const char* headline, const std::string& location,
                    const char* subtitle);
    void SetStats(int durationSec, int coins);
    void SetCoins(int coins);
    void RenderResult(const Models::RaidResult& result);
    void ShowLoadError(const std::string& error);
    Engine::Async::Task<void> LoadResultAsync();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IThemeService> themeService;

    std::shared_ptr<Engine::Ui::VisualElement> resultsCard;
    std::shared_ptr<Engine::Ui::VisualElement> resultsBg;
    std::shared_ptr<Engine::Ui::Label> outcomeEmoji;
    std::shared_ptr<Engine::Ui::Label> outcomeText;
    std::shared_ptr<Engine::Ui::Label> locationLabel;
    std::shared_ptr<Engine::Ui::Label> subtitleLabel;
    std::shared_ptr<Engine::Ui::Label> statTimeValue;
    std::shared_ptr<Engine::Ui::Label> statCoinsValue;
    std::shared_ptr<Engine::Ui::VisualElement> btnShelter;
    std::shared_ptr<Engine::Ui::VisualElement> btnMenu;

    std::string sessionId;
};

}  // namespace Ui::Raid
