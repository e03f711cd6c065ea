/*
 * Shows one quest in the modal and turns clicks into events for the caller. Bind finds the
 * elements of the current tree and SetQuest writes into them, so SetQuest has an effect on screen
 * only after a bind. The quest's id is the one piece of quest data kept in the component, and
 * Accept reports it. Of the ways to leave, accept and decline can raise an event; the close
 * control and the backdrop just hide the modal.
 */
#include "game/screens/Quest/QuestModalController.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/VisualElement.h"
#include "game/core/Logging/Logger.h"

namespace Ui::Quest {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;

// Picks the colour class by an exact, case-sensitive match. Whatever is neither "gold" nor "xp"
// counts as an item, so a new reward type gets the item look until it has a branch here.
const char* RewardClass(const std::string& type) {
    if (type == "gold") {
        return "quest-reward-gold";
    }
    if (type == "xp") {
        return "quest-reward-xp";
    }
    return "quest-reward-item";
}

}  // namespace

QuestModalController::QuestModalController()
    : ScreenController(ScreenDef{TAG, "QuestModal", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::AtOnce}) {}

void QuestModalController::Show() {
    gameObject().SetActive(true);
}

void QuestModalController::Close() {
    gameObject().SetActive(false);
}

void QuestModalController::Bind() {
    // The pointers are fetched again on each bind, because those from an earlier show belong to a
    // tree that has been replaced.
    questIconEmoji = Find<Label>("quest-icon-emoji");
    questName = Find<Label>("quest-name");
    questType = Find<Label>("quest-type");
    questDescription = Find<Label>("quest-description");
    objectivesList = Find<VisualElement>("objectives-list");
    rewardsList = Find<VisualElement>("rewards-list");
    btnAccept = Find<VisualElement>("btn-quest-accept");
    btnDecline = Find<VisualElement>("btn-quest-decline");
    closeBtn = Find<Label>("quest-close");

    BindClick(closeBtn, [this] { Close(); });
    BindClick(btnDecline, [this] {
        // The event goes out before the modal closes, so a handler runs while it is still active
        // and can read CurrentQuestId.
        if (OnQuestDeclined.HasSubscribers()) {
            OnQuestDeclined.Invoke();
        }
        Close();
    });
    BindClick(btnAccept, [this] { Accept(); });
    BindBackdropClose("quest-backdrop", [this] { Close(); });
}

// The id is stored whether or not the elements exist. Both lists are cleared before they are
// filled, so a second call replaces the first quest's lines and does not add to them.
void QuestModalController::SetQuest(const QuestInfo& quest) {
    currentQuestId = quest.id;
    SetText(questIconEmoji, quest.icon);
    SetText(questName, quest.name);
    SetText(questType, quest.type);
    SetText(questDescription, quest.description);
    if (objectivesList) {
        objectivesList->Clear();
        for (const std::string& objective : quest.objectives) {
            auto label = Engine::Ui::Make<Label>("☐  " + objective);
            label->AddToClassList("quest-objective");
            objectivesList->Add(label);
        }
    }
    if (rewardsList) {
        rewardsList->Clear();
        for (const QuestReward& reward : quest.rewards) {
            auto label = Engine::Ui::Make<Label>(reward.text);
            label->AddToClassList("quest-reward");
            label->AddToClassList(RewardClass(reward.type));
            rewardsList->Add(label);
        }
    }
}

// Without an id, as before the first SetQuest, nothing is logged or raised and the modal just
// closes. Handlers receive a reference to currentQuestId itself; one that calls SetQuest changes
// the string behind it.
void QuestModalController::Accept() {
    if (!currentQuestId.empty()) {
        Logging::Logger::Info("Задание принято: " + currentQuestId, TAG);
        if (OnQuestAccepted.HasSubscribers()) {
            OnQuestAccepted.Invoke(currentQuestId);
        }
    }
    Close();
}

// Does the same as Close, which is not part of the interface, for callers that know the modal
// through IQuestModal.
void QuestModalController::Deactivate() {
    gameObject().SetActive(false);
}

}  // namespace Ui::Quest
