#pragma once
// Shared by engine_render's own sources only: no other library includes this header.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Render::Internal {

// The bytes of a PNG file of width × height 8-bit RGBA pixels (rgba holds them row by row, top
// first), deflated at zlib's level (1 fastest … 9 smallest) without row filters. Empty when zlib fails.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height, int level);

}  // namespace Engine::Render::Internal
