#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

// How a PNG is compressed: Small for files that are kept; Fast for captures a test writes to be
// looked at, several times quicker to write and larger.
enum class PngEncoding { Small, Fast };

// A picture in memory: 8-bit RGBA, rows top to bottom, no padding. Images (engine/platform/Images.h)
// decodes and encodes it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // The colour at (x, y), channels 0..1; transparent black outside the image.
    Color At(int x, int y) const;
    // Pixels whose alpha is above zero.
    std::size_t CountOpaquePixels() const;
    // Pixels that differ from the given colour by more than tolerance (0..255) in some channel.
    std::size_t CountPixelsDifferentFrom(Color color, int tolerance = 8) const;

    // PNG file; false (with a console error) when it cannot be written.
    bool SavePng(const std::string& path, PngEncoding encoding = PngEncoding::Small) const;
    // Decodes a PNG or JPEG file; an empty image (with a console error) when it cannot be read.
    static Image LoadFromFile(const std::string& path);
};

}  // namespace Engine::Platform
