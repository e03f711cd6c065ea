#pragma once
#include "game/screens/interfaces/IQuestModal.h"
#include "game/shelter/Triggers/ShelterTrigger.h"

namespace Interactable {

// The shelter's quest board: Use opens the quest modal with the board's sample quest.
class QuestBoardTrigger final : public ShelterTrigger {
public:
    static constexpr const char* TAG = "QuestBoard";

    // The quest the board offers ("quest_iron_ore").
    static Ui::Quest::QuestInfo SampleQuest();

    void Interact(std::string_view action) override;
    std::string GetActionDescription(std::string_view action) const override;

protected:
    const char* Tag() const override { return TAG; }
    std::string EnterLine() const override { return "Игрок подошёл к доске объявлений"; }
    std::string ExitLine() const override { return {}; }
};

}  // namespace Interactable
