#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Randomness and one-way hashing for the metaserver's tokens and passwords (OpenSSL underneath).
namespace Devserver::Meta::Secrets {

// `byteCount` bytes from the operating system's cryptographic generator, as lower-case hex.
std::string RandomHex(std::size_t byteCount);

// PBKDF2-HMAC-SHA256 of the password with the salt, as lower-case hex.
std::string HashPassword(std::string_view password, std::string_view salt);

// SHA-256 of the bytes, as lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// Comparison whose time does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace Devserver::Meta::Secrets
