#pragma once
#include "engine/canvas/TextBlock.h"
#include "engine/canvasui/Graphic.h"

#include <string>

namespace Engine::CanvasUi {

// A text label placed in the element's rectangle. The font size is in canvas units. Texts let the
// pointer through unless told otherwise, so a button's label never hides its button.
class Text final : public Graphic {
public:
    Text();

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    const Engine::Canvas::TextStyle& Style() const { return style; }
    void SetStyle(const Engine::Canvas::TextStyle& value) { style = value; }
    void SetFontSize(float value) { style.fontSize = value; }
    void SetAlignment(Engine::Canvas::TextAnchor value) { style.alignment = value; }

    void Draw(Render::Renderer& renderer, const Render::PixelRect& rect, float scale) const override;

private:
    std::string text;
    Engine::Canvas::TextStyle style;
};

}  // namespace Engine::CanvasUi
