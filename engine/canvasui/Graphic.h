#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"
#include "engine/scene/Component.h"

namespace Engine::Render {
class Renderer;
}

namespace Engine::CanvasUi {

// Something a canvas element draws over its rectangle. A graphic that takes the pointer hides what is
// under it from clicks; the click goes to the nearest button on its object or above it.
class Graphic : public Scene::Component {
public:
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // rect is in output pixels; scale is the canvas's pixels per canvas unit.
    virtual void Draw(Render::Renderer& renderer, const Render::PixelRect& rect, float scale) const = 0;

private:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
};

}  // namespace Engine::CanvasUi
