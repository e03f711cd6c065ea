#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Byte and text encodings the game server's wire protocol needs. Pure functions, any thread.
namespace Devserver::Nakama::Encoding {

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
// Standard or URL-safe alphabet, padded or not; nullopt for anything else (stray characters,
// impossible lengths, non-zero trailing bits are tolerated as protobuf's decoder does).
std::optional<std::string> Base64Decode(std::string_view text);
// URL-safe alphabet without padding (JWT segments).
std::string Base64UrlEncode(std::string_view bytes);

std::string HexEncode(std::string_view bytes);

// Cryptographically random bytes (OpenSSL); throws std::runtime_error when the generator fails.
std::string RandomBytes(std::size_t count);
// A random (version 4) UUID in its 36-character lower-case form.
std::string NewUuid();
// Whether text is a UUID in the 8-4-4-4-12 hexadecimal form (either letter case).
bool IsUuid(std::string_view text);
inline constexpr std::string_view NIL_UUID = "00000000-0000-0000-0000-000000000000";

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
