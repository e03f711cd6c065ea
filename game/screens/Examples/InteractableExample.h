#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/characters/interfaces/IInteractable.h"

#include <string>
#include <string_view>

namespace Engine::Render {
class SpriteRenderer;
}

namespace Examples {

// A garden bed that shows the interaction contract: it is dug, planted and harvested by action name
// (any letter case), coloured by whether it is dug, and logs what happened.
class InteractableExample final : public Engine::Scene::Component, public Interfaces::IInteractable {
public:
    static constexpr const char* TAG = "InteractableExample";
    static constexpr int GENERATED_SPRITE_SIZE = 64;

    void SetObjectType(std::string value) { objectType = std::move(value); }
    void SetColors(Engine::Color normal, Engine::Color interacted);
    bool IsInteracted() const { return isInteracted; }
    const std::string& LastAction() const { return lastAction; }

    void Awake() override;

    void Interact(std::string_view action) override;
    bool CanInteract(std::string_view action) const override;
    std::string GetActionDescription(std::string_view action) const override;

private:
    void UpdateVisual();

    std::string objectType = "Garden";
    bool isInteracted = false;
    Engine::Color normalColor{0.0f, 1.0f, 0.0f, 1.0f};
    Engine::Color interactedColor{0.0f, 0.0f, 1.0f, 1.0f};
    Engine::Scene::Ref<Engine::Render::SpriteRenderer> spriteRenderer;
    std::string lastAction;
};

}  // namespace Examples
