#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"

#include <cstddef>
#include <optional>
#include <span>

namespace Engine::Canvas {

// A drawn rectangle, and whether it takes the pointer (a picture may let it through).
struct HitRegion {
    Render::PixelRect rect;
    bool blocksPointer = true;
};

// The index of the region drawn last (the one on top) that contains the point and takes the pointer;
// regions are given in drawing order. Nothing when none does.
std::optional<std::size_t> TopmostAt(std::span<const HitRegion> regions, Vector2 point);

}  // namespace Engine::Canvas
