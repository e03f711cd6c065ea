#pragma once
#include "engine/ui/Action.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IQuestModal.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Ui::Quest {

// The overlay that shows one quest: icon, name, kind, description, objectives and rewards, with
// accept, decline and close controls. Callers show it first and fill it afterwards (every show
// rebuilds the tree). The last quest's id survives hiding, so accept on a re-shown modal reports it.
// Main thread only; the events' handlers run inside the click.
class QuestModalController final : public ScreenController, public IQuestModal {
public:
    static constexpr const char* TAG = "QuestModal";

    using QuestReward = Ui::Quest::QuestReward;
    using QuestInfo = Ui::Quest::QuestInfo;

    QuestModalController();

    void Show() override;
    void Close();
    void SetQuest(const QuestInfo& quest) override;
    void Deactivate() override;

    Engine::Ui::Action<const std::string&> OnQuestAccepted;
    Engine::Ui::Action<> OnQuestDeclined;

    const std::string& CurrentQuestId() const { return currentQuestId; }

protected:
    void Bind() override;

private:
    void Accept();

    std::shared_ptr<Engine::Ui::Label> questIconEmoji;
    std::shared_ptr<Engine::Ui::Label> questName;
    std::shared_ptr<Engine::Ui::Label> questType;
    std::shared_ptr<Engine::Ui::Label> questDescription;
    std::shared_ptr<Engine::Ui::VisualElement> objectivesList;
    std::shared_ptr<Engine::Ui::VisualElement> rewardsList;
    std::shared_ptr<Engine::Ui::VisualElement> btnAccept;
    std::shared_ptr<Engine::Ui::VisualElement> btnDecline;
    std::shared_ptr<Engine::Ui::Label> closeBtn;

    std::string currentQuestId;
};

}  // namespace Ui::Quest
