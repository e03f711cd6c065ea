#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"

#include <cstddef>
#include <vector>

namespace Engine::Render {
class Renderer;
}

namespace Engine::Scene {
class GameObject;
}

namespace Engine::CanvasUi {

class Graphic;

// One graphic as the pass draws it: its object, its rectangle in output pixels and its canvas's scale.
struct DrawnGraphic {
    const Graphic* graphic = nullptr;
    Scene::GameObject* object = nullptr;
    Render::PixelRect rect;
    float scale = 1.0f;
};

// Walks the canvases of the loaded scene and the kept objects: canvases on active objects in sorting
// order (equal orders in hierarchy order), each tree depth first in child order, the enabled graphics
// of an active object in component order. Main thread only.
class CanvasPass final {
public:
    // The graphics in drawing order for an output of that size.
    static std::vector<DrawnGraphic> Collect(Vector2Int outputSize);
    // Draws them at the renderer's output size; returns the number drawn.
    static std::size_t Draw(Render::Renderer& renderer);
    // The object of the topmost graphic under the point that takes the pointer; null when none.
    static Scene::GameObject* ObjectAt(Vector2 point, Vector2Int outputSize);
};

}  // namespace Engine::CanvasUi
