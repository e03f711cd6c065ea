#pragma once
#include "engine/canvas/Placement.h"
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"
#include "engine/scene/Component.h"

#include <optional>
#include <string>

namespace Engine::Scene {
class GameObject;
}

namespace Engine::CanvasUi {

// Where a canvas element sits in its parent element (Engine::Canvas::Placement, in canvas units). An
// element without one fills its parent; a parent with a LayoutGroup places its children itself.
class RectTransform final : public Scene::Component {
public:
    const Engine::Canvas::Placement& GetPlacement() const { return placement; }
    void SetPlacement(const Engine::Canvas::Placement& value) { placement = value; }
    void SetAnchoredPosition(Vector2 value) { placement.anchoredPosition = value; }
    void SetSizeDelta(Vector2 value) { placement.sizeDelta = value; }

    // A new canvas element under parent, placed there.
    static Scene::GameObject& CreateElement(Scene::GameObject& parent, std::string name,
                                            const Engine::Canvas::Placement& placement);
    // The object's rectangle in canvas units when its parent's is parentRect.
    static Render::PixelRect RectIn(const Scene::GameObject& object, const Render::PixelRect& parentRect);
    // The object's rectangle in output pixels, placed through its parents up to the nearest canvas, for
    // an output of that size. Null when the object is under no canvas.
    static std::optional<Render::PixelRect> ScreenRectOf(const Scene::GameObject& object,
                                                         Vector2Int outputSize);

private:
    Engine::Canvas::Placement placement;
};

}  // namespace Engine::CanvasUi
