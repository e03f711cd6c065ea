/*
 * Produces random tokens, password hashes and digests as hex text through OpenSSL, and compares
 * such texts. The three producers fill a byte buffer, throw when OpenSSL reports failure so that
 * an unfilled buffer never becomes text, and share one hex encoder.
 */
#include "devserver/metaserver/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace Devserver::Meta::Secrets {

namespace {

// Changing this count or the hash length changes the output for the same password and salt, so
// hashes made before no longer match.
constexpr int PBKDF2_ITERATIONS = 20000;
constexpr std::size_t PASSWORD_HASH_BYTES = 32;

std::string ToHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: byte 0x3A becomes "3a", so the text is always twice as long as the
        // input.
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace

std::string RandomHex(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("random generator failed");
    }
    return ToHex(bytes.data(), bytes.size());
}

std::string HashPassword(std::string_view password, std::string_view salt) {
    std::array<unsigned char, PASSWORD_HASH_BYTES> out{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          PBKDF2_ITERATIONS, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return ToHex(out.data(), out.size());
}

std::string Sha256Hex(std::string_view bytes) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("hashing failed");
    }
    return ToHex(digest.data(), length);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
    // Texts of different length return early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Devserver::Meta::Secrets
