/*
 * Picks a move pattern for the character on the same object and initializes it with that pattern,
 * an idle attacker and finder, and no enemy checker. A character that is already initialized keeps
 * what it has.
 */
#include "game/characters/LocalNPC/NpcPatrol.h"

#include "game/characters/LocalNPC/MovePatterns.h"
#include "game/characters/LocalNPC/NoAttackPattern.h"
#include "game/characters/LocalNPC/NoFindPattern.h"
#include "game/characters/LocalNPC/NpcBaseHuman.h"

#include <memory>

namespace Characters::LocalNPC {

void NpcPatrol::Start() {
    auto* npc = GetComponent<NpcBaseHuman>();
    if (npc == nullptr || npc->IsInitialized()) {
        return;
    }
    using namespace BehaviorsAI::Move;
    std::unique_ptr<Interfaces::IMover> mover;
    // PointByPointPattern rejects an empty list with an exception, so that case must take the
    // other branch.
    if (!patrolPoints.empty()) {
        mover = std::make_unique<PointByPointPattern>(*npc, patrolPoints);
    } else {
        random.seed(seed);
        mover = std::make_unique<NoMovePattern>(*npc, random);
    }
    npc->Initialize(std::move(mover), std::make_unique<BehaviorsAI::Attack::NoAttackPattern>(),
                    std::make_unique<BehaviorsAI::Search::NoFindPattern>(), nullptr);
}

}  // namespace Characters::LocalNPC
