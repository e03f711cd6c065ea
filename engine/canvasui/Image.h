#pragma once
#include "engine/canvasui/Graphic.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace Engine::CanvasUi {

// A picture stretched over the element's rectangle and tinted by the colour; without a sprite (or
// with one whose picture is missing) a plain rectangle of the colour.
class Image final : public Graphic {
public:
    const std::shared_ptr<const Render::Sprite>& GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<const Render::Sprite> value) { sprite = std::move(value); }

    void Draw(Render::Renderer& renderer, const Render::PixelRect& rect, float scale) const override;

private:
    std::shared_ptr<const Render::Sprite> sprite;
};

}  // namespace Engine::CanvasUi
