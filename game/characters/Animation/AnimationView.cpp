/*
 * Passes character state to an animator through parameter ids that are hashed from names on first
 * use and shared by all views. One macro list generates the id fields, their hashing and the start
 * and stop methods, so a name added there gets all of them. Until Initialize has supplied an
 * animator, calls change no parameter, though movement is still recorded.
 */
#include "game/characters/Animation/AnimationView.h"

#include "engine/anim/Animator.h"
#include "game/characters/Input/PlayerInput.h"

namespace Common::Animation {

const AnimationView::Ids& AnimationView::ParameterIds() {
    static const Ids ids = [] {
        using Engine::Anim::Animator;
        Ids made{};
#define COMMON_ANIMATION_VIEW_HASH(Name) made.Is##Name = Animator::StringToHash("Is" #Name);
        COMMON_ANIMATION_VIEW_PARAMETERS(COMMON_ANIMATION_VIEW_HASH)
#undef COMMON_ANIMATION_VIEW_HASH
        made.MovementX = Animator::StringToHash("MovementX");
        made.MovementY = Animator::StringToHash("MovementY");
        return made;
    }();
    return ids;
}

void AnimationView::Initialize(Engine::Anim::Animator& layerAnimator, Characters::PlayerInput* ownerInput) {
    animator = &layerAnimator;
    if (ownerInput != nullptr) {
        input = ownerInput;
    }
}

void AnimationView::SetBool(std::uint32_t id, bool value) {
    if (animator != nullptr) {
        animator->SetBool(id, value);
    }
}

void AnimationView::UpdateView(std::optional<Engine::Vector2> movementVector) {
    Engine::Vector2 vector;
    if (movementVector) {
        vector = *movementVector;
    } else if (input != nullptr) {
        vector = input->Movement().Move().ReadValue<Engine::Vector2>();
    }
    // Recorded even when zero, unlike the animator's floats, so the stored vector can differ from
    // the facing shown.
    movementInput = vector;
    if ((vector.x != 0.0f || vector.y != 0.0f) && animator != nullptr) {
        animator->SetFloat(ParameterIds().MovementX, vector.x);
        animator->SetFloat(ParameterIds().MovementY, vector.y);
    }
}

}  // namespace Common::Animation
