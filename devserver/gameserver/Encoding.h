#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Byte and text encodings the game server's wire protocol needs (base64 and UUIDs are engine/core's).
// Pure functions, any thread.
namespace Devserver::Nakama::Encoding {

std::string HexEncode(std::string_view bytes);

// Cryptographically random bytes (OpenSSL); throws std::runtime_error when the generator fails.
std::string RandomBytes(std::size_t count);

std::string HmacSha256(std::string_view key, std::string_view data);
std::string Md5Hex(std::string_view data);
// Comparison whose time does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// "%41" → "A"; "+" stays "+". nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text);

// RFC 3339 in UTC with microseconds, e.g. "2026-12-26T05:58:38.123456Z".
std::string Rfc3339(std::int64_t unixMicros);
std::int64_t NowUnixMicros();
std::int64_t NowUnixSeconds();

}  // namespace Devserver::Nakama::Encoding
