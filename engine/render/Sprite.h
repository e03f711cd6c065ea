#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"

#include <memory>
#include <string>

namespace Engine::Render {

class TextureAsset;

// A rectangle of a texture drawn as a picture in the world: rect is in texture pixels (origin
// top-left), pixelsPerUnit turns its size into world units, pivot is the point of the rect (0..1 from
// its lower-left corner) that sits on the drawn position.
struct Sprite {
    std::string name;
    std::shared_ptr<TextureAsset> texture;  // may be null: a sprite whose picture is missing
    PixelRect rect;
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};

    Vector2 WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

}  // namespace Engine::Render
