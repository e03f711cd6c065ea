/*
 * Computes a child's slot afresh on each call by walking the siblings before it, so no layout is
 * stored that could go stale.
 */
#include "engine/canvasui/LayoutGroup.h"

#include "engine/canvasui/RectTransform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Engine::CanvasUi {
namespace {

float LengthOf(const Scene::GameObject& child, LayoutGroup::Direction direction) {
    const auto* placed = child.GetComponent<RectTransform>();
    if (placed == nullptr) {
        return LayoutGroup::DEFAULT_LENGTH;
    }
    const Vector2 size = placed->GetPlacement().sizeDelta;
    return direction == LayoutGroup::Direction::Vertical ? size.y : size.x;
}

}  // namespace

Render::PixelRect LayoutGroup::SlotOf(const Scene::GameObject& child, const Render::PixelRect& rect) const {
    const bool vertical = direction == Direction::Vertical;
    float offset = padding;
    const Scene::Transform& node = transform();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        const Scene::GameObject& sibling = node.GetChild(index).gameObject();
        if (&sibling == &child) {
            break;
        }
        // Inactive siblings take up neither length nor spacing. With padding 5, spacing 2 and two
        // active siblings of length 30 ahead, offset goes 5, 37, 69.
        if (sibling.ActiveInHierarchy()) {
            offset += LengthOf(sibling, direction) + spacing;
        }
    }
    const float length = LengthOf(child, direction);
    if (vertical) {
        // Padding comes off both sides: width 100 with padding 5 leaves 90. The clamp keeps
        // padding wider than half the element from giving a negative size.
        return {rect.x + padding, rect.y + offset, std::max(0.0f, rect.width - 2.0f * padding), length};
    }
    return {rect.x + offset, rect.y + padding, length, std::max(0.0f, rect.height - 2.0f * padding)};
}

}  // namespace Engine::CanvasUi
