#pragma once
// Shared by engine_platform's own sources only: no other library includes this header.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Platform::Internal {

// How rows are prepared for deflate: left as they are, or each row with the PNG filter that leaves the
// smallest sum of bytes (as signed differences), which deflate packs much tighter and costs a pass.
enum class PngRowFilters { None, Adaptive };

// The bytes of a PNG file of width × height 8-bit RGBA pixels (rgba holds them row by row, top
// first), deflated at zlib's level (1 fastest … 9 smallest). Empty when the pixels do not fill the
// size or zlib fails.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height, int level,
                                    PngRowFilters filters);

}  // namespace Engine::Platform::Internal
