#pragma once
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render2d/Renderer2D.h"

#include <memory>

namespace Engine::Render {

// Draws one sprite at its object's world position (the sprite's pivot on that point), scaled by the
// object's scale, mirrored when asked.
class SpriteRenderer final : public Renderer2D {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Sprite> value) { sprite = std::move(value); }
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    bool FlipX() const { return flipX; }
    void SetFlipX(bool value) { flipX = value; }
    bool FlipY() const { return flipY; }
    void SetFlipY(bool value) { flipY = value; }

    std::size_t Draw(Renderer& renderer, const Camera2D& camera) override;

private:
    std::shared_ptr<Sprite> sprite;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool flipX = false;
    bool flipY = false;
};

}  // namespace Engine::Render
