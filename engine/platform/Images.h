#pragma once
#include "engine/platform/Image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::Platform {

// PNG and JPEG decoding into an Image, and JPEG encoding. Stateless; callable from any thread.
class Images final {
public:
    // The default bound on width * height of a decoded image (256 MiB as RGBA).
    static constexpr std::int64_t DEFAULT_MAX_PIXELS = 8192LL * 8192LL;

    // Decodes PNG or JPEG bytes (a picture without alpha comes out opaque). Other formats, damaged
    // data and images whose width * height exceeds maxPixels (checked from the header, before any
    // pixel is decoded) give nullopt, with the reason in error when error is given.
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                       std::int64_t maxPixels = DEFAULT_MAX_PIXELS);

    // Encodes image as baseline JPEG; quality 1 (smallest) to 100 (best), clamped. Alpha is dropped.
    // nullopt (reason in error) when the image is empty or its pixel buffer does not match its size.
    static std::optional<std::vector<std::uint8_t>> EncodeJpeg(const Image& image, int quality,
                                                               std::string* error = nullptr);
};

}  // namespace Engine::Platform
