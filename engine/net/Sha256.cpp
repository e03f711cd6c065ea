/*
 * Hashes a byte span in one OpenSSL call and spells the digest out as text, throwing when OpenSSL
 * reports failure.
 */
#include "engine/net/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Engine::Net {

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0xA5 becomes "a5".
        hex.push_back(DIGITS[digest[i] >> 4]);
        hex.push_back(DIGITS[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace Engine::Net
