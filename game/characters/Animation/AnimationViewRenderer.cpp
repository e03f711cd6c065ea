/*
 * Turns layer definitions into views through the factory on the first Initialize, then passes each
 * UpdateView call on to those views in the same order.
 */
#include "game/characters/Animation/AnimationViewRenderer.h"

#include "game/characters/Animation/AnimationView.h"

namespace Common::Animation {

void AnimationViewRenderer::Initialize(Interfaces::IEntity& owner, Characters::PlayerInput* input) {
    if (isInit) {
        return;
    }
    character = &owner;
    animationViews.clear();
    for (const auto& definition : viewsSo) {
        if (auto* view = layers->CreateLayer(definition, owner)) {
            animationViews.push_back(view);
            // A view without an animator is kept and still updated, but its Initialize is not
            // called.
            if (view->Animator() != nullptr) {
                view->Initialize(*view->Animator(), input);
            }
        }
    }
    isInit = true;
}

void AnimationViewRenderer::UpdateView(std::optional<Engine::Vector2> movementDir) {
    if (!isInit) {
        throw std::logic_error("isInit");
    }
    for (auto* view : animationViews) {
        view->UpdateView(movementDir);
    }
}

}  // namespace Common::Animation
