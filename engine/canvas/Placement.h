#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"

namespace Engine::Canvas {

// Where a rectangle sits inside its parent's rectangle. All in screen space: x right, y down, anchors
// and pivot as fractions (0..1) of the parent's and the own size from the top-left corner.
// The anchors mark a point (anchorMin == anchorMax) or a stretch of the parent; sizeDelta is added
// to the stretch (the size itself for a point anchor); anchoredPosition moves the pivot away from the
// anchor point (the stretch's pivot point for a stretch).
struct Placement {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // Fills the parent whatever its size.
    static Placement Stretch();
    // A fixed size, its pivot at `pivotAndAnchor` of the parent moved by offset: {0, 0} is the
    // top-left corner, {1, 1} the bottom-right, {0.5, 0.5} the centre.
    static Placement At(Vector2 pivotAndAnchor, Vector2 size, Vector2 offset = {0.0f, 0.0f});
};

// The rectangle of `placement` inside `parent`. A stretch narrower than a negative sizeDelta comes out
// with zero size, never negative.
Render::PixelRect Resolve(const Render::PixelRect& parent, const Placement& placement);

// The same rectangle in output pixels when canvas units are `scale` pixels each.
Render::PixelRect ToPixels(const Render::PixelRect& canvasRect, float scale);

}  // namespace Engine::Canvas
