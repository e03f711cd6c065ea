#pragma once
#include "game/characters/LocalNPC/IAttacker.h"

namespace Characters::LocalNPC::BehaviorsAI::Attack {

// Does nothing.
class NoAttackPattern final : public Interfaces::IAttacker {};

}  // namespace Characters::LocalNPC::BehaviorsAI::Attack
