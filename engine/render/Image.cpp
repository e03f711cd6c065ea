/*
 * Inspects, loads and saves pictures held as four bytes per pixel, red, green, blue and alpha, in
 * rows packed without padding. Loading converts whatever SDL_image decodes into that layout;
 * saving goes either through the engine's own PNG encoder or through SDL_image. Failures met on
 * the way are written to the console and show in the result as false or as an image left in its
 * default state.
 */
#include "engine/render/Image.h"

#include "engine/core/Console.h"
#include "engine/render/internal/PngWriter.h"
#include "engine/render/internal/SdlRenderer.h"

#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace Engine::Render {

namespace {
// zlib's quickest level: a capture is written once and looked at, not kept small.
constexpr int FAST_PNG_LEVEL = 1;

// Adding 0.5 before the cast rounds to the nearest step, so 0.5 becomes 128. Nothing is clamped:
// 2.0 gives 510, beyond what a byte can hold.
int Channel(float value) {
    return static_cast<int>(value * 255.0f + 0.5f);
}
}  // namespace

Color Image::At(int x, int y) const {
    // Coordinates outside the picture read as transparent black, so callers may probe past the
    // edges.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // The factors are widened before multiplying so that the offset of a large picture does not
    // overflow int.
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {rgba[offset] / 255.0f, rgba[offset + 1] / 255.0f, rgba[offset + 2] / 255.0f,
            rgba[offset + 3] / 255.0f};
}

std::size_t Image::CountOpaquePixels() const {
    std::size_t count = 0;
    // Starting at 3 and stepping by 4 visits the alpha bytes alone; any value but zero counts,
    // even a nearly transparent 1.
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
            // The tolerance is inclusive and applies to each channel by itself: an expected 128
            // with tolerance 2 accepts 126 to 130. The first channel outside it settles the pixel,
            // which is therefore counted once.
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
    if (encoding == PngEncoding::Fast) {
        const std::vector<std::uint8_t> file = Internal::EncodePng(rgba, width, height, FAST_PNG_LEVEL);
        if (file.empty()) {
            Console::Error("Cannot save image to " + path + ": the pixels could not be compressed");
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // Closing flushes the buffered bytes, so the check after it catches a late write error as
        // well as a failed open.
        out.close();
        if (!out) {
            Console::Error("Cannot save image to " + path + ": the file cannot be written");
            return false;
        }
        return true;
    }
    // The surface borrows rgba instead of copying it, so the pixels must stay in place until it is
    // freed; freeing it leaves them alone. The const_cast is there because SDL takes a non-const
    // pointer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, Internal::RGBA_FORMAT);
    if (surface == nullptr) {
        Console::Error("Cannot save image to " + path + ": " + SDL_GetError());
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) {
        Console::Error("Cannot save image to " + path + ": " + IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return saved;
}

Image Image::LoadFromFile(const std::string& path) {
    Image image;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        Console::Error("Cannot load image " + path + ": " + IMG_GetError());
        return image;
    }
    SDL_Surface* converted = Internal::ToRgbaSurface(loaded);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        Console::Error("Cannot convert image " + path + ": " + SDL_GetError());
        return image;
    }
    image.width = converted->w;
    image.height = converted->h;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    SDL_LockSurface(converted);
    // Rows are copied one at a time because a surface's pitch may be larger than width * 4, while
    // rgba has no gaps between rows.
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(row) * image.width * 4,
                    static_cast<const std::uint8_t*>(converted->pixels) +
                        static_cast<std::size_t>(row) * converted->pitch,
                    static_cast<std::size_t>(image.width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return image;
}

}  // namespace Engine::Render
