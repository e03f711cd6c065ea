#pragma once
#include "engine/async/Task.h"
#include "engine/ui/Action.h"
#include "game/backend/Interfaces/Models/GameLocationInfo.h"
#include "game/backend/Interfaces/Models/LoadoutInfo.h"
#include "game/screens/Common/ScreenController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ui {
class Button;
class DropdownField;
class Label;
class ScrollView;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMapLoaderService;
class IMatchmakingService;
class IMetaserverService;
}  // namespace Interfaces

namespace Models {
struct AcceptMatchResponse;
}

namespace Ui::Raid {

// The older road into a raid: lists the metaserver's locations and the player's loadouts, queues for
// the selected location with the selected loadout, polls the queue (every 2 s, two minutes at most),
// accepts, joins the match, then changes to the scene "Field" and loads the location's map there
// behind a loading screen of its own, which outlives this screen's scene and ends with the load.
// One attempt at a time; the raid button turns into a cancel button while queued. Main thread only.
class LocationSelectController final : public ScreenController {
public:
    static constexpr const char* TAG = "LocationSelect";
    static constexpr const char* FIELD_SCENE = "Field";
    static constexpr const char* MAIN_MENU_SCENE = "MainMenu";
    static constexpr int MAX_POLLS = 60;
    static constexpr float POLL_INTERVAL_SECONDS = 2.0f;

    LocationSelectController();

    void Inject(Engine::Di::Container& container) override;

    void SetStatus(const std::string& text);

    // Raised after a successful match join.
    Engine::Ui::Action<> OnRaidStarted;

    bool IsProcessing() const { return isProcessing; }
    const std::optional<Models::GameLocationInfo>& SelectedLocation() const { return selectedLocation; }

protected:
    void Bind() override;

private:
    Engine::Async::Task<void> LoadDataAsync();
    void RenderLocations();
    void RenderLoadouts();
    void SelectLocation(const Models::GameLocationInfo& location,
                        const std::shared_ptr<Engine::Ui::VisualElement>& card);
    Engine::Async::Task<void> OnRaidClicked();
    void OnBackClicked();
    Engine::Async::Task<void> PollAsync();
    Engine::Async::Task<void> AcceptAndJoinAsync();
    Engine::Async::Task<void> CancelAsync();
    Engine::Async::Task<void> CancelAndResetAsync();
    void EndAttempt();
    void SetRaidButtonText(const std::string& text);
    void LoadMapAndTransition();
    // Writes the raid session context for the joined match (reset first).
    void RememberRaid(const Models::AcceptMatchResponse& match) const;

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoaderService;

    std::shared_ptr<Engine::Ui::ScrollView> locationList;
    std::shared_ptr<Engine::Ui::DropdownField> loadoutDropdown;
    std::shared_ptr<Engine::Ui::Button> btnRaid;
    std::shared_ptr<Engine::Ui::Button> btnBack;
    std::shared_ptr<Engine::Ui::Label> statusLabel;

    std::optional<std::vector<Models::GameLocationInfo>> locations;
    std::optional<std::vector<Models::LoadoutInfo>> loadouts;
    std::optional<Models::GameLocationInfo> selectedLocation;
    bool isProcessing = false;
};

}  // namespace Ui::Raid
