/*
 * Searches from the last region drawn back to the first, so the first match is the topmost.
 */
#include "engine/canvas/HitTest.h"

namespace Engine::Canvas {

std::optional<std::size_t> TopmostAt(std::span<const HitRegion> regions, Vector2 point) {
    // Three regions give 2, 1, 0; an empty span gives none.
    for (std::size_t index = regions.size(); index-- > 0;) {
        const HitRegion& region = regions[index];
        if (!region.blocksPointer || !region.rect.Contains(point.x, point.y)) {
            continue;
        }
        return index;
    }
    return std::nullopt;
}

}  // namespace Engine::Canvas
