/*
 * Reads and compares pixels of an in-memory picture and moves it to and from files. Pixel access
 * relies on rgba holding four bytes per pixel in row order. Saving encodes the whole PNG in memory
 * before the output file is opened, so a compression failure leaves an existing file alone.
 * Loading reads the whole file and leaves format checks to Images::Decode.
 */
#include "engine/platform/Image.h"

#include "engine/core/Console.h"
#include "engine/platform/Images.h"
#include "engine/platform/internal/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace Engine::Platform {

namespace {
// zlib's quickest level without row filters: a capture is written once and looked at, not kept small.
constexpr int FAST_PNG_LEVEL = 1;

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 128. There is no clamp, so
// 2.0 gives 510.
int Channel(float value) {
    return static_cast<int>(value * 255.0f + 0.5f);
}
}  // namespace

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Widened before multiplying so that large pictures do not overflow int. At width 10, pixel
    // (3, 2) starts at (2 * 10 + 3) * 4 = 92.
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {rgba[offset] / 255.0f, rgba[offset + 1] / 255.0f, rgba[offset + 2] / 255.0f,
            rgba[offset + 3] / 255.0f};
}

std::size_t Image::CountOpaquePixels() const {
    std::size_t count = 0;
    // Alpha is the fourth byte of a pixel, hence 3, 7, 11 and so on. An alpha of 1 already counts.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) {
            ++count;
        }
    }
    return count;
}

std::size_t Image::CountPixelsDifferentFrom(Color color, int tolerance) const {
    const int expected[4] = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            // With an expected 128 and tolerance 8, bytes 120 to 136 match and 137 counts. The
            // break keeps a pixel that differs in several channels from being counted more than
            // once.
            if (std::abs(static_cast<int>(rgba[i + c]) - expected[c]) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

bool Image::SavePng(const std::string& path, PngEncoding encoding) const {
    if (Empty()) {
        Console::Error("Cannot save an empty image to " + path);
        return false;
    }
    const std::vector<std::uint8_t> file =
        encoding == PngEncoding::Fast
            ? Internal::EncodePng(rgba, width, height, FAST_PNG_LEVEL, Internal::PngRowFilters::None)
            : Internal::EncodePng(rgba, width, height, Z_DEFAULT_COMPRESSION,
                                  Internal::PngRowFilters::Adaptive);
    // An empty result is how the encoder's failure shows here.
    if (file.empty()) {
        Console::Error("Cannot save image to " + path + ": the pixels could not be compressed");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closed before the test because buffered bytes may only reach the file now, and a failure
    // then sets the stream's state.
    out.close();
    if (!out) {
        Console::Error("Cannot save image to " + path + ": the file cannot be written");
        return false;
    }
    return true;
}

Image Image::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Console::Error("Cannot load image " + path + ": the file cannot be opened");
        return {};
    }
    // Stream buffer iterators take raw bytes without skipping white space.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    std::string reason;
    std::optional<Image> image = Images::Decode(bytes, &reason);
    if (!image) {
        Console::Error("Cannot load image " + path + ": " + reason);
        return {};
    }
    // Moves the pixels out; returning *image directly would copy them.
    return std::move(*image);
}

}  // namespace Engine::Platform
