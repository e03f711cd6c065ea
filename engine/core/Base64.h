#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 (RFC 4648). Pure functions, any thread.
namespace Engine::Base64 {

// Standard alphabet with padding ("aGVsbG8=").
std::string Encode(std::span<const std::uint8_t> bytes);
std::string Encode(std::string_view bytes);
// URL-safe alphabet without padding (JWT segments).
std::string UrlEncode(std::string_view bytes);

// Reads the standard or the URL-safe alphabet, padded or not; padding only at the end and only as
// much as completes the last group of four. Non-zero bits after the last byte are tolerated.
// nullopt for anything else, white space included.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
// Decode, with the bytes as a string.
std::optional<std::string> DecodeToString(std::string_view text);

}  // namespace Engine::Base64
