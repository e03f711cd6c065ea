/*
 * Checks compressed or raw picture data before handing it to stb, then copies the result into
 * owned vectors. Decoding goes from signature to length, header, pixel limit and finally full
 * decode, so oversized pictures are refused before memory for their pixels is allocated. Encoding
 * validates the buffer size first and collects stb's output through a callback. Both report
 * failure as nullopt plus an optional reason.
 */
#include "engine/platform/Images.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace Engine::Platform {

namespace {

// Drops the text when the caller passed no error string. The callers here ignore the result and
// return nullopt themselves.
bool Fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

bool IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first so that memcmp cannot read past short or empty input.
    return bytes.size() >= sizeof SIGNATURE && std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// stb calls this repeatedly with pieces of the file; context is the output vector, and appending
// keeps the pieces in order.
void AppendToVector(void* context, void* data, int size) {
    auto* output = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    output->insert(output->end(), begin, begin + size);
}

}  // namespace

std::optional<Image> Images::Decode(std::span<const std::uint8_t> bytes, std::string* error,
                                    std::int64_t maxPixels) {
    // Only the two formats the game downloads reach the decoder; stb's other decoders stay unused.
    if (!IsPng(bytes) && !IsJpeg(bytes)) {
        Fail(error, "not a PNG or JPEG image");
        return std::nullopt;
    }
    // stb takes the length as int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        Fail(error, "image data too large");
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    // Reads the dimensions without decoding pixels, which lets the limit be applied first.
    if (stbi_info_from_memory(data, length, &width, &height, &channelsInFile) == 0) {
        Fail(error, std::string("damaged image header: ") + stbi_failure_reason());
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        Fail(error, "image without pixels");
        return std::nullopt;
    }
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, too large for a 32-bit int. The limit is
    // inclusive, so by default 8192 x 8192 passes and 8193 x 8192 does not.
    const std::int64_t pixelCount = static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
    if (pixelCount > maxPixels) {
        Fail(error, "image of " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels exceeds the limit of " + std::to_string(maxPixels) + " pixels");
        return std::nullopt;
    }

    constexpr int channels = 4;
    Image image;
    int decodedWidth = 0;
    int decodedHeight = 0;
    // Asking for four channels makes stb expand grey or RGB files to RGBA; channelsInFile still
    // receives the file's own count. The deleter frees stb's buffer on the early returns too.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &decodedWidth, &decodedHeight, &channelsInFile, channels),
        stbi_image_free);
    if (pixels == nullptr) {
        Fail(error, std::string("damaged image: ") + stbi_failure_reason());
        return std::nullopt;
    }
    // The header was read twice; a decoder that disagrees with itself is not trusted.
    if (decodedWidth != width || decodedHeight != height) {
        Fail(error, "damaged image: inconsistent size");
        return std::nullopt;
    }
    image.width = width;
    image.height = height;
    // Bytes, not pixels: a 2 x 2 picture copies 16.
    const auto size = static_cast<std::size_t>(pixelCount) * static_cast<std::size_t>(channels);
    image.rgba.assign(pixels.get(), pixels.get() + size);
    return image;
}

std::optional<std::vector<std::uint8_t>> Images::EncodeJpeg(const Image& image, int quality,
                                                            std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        Fail(error, "cannot encode an empty image");
        return std::nullopt;
    }
    const std::uint64_t expected =
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4u;
    // stb is given only the dimensions and would read width * height * 4 bytes whatever the vector
    // holds, so a shorter buffer must stop here.
    if (image.rgba.size() != expected) {
        Fail(error, "pixel buffer does not match the image size");
        return std::nullopt;
    }
    std::vector<std::uint8_t> output;
    const int written = stbi_write_jpg_to_func(AppendToVector, &output, image.width, image.height, 4,
                                               image.rgba.data(), std::clamp(quality, 1, 100));
    // The callback cannot report failure, so both stb's result and the collected bytes are
    // checked.
    if (written == 0 || output.empty()) {
        Fail(error, "JPEG encoding failed");
        return std::nullopt;
    }
    return output;
}

}  // namespace Engine::Platform
