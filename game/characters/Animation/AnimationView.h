#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>

namespace Engine::Anim {
class Animator;
}
namespace Characters {
class PlayerInput;
}

namespace Common::Animation {

// The bool parameters every layer animator has, "Is" + the name; StartX / StopX set and clear them.
// clang-format off
#define COMMON_ANIMATION_VIEW_PARAMETERS(X) \
    X(Movement) \
    X(Idling) \
    X(IdlingRifle) \
    X(Walking) \
    X(WalkingRifle) \
    X(WalkingPistol) \
    X(Running) \
    X(RunningRifle) \
    X(RunningPistol) \
    X(WorkingOnGround) \
    X(Using) \
    X(Opening) \
    X(AttackingMelee) \
    X(AttackingMeleeKick) \
    X(AttackingRifle) \
    X(AttackingPistol) \
    X(AttackingThrow) \
    X(Death1) \
    X(Death2) \
    X(Death3) \
    X(Death4) \
    X(Death5) \
    X(Death6) \
    X(Death7)
// clang-format on

// One sprite layer of a character or an item: sets its animator's parameters. The animator and the
// input belong to the layer's object and the owning character, which outlive the view. Main thread.
class AnimationView final {
public:
    // Parameter ids, hashed once for the process.
    struct Ids {
#define COMMON_ANIMATION_VIEW_ID(Name) std::uint32_t Is##Name;
        COMMON_ANIMATION_VIEW_PARAMETERS(COMMON_ANIMATION_VIEW_ID)
#undef COMMON_ANIMATION_VIEW_ID
        std::uint32_t MovementX;
        std::uint32_t MovementY;
    };
    static const Ids& ParameterIds();

    // Keeps the layer's animator; an input is kept when given (none leaves the kept one).
    void Initialize(Engine::Anim::Animator& layerAnimator, Characters::PlayerInput* ownerInput);

#define COMMON_ANIMATION_VIEW_OPS(Name)          \
    void Start##Name() {                         \
        SetBool(ParameterIds().Is##Name, true);  \
    }                                            \
    void Stop##Name() {                          \
        SetBool(ParameterIds().Is##Name, false); \
    }
    COMMON_ANIMATION_VIEW_PARAMETERS(COMMON_ANIMATION_VIEW_OPS)
#undef COMMON_ANIMATION_VIEW_OPS

    // Faces the given vector, or without one the Move action of the kept input. A zero vector keeps
    // the previous facing. Allocates nothing.
    void UpdateView(std::optional<Engine::Vector2> movementVector);

    Engine::Anim::Animator* Animator() const {
        return animator;
    }
    Engine::Vector2 MovementInput() const {
        return movementInput;
    }

private:
    void SetBool(std::uint32_t id, bool value);

    Engine::Anim::Animator* animator = nullptr;
    Characters::PlayerInput* input = nullptr;
    Engine::Vector2 movementInput;
};

}  // namespace Common::Animation
