/*
 * Answers a search with an empty optional, not an empty list, so a caller has to test the result
 * before it reads any entities.
 */
#pragma once
#include "game/characters/LocalNPC/IFinder.h"

#include <optional>
#include <vector>

namespace Characters::LocalNPC::BehaviorsAI::Search {

// Finds nothing and draws nothing.
class NoFindPattern final : public IFinder {
public:
    std::optional<std::vector<Interfaces::IEntity*>> Find() override { return std::nullopt; }
    void OnDrawGizmos() override {}
};

}  // namespace Characters::LocalNPC::BehaviorsAI::Search
