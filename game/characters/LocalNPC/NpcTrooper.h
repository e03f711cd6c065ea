#pragma once
#include "game/characters/LocalNPC/NpcBaseHuman.h"

#include <memory>
#include <vector>

namespace Characters::LocalNPC {

// The trooper: a non-player human with the trooper's speeds.
class NpcTrooper final : public NpcBaseHuman {
public:
    void Initialize(std::unique_ptr<Interfaces::IMover> mover,
                    std::unique_ptr<Interfaces::IAttacker> attacker,
                    std::unique_ptr<BehaviorsAI::Search::IFinder> finder, EnemyChecker enemyChecker) override;
    // Writes "Trooper Attack" to the engine console.
    void Attack(const std::vector<Interfaces::IControllableCharacter*>& characters) override;
};

}  // namespace Characters::LocalNPC
