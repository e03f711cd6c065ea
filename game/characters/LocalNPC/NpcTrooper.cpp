/*
 * Puts the trooper's own speeds on top of the common setup and answers an attack with a console
 * line. The base Initialize writes the plain human's speeds, so the override has to come after it.
 */
#include "game/characters/LocalNPC/NpcTrooper.h"

#include "engine/core/Console.h"
#include "game/characters/LocalNPC/IAttacker.h"
#include "game/characters/LocalNPC/IFinder.h"
#include "game/characters/interfaces/IMover.h"
#include "game/core/Configs/EnemyConfig.h"
#include "game/core/Services/IConfigService.h"

#include <utility>

namespace Characters::LocalNPC {

void NpcTrooper::Initialize(std::unique_ptr<Interfaces::IMover> newMover,
                            std::unique_ptr<Interfaces::IAttacker> newAttacker,
                            std::unique_ptr<BehaviorsAI::Search::IFinder> newFinder, EnemyChecker checker) {
    NpcBaseHuman::Initialize(std::move(newMover), std::move(newAttacker), std::move(newFinder),
                             std::move(checker));
    // When there is no enemy configuration, neither level writes a speed and both remain as they
    // were.
    if (const auto enemy = ConfigService() ? ConfigService()->EnemyConfig() : nullptr) {
        walkingSpeed = enemy->trooperWalkingSpeed;
        runningSpeed = enemy->trooperRunningSpeed;
    }
}

// The list of characters is ignored, so an empty one gives the same result.
void NpcTrooper::Attack(const std::vector<Interfaces::IControllableCharacter*>&) {
    Engine::Console::Log("Trooper Attack");
}

}  // namespace Characters::LocalNPC
