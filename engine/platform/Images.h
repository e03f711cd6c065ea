#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::Platform {

// Pixel layouts a decoder can deliver: 8 bits per channel, rows top to bottom, no padding.
enum class PixelFormat { Rgb24, Rgba32 };

// A decoded picture. pixels holds width * height * ChannelCount() bytes.
struct Image {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgba32;
    std::vector<std::uint8_t> pixels;

    int ChannelCount() const { return format == PixelFormat::Rgb24 ? 3 : 4; }
};

// PNG and JPEG decoding and JPEG encoding. Stateless; callable from any thread.
class Images final {
public:
    // The default bound on width * height of a decoded image (256 MiB as RGBA).
    static constexpr std::int64_t DEFAULT_MAX_PIXELS = 8192LL * 8192LL;

    // Decodes PNG or JPEG bytes into format. Other formats, damaged data and images whose
    // width * height exceeds maxPixels (checked from the header, before any pixel is decoded) give
    // nullopt, with the reason in error when error is given.
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes, PixelFormat format,
                                       std::string* error = nullptr,
                                       std::int64_t maxPixels = DEFAULT_MAX_PIXELS);

    // Encodes image as baseline JPEG; quality 1 (smallest) to 100 (best), clamped. Alpha is dropped.
    // nullopt (reason in error) when the image is empty or its pixel buffer does not match its size.
    static std::optional<std::vector<std::uint8_t>> EncodeJpeg(const Image& image, int quality,
                                                               std::string* error = nullptr);
};

}  // namespace Engine::Platform
