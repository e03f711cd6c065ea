#pragma once
#include "engine/render/PixelRect.h"
#include "engine/ui/VisualElement.h"

namespace Engine::Render {
class Renderer;
}

namespace Engine::Ui {

class Panel;

// What an element draws with: the renderer, the panel's scale (pixels per unit) and the opacity
// inherited down the tree.
struct DrawContext {
    Render::Renderer& renderer;
    Panel& panel;
    float scale = 1.0f;
    float opacity = 1.0f;

    Render::PixelRect ToPixels(const LayoutRect& rect) const {
        return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
    }
    Color Fade(Color color) const { return {color.r, color.g, color.b, color.a * opacity}; }
};

// The content box of an element (inside borders and paddings) in panel units, relative to the panel.
LayoutRect ContentBox(const VisualElement& element);
// Resolves a length against a base size; auto gives fallback.
float ResolveLength(const Length& length, float base, float fallback = 0.0f);

}  // namespace Engine::Ui
