#pragma once
#include "engine/render/PixelRect.h"
#include "engine/scene/Component.h"

namespace Engine::Scene {
class GameObject;
}

namespace Engine::CanvasUi {

// Lines up the active children of its element one after another, in child order: top to bottom
// (Vertical) or left to right (Horizontal), inside the padding, with spacing between them. A child
// keeps its own length along the line (its RectTransform's sizeDelta; DEFAULT_LENGTH without one)
// and fills the element across it; its anchors and position are not used. Lengths in canvas units.
class LayoutGroup final : public Scene::Component {
public:
    enum class Direction { Vertical, Horizontal };
    static constexpr float DEFAULT_LENGTH = 30.0f;

    Direction GetDirection() const { return direction; }
    void SetDirection(Direction value) { direction = value; }
    float Spacing() const { return spacing; }
    void SetSpacing(float value) { spacing = value; }
    float Padding() const { return padding; }
    void SetPadding(float value) { padding = value; }

    // The rectangle of `child` (an active child of this element's object) inside the element's rect.
    Render::PixelRect SlotOf(const Scene::GameObject& child, const Render::PixelRect& rect) const;

private:
    Direction direction = Direction::Vertical;
    float spacing = 0.0f;
    float padding = 0.0f;
};

}  // namespace Engine::CanvasUi
