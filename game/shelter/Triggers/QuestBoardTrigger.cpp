/*
 * Answers a use of the quest board by logging it, building the sample quest and handing it to the
 * scene's boot loader, which shows the modal; without a boot loader the use ends after the log
 * line.
 */
#include "game/shelter/Triggers/QuestBoardTrigger.h"

#include "game/core/Logging/Logger.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"

namespace Interactable {

Ui::Quest::QuestInfo QuestBoardTrigger::SampleQuest() {
    Ui::Quest::QuestInfo quest;
    quest.id = "quest_iron_ore";
    quest.icon = "📜";
    quest.name = "Добыча железной руды";
    quest.type = "Ежедневное";
    quest.description =
        "Старый кузнец просит вас добыть 10 единиц железной руды в шахте. Руда находится на нижних "
        "уровнях, будьте осторожны!";
    quest.objectives = {"Добыть железную руду (0/10)", "Вернуться к кузнецу"};
    // Each reward pairs the shown text with a kind, here "gold", "xp" or "item".
    quest.rewards = {{"💰 200 монет", "gold"}, {"⭐ 150 XP", "xp"}, {"🔧 Стальной молот", "item"}};
    return quest;
}

void QuestBoardTrigger::Interact(std::string_view) {
    Logging::Logger::Info("Открываем доску объявлений", TAG);
    const Ui::Quest::QuestInfo quest = SampleQuest();
    if (auto* boot = BootLoader()) {
        boot->ShowQuestModal(quest);
    }
}

std::string QuestBoardTrigger::GetActionDescription(std::string_view) const {
    return "Доска объявлений";
}

}  // namespace Interactable
