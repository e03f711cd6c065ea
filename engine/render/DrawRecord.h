#pragma once
#include "engine/core/Hash.h"
#include "engine/render/PixelRect.h"

#include <cstdint>
#include <vector>

namespace Engine::Render {

// What a run of drawing calls did, gathered while a Renderer holds the record (Renderer::Record).
struct DrawRecord {
    // The whole pixels the calls may have changed, within the clip and the target; empty when none.
    PixelRect bounds;
    // Of every call with its parameters, pictures and clip: two runs with equal digests draw the same
    // pixels over the same pixels.
    std::uint64_t digest = Fnv1a64::OFFSET_BASIS;
    // Where pictures were drawn stretched, flipped or rotated (within the clip): a clip edge across
    // one moves its sampling, so part of one is drawn again to the same pixels only by drawing it whole.
    std::vector<PixelRect> stretched;
};

}  // namespace Engine::Render
