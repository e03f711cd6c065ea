#pragma once
#include "engine/ui/Action.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IRaidModal.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMatchmakingService;
class IMetaserverService;
}  // namespace Interfaces

namespace Ui::Raid {

// The overlay in which the player confirms a raid: one card per map, one card selected, and a start
// button that reports the selected map's slug to whoever listens. It knows nothing of launching.
// Callers show it first and fill it afterwards, since every show rebuilds the tree from the markup.
// The selection and the card table survive hiding; the cards themselves belong to the tree.
// Main thread only; OnRaidStarted's handlers run inside the click.
class RaidModalController final : public ScreenController, public IRaidModal {
public:
    static constexpr const char* TAG = "RaidModal";

    using RaidMapInfo = Ui::Raid::RaidMapInfo;

    RaidModalController();

    void Inject(Engine::Di::Container& container) override;

    void Show() override;
    void Close();
    // Rebuilds the cards in list order and selects the first. Without the card container nothing
    // changes, not even the selection.
    void SetMaps(const std::vector<RaidMapInfo>& maps) override;
    void Deactivate() override;
    bool IsShown() const override;
    std::size_t SubscribeRaidStarted(std::function<void(const std::string&)> handler) override;
    void UnsubscribeRaidStarted(std::size_t id) override;
    // "Онлайн: {0}" into the online label, when the markup has one.
    void SetOnlinePlayers(int count);

    // Raised by the start button with the selected slug.
    Engine::Ui::Action<const std::string&> OnRaidStarted;

    const std::optional<std::string>& SelectedMapSlug() const { return selectedMapSlug; }

protected:
    void Bind() override;

private:
    std::shared_ptr<Engine::Ui::VisualElement> BuildCard(const RaidMapInfo& map);
    void SelectMap(const std::string& slug);
    void StartRaid();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;

    std::shared_ptr<Engine::Ui::VisualElement> mapList;
    std::shared_ptr<Engine::Ui::Label> raidMode;
    std::shared_ptr<Engine::Ui::Label> raidOnline;
    std::shared_ptr<Engine::Ui::VisualElement> btnStart;
    std::shared_ptr<Engine::Ui::VisualElement> btnCancel;
    std::shared_ptr<Engine::Ui::Label> closeBtn;

    std::optional<std::string> selectedMapSlug;
    std::map<std::string, std::shared_ptr<Engine::Ui::VisualElement>> mapCards;
};

}  // namespace Ui::Raid
