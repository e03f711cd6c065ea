#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Ui::Raid {

// One card of the raid modal, shown as given. difficulty "easy" and "hard" have their own look
// (exact, case-sensitive); anything else is shown as medium.
struct RaidMapInfo {
    std::string slug;
    std::string name;
    std::string difficulty;
    std::string difficultyLabel;
    std::string players;
    std::string time;
    std::string rewards;
};

// The overlay in which the player confirms a raid, as the shelter's boot and the map binding drive it;
// the modal's screen component implements it, and they find it among the scene's components (inactive
// ones included). Callers show it first and fill it afterwards. Main thread only; the start handlers
// run inside the click.
class IRaidModal {
public:
    virtual ~IRaidModal() = default;
    virtual void Show() = 0;
    // Rebuilds the cards in list order and selects the first.
    virtual void SetMaps(const std::vector<RaidMapInfo>& maps) = 0;
    // Deactivates the modal's object.
    virtual void Deactivate() = 0;
    // Whether the modal's object is active in the hierarchy.
    virtual bool IsShown() const = 0;
    // The start button calls each handler with the selected map's slug; the id unsubscribes it.
    virtual std::size_t SubscribeRaidStarted(std::function<void(const std::string&)> handler) = 0;
    virtual void UnsubscribeRaidStarted(std::size_t id) = 0;
};

}  // namespace Ui::Raid
