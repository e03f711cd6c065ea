/*
 * Builds a PNG in memory in three stages: rows are laid out with a filter byte in front, the whole
 * block is deflated by zlib, and the result is wrapped in chunks behind the signature. With
 * adaptive filtering, each row is tried with the four filters and keeps the cheapest form, the
 * unfiltered one included.
 */
#include "engine/platform/internal/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Engine::Platform::Internal {

namespace {

constexpr std::size_t BYTES_PER_PIXEL = 4;

// For example, 1280 is 0x00000500 and is appended as 00 00 05 00.
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));  // PNG is big-endian
    }
}

// A chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& file, std::string_view type, std::span<const std::uint8_t> data) {
    // The length counts the data alone, not the type or the CRC.
    AppendU32(file, static_cast<std::uint32_t>(data.size()));
    // Marks where the CRC starts, since the length before it is not covered.
    const std::size_t typeAt = file.size();
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, file.data() + typeAt, static_cast<uInt>(file.size() - typeAt));
    AppendU32(file, static_cast<std::uint32_t>(crc));
}

// Picks the neighbour closest to left + up - upLeft. With 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and up is returned. Ties go to left, then up; decoders repeat this
// choice, so the order must not change.
std::uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Writes row filtered by filter type (1 sub, 2 up, 3 average, 4 Paeth) into out; previous is the row
// above (zeros for the first). Returns the sum of the filtered bytes read as signed values.
std::uint64_t Filter(int type, const std::uint8_t* row, const std::uint8_t* previous, std::size_t length,
                     std::uint8_t* out) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // One pixel back is the same colour channel; the first pixel has no left neighbour and
        // uses 0.
        const int left = i >= BYTES_PER_PIXEL ? row[i - BYTES_PER_PIXEL] : 0;
        const int up = previous[i];
        const int upLeft = i >= BYTES_PER_PIXEL ? previous[i - BYTES_PER_PIXEL] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                // Added as int, so 200 and 100 give 150 without wrapping at 256.
                predicted = (left + up) / 2;
                break;
            default:
                predicted = Paeth(left, up, upLeft);
                break;
        }
        // Wraps modulo 256, which the decoder undoes by adding: 5 - 10 is stored as 251 and costs
        // 5 below.
        const auto value = static_cast<std::uint8_t>(row[i] - predicted);
        out[i] = value;
        cost += value < 128 ? value : 256u - value;
    }
    return cost;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height, int level,
                                    PngRowFilters filters) {
    const auto rowBytes = static_cast<std::size_t>(width) * BYTES_PER_PIXEL;
    const auto rows = static_cast<std::size_t>(height);
    // Non-positive sizes are rejected before the product is evaluated, as a negative width has
    // already become a huge rowBytes.
    if (width <= 0 || height <= 0 || rgba.size() < rowBytes * rows) {
        return {};
    }
    // Each row is preceded by its filter type.
    std::vector<std::uint8_t> raw(rows * (rowBytes + 1));
    // Scratch rows for filtering, left empty when no filter is tried.
    std::vector<std::uint8_t> zeros(filters == PngRowFilters::Adaptive ? rowBytes : 0);
    std::vector<std::uint8_t> candidate(zeros.size());
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = raw.data() + row * (rowBytes + 1);
        const std::uint8_t* pixels = rgba.data() + row * rowBytes;
        // Type 0, the unfiltered row, stands unless a filter proves cheaper.
        line[0] = 0;
        std::memcpy(line + 1, pixels, rowBytes);
        if (filters == PngRowFilters::None) {
            continue;
        }
        // Filters predict from the original pixels of the row above, not its filtered form in raw,
        // because a decoder has restored that row by then.
        const std::uint8_t* previous = row == 0 ? zeros.data() : pixels - rowBytes;
        std::uint64_t best = 0;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Measures the unfiltered row in the same way as Filter, so the costs compare.
            best += pixels[i] < 128 ? pixels[i] : 256u - pixels[i];
        }
        for (int type = 1; type <= 4; ++type) {
            const std::uint64_t cost = Filter(type, pixels, previous, rowBytes, candidate.data());
            // On a tie the lower type stays.
            if (cost < best) {
                best = cost;
                line[0] = static_cast<std::uint8_t>(type);
                std::memcpy(line + 1, candidate.data(), rowBytes);
            }
        }
    }
    // The bound is the worst case; compress2 replaces it with the real size, to which the buffer
    // is then cut.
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
    // Has no data, yet its CRC still covers the type.
    AppendChunk(file, "IEND", {});
    return file;
}

}  // namespace Engine::Platform::Internal
