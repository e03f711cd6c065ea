#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"
#include "engine/scene/Component.h"

namespace Engine::CanvasUi {

// The root of a tree of canvas elements drawn in screen space over the world and under the markup UI.
// Its rectangle is the whole output; canvas units are `scaleFactor` output pixels each. Canvases of a
// higher sorting order draw over the others and take the pointer first.
class Canvas final : public Scene::Component {
public:
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }
    float ScaleFactor() const { return scaleFactor; }
    // Values at or below zero are taken as 1.
    void SetScaleFactor(float value) { scaleFactor = value > 0.0f ? value : 1.0f; }

    // The canvas's rectangle in canvas units for an output of that size.
    Render::PixelRect RootRect(Vector2Int outputSize) const;

private:
    int sortingOrder = 0;
    float scaleFactor = 1.0f;
};

}  // namespace Engine::CanvasUi
