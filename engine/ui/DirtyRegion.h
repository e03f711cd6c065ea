#pragma once
#include "engine/render/PixelRect.h"

#include <cstddef>
#include <vector>

namespace Engine::Ui {

// The parts of a picture to draw again: a few rectangles in output pixels, none overlapping another
// (overlapping ones are merged into the rectangle that holds both).
class DirtyRegion final {
public:
    // Beyond this many rectangles the region becomes the one rectangle that holds them all.
    static constexpr std::size_t MAX_RECTS = 8;

    // An empty rectangle adds nothing.
    void Add(const Render::PixelRect& rect);
    // Grows every rectangle that overlaps one of wholes until it holds that one entirely, merging what
    // then overlaps, until no whole is cut by an edge of the region.
    void HoldWhole(const std::vector<Render::PixelRect>& wholes);

    const std::vector<Render::PixelRect>& Rects() const { return rects; }
    bool Empty() const { return rects.empty(); }
    float Area() const;

private:
    void Merge();

    std::vector<Render::PixelRect> rects;
};

}  // namespace Engine::Ui
