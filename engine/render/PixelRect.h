#pragma once

namespace Engine::Render {

// A rectangle in output pixels: origin at the top-left corner, y down (unlike Engine::Rect, which is in
// world units with y up).
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
    constexpr bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    constexpr bool Empty() const { return width <= 0.0f || height <= 0.0f; }
    // The overlap of two rectangles; empty (zero size) when they do not overlap.
    constexpr PixelRect Intersect(const PixelRect& other) const {
        const float left = x > other.x ? x : other.x;
        const float top = y > other.y ? y : other.y;
        const float right = Right() < other.Right() ? Right() : other.Right();
        const float bottom = Bottom() < other.Bottom() ? Bottom() : other.Bottom();
        if (right <= left || bottom <= top) {
            return {left, top, 0.0f, 0.0f};
        }
        return {left, top, right - left, bottom - top};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr PixelRect Union(const PixelRect& other) const {
        if (other.Empty()) {
            return *this;
        }
        if (Empty()) {
            return other;
        }
        const float left = x < other.x ? x : other.x;
        const float top = y < other.y ? y : other.y;
        const float right = Right() > other.Right() ? Right() : other.Right();
        const float bottom = Bottom() > other.Bottom() ? Bottom() : other.Bottom();
        return {left, top, right - left, bottom - top};
    }
    constexpr bool Overlaps(const PixelRect& other) const { return !Intersect(other).Empty(); }
    constexpr bool operator==(const PixelRect&) const = default;
};

}  // namespace Engine::Render
