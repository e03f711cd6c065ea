/*
 * Builds a PNG file in memory from RGBA pixels: EncodePng packs the rows, deflates them with zlib
 * and wraps the result in header, data and end chunks, written in the order PNG requires.
 */
#include "engine/render/internal/PngWriter.h"

#include <zlib.h>

#include <cstring>
#include <string_view>

namespace Engine::Render::Internal {

namespace {

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));  // PNG is big-endian
    }
}

// A chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& file, std::string_view type, std::span<const std::uint8_t> data) {
    AppendU32(file, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, so the CRC below leaves the length out.
    const std::size_t typeAt = file.size();
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, file.data() + typeAt, static_cast<uInt>(file.size() - typeAt));
    AppendU32(file, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height, int level) {
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    const auto rows = static_cast<std::size_t>(height);
    // Too few bytes would make the row copy read past the end, so such input, like a zero or
    // negative size, gives an empty result before anything is allocated.
    if (width <= 0 || height <= 0 || rgba.size() < rowBytes * rows) {
        return {};
    }
    // Each row is preceded by its filter type, 0 (none).
    std::vector<std::uint8_t> raw(rows * (rowBytes + 1));
    // A 2 by 2 image has 8-byte rows, so raw holds 18 bytes and the second row starts at offset 9.
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = raw.data() + row * (rowBytes + 1);
        line[0] = 0;
        std::memcpy(line + 1, rgba.data() + row * rowBytes, rowBytes);
    }
    // deflatedSize goes in as the room available, zlib's upper limit for this input, and comes
    // back as the bytes written, hence the resize afterwards.
    uLongf deflatedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> deflated(deflatedSize);
    if (compress2(deflated.data(), &deflatedSize, raw.data(), static_cast<uLong>(raw.size()), level) !=
        Z_OK) {
        return {};
    }
    deflated.resize(deflatedSize);

    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    AppendU32(header, static_cast<std::uint32_t>(width));
    AppendU32(header, static_cast<std::uint32_t>(height));
    // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering method, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", deflated);
    AppendChunk(file, "IEND", {});
    return file;
}

}  // namespace Engine::Render::Internal
