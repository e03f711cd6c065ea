/*
 * Draws with a copy of the style whose font size is in pixels: 20 at scale 1.5 becomes 30.
 */
#include "engine/canvasui/Text.h"

namespace Engine::CanvasUi {

Text::Text() {
    SetRaycastTarget(false);
}

void Text::Draw(Render::Renderer& renderer, const Render::PixelRect& rect, float scale) const {
    Engine::Canvas::TextStyle scaled = style;
    scaled.fontSize = style.fontSize * scale;
    Engine::Canvas::DrawTextBlock(renderer, text, rect, scaled, GetColor());
}

}  // namespace Engine::CanvasUi
