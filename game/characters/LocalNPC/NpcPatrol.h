#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <random>
#include <vector>

namespace Characters::LocalNPC {

// Puts the non-player human of its object to work once the scene has injected it: a cyclic patrol
// over patrolPoints (world positions), or, without points, standing and looking around (turns drawn
// from a random source seeded with seed). Main thread only.
class NpcPatrol final : public Engine::Scene::Component {
public:
    std::vector<Engine::Vector2> patrolPoints;
    std::uint32_t seed = 1;

protected:
    void Start() override;

private:
    // The turning pattern draws from it for the character's life.
    std::mt19937 random;
};

}  // namespace Characters::LocalNPC
