#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Action.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/Overlays/IProfileOverlay.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IThemeService;
}

namespace Ui::Profile {

// The player card over the main menu: name, level with its experience bar, registration date, stat
// tiles and recent raids. Every show rebuilds the card from its markup and fills it with placeholder
// data; the setters take real data for as long as the overlay stays shown. Closed by its close
// control or by a click on the bare backdrop. Main thread only.
class ProfileOverlayController final : public ScreenController, public IProfileOverlay {
public:
    static constexpr const char* TAG = "ProfileOverlay";
    static constexpr const char* BACKGROUND_KEY = "profile";

    // One stat tile: the big figure, its caption and the figure's colour.
    struct ProfileStat {
        std::string value;
        std::string label;
        Engine::Color color;
    };

    // One recent-raid row; colorClass is a style class added to the result label.
    struct RaidEntry {
        std::string location;
        std::string result;
        std::string xp;
        std::string colorClass;
    };

    ProfileOverlayController();

    void Inject(Engine::Di::Container& container) override;

    void Show() override;
    void Close();

    void SetUsername(const std::string& name);
    void SetRegisteredDate(const std::string& date);
    // "Уровень <level>", "<current> / <max> XP" with thousands grouping, and the bar filled to
    // current/max (empty when max is 0 or less).
    void SetLevel(int level, int currentXp, int maxXp);
    void SetStats(const std::vector<ProfileStat>& stats);
    void SetRecentRaids(const std::vector<RaidEntry>& raids);

    // Raised after the overlay was closed.
    Engine::Ui::Action<> OnClosed;

protected:
    void Bind() override;

private:
    void LookUpElements();
    void BindEvents();
    void FillPlaceholder();

    std::shared_ptr<Interfaces::IThemeService> themeService;

    std::shared_ptr<Engine::Ui::VisualElement> profileBg;
    std::shared_ptr<Engine::Ui::Label> closeBtn;
    std::shared_ptr<Engine::Ui::Label> usernameLabel;
    std::shared_ptr<Engine::Ui::Label> levelText;
    std::shared_ptr<Engine::Ui::Label> levelXp;
    std::shared_ptr<Engine::Ui::VisualElement> levelBarFill;
    std::shared_ptr<Engine::Ui::VisualElement> statsGrid;
    std::shared_ptr<Engine::Ui::Label> infoRegistered;
    std::shared_ptr<Engine::Ui::VisualElement> raidsList;
};

}  // namespace Ui::Profile
