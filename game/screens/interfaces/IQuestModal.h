#pragma once
#include <string>
#include <vector>

namespace Ui::Quest {

// type "gold" and "xp" have their own look (exact, case-sensitive); anything else is an item.
struct QuestReward {
    std::string text;
    std::string type;
};

struct QuestInfo {
    std::string id;
    std::string icon;
    std::string name;
    std::string type;
    std::string description;
    std::vector<std::string> objectives;
    std::vector<QuestReward> rewards;
};

// The overlay that shows one quest, as the shelter's boot drives it; the modal's screen component
// implements it, and the boot finds it among the scene's components (inactive ones included). Callers
// show it first and fill it afterwards. Main thread only.
class IQuestModal {
public:
    virtual ~IQuestModal() = default;
    virtual void Show() = 0;
    virtual void SetQuest(const QuestInfo& quest) = 0;
    // Deactivates the modal's object.
    virtual void Deactivate() = 0;
};

}  // namespace Ui::Quest
