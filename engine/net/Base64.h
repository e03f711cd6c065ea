#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Net {

// Standard base64 with padding ("aGVsbG8=").
std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::string Base64Encode(std::string_view text);

// Reads standard or URL-safe base64, padded or not. Empty for anything that is not base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace Engine::Net
