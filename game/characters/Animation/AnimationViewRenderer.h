#pragma once
#include "engine/core/Math.h"
#include "game/characters/Animation/AnimationViewSo.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace Characters {
class PlayerInput;
}
namespace Interfaces {
class IEntity;
}

namespace Common::Animation {

class AnimationView;

// Makes the layer objects of a renderer: a copy of the definition's template, made a child of the
// character at its position (local offset zero). The scene owns the layer object and destroys it
// with the character; the returned view lives as long as it.
class ILayerFactory {
public:
    virtual ~ILayerFactory() = default;
    // Null when the template cannot be made (logged by the factory); the layer is then left out.
    virtual AnimationView* CreateLayer(const AnimationViewSo& definition, Interfaces::IEntity& character) = 0;
};

// The stack of sprite layers of one owner (a character's body or an item), driven together. The
// layers and the character outlive the renderer's use of them: they all belong to one character
// object. Main thread only.
class AnimationViewRenderer final {
public:
    AnimationViewRenderer(std::vector<AnimationViewSo> definitions, ILayerFactory& factory)
        : viewsSo(std::move(definitions)), layers(&factory) {}

    // Builds the layers once, in definition order, each initialized with the input (or none); a
    // second call changes nothing.
    void Initialize(Interfaces::IEntity& owner, Characters::PlayerInput* input);
    // Every layer faces the vector, or without one reads its kept Move action. std::logic_error
    // "isInit" before Initialize.
    void UpdateView(std::optional<Engine::Vector2> movementDir = std::nullopt);

    Interfaces::IEntity* GetCharacter() const { return character; }
    bool IsInitialized() const { return isInit; }
    const std::vector<AnimationViewSo>& ViewsSo() const { return viewsSo; }
    const std::vector<AnimationView*>& AnimationViews() const { return animationViews; }

private:
    std::vector<AnimationViewSo> viewsSo;
    ILayerFactory* layers;
    std::vector<AnimationView*> animationViews;
    Interfaces::IEntity* character = nullptr;
    bool isInit = false;
};

}  // namespace Common::Animation
