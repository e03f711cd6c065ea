/*
 * Works out rectangles from anchors, pivot and offsets. Resolve stays in the parent's units, so
 * its result can serve as the parent of the next level, and ToPixels scales a finished rectangle
 * for output.
 */
#include "engine/canvas/Placement.h"

#include <algorithm>

namespace Engine::Canvas {

Placement Placement::Stretch() {
    return {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
}

Placement Placement::At(Vector2 pivotAndAnchor, Vector2 size, Vector2 offset) {
    return {pivotAndAnchor, pivotAndAnchor, pivotAndAnchor, offset, size};
}

Render::PixelRect Resolve(const Render::PixelRect& parent, const Placement& placement) {
    const float left = parent.x + parent.width * placement.anchorMin.x;
    const float right = parent.x + parent.width * placement.anchorMax.x;
    const float top = parent.y + parent.height * placement.anchorMin.y;
    const float bottom = parent.y + parent.height * placement.anchorMax.y;
    // A parent 200 wide at x 0 with anchors 0 and 1, pivot 0.5 and sizeDelta -20 gives width 180,
    // pivotX 100 and x 10: a margin of 10 on both sides.
    const float width = std::max(0.0f, right - left + placement.sizeDelta.x);
    const float height = std::max(0.0f, bottom - top + placement.sizeDelta.y);
    // The pivot sits at the anchors' own point given by the pivot fractions, then moves by the offset.
    const float pivotX = left + (right - left) * placement.pivot.x + placement.anchoredPosition.x;
    // For a point anchor the stretch is 0, so this is the anchor plus the offset.
    const float pivotY = top + (bottom - top) * placement.pivot.y + placement.anchoredPosition.y;
    return {pivotX - width * placement.pivot.x, pivotY - height * placement.pivot.y, width, height};
}

Render::PixelRect ToPixels(const Render::PixelRect& canvasRect, float scale) {
    return {canvasRect.x * scale, canvasRect.y * scale, canvasRect.width * scale, canvasRect.height * scale};
}

}  // namespace Engine::Canvas
