/*
 * Stateless helpers for bytes, digests, percent-encoding and time. Random bytes and HMACs come
 * back as raw bytes in a std::string, which may hold zeros and is not printable until passed
 * through HexEncode; Md5Hex does that step itself. An OpenSSL failure throws, while malformed
 * percent-encoding is reported as nullopt.
 */
#include "devserver/gameserver/Encoding.h"

#include "engine/core/Text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace Devserver::Nakama::Encoding {

std::string HexEncode(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Unsigned, so that the shift gives an index from 0 to 15: 0xAF splits into 10 and 15 and
        // is written "af".
        const auto b = static_cast<std::uint8_t>(c);
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    // RAND_bytes returns 1 only on success; any other result throws, so a buffer still full of
    // zeros is never returned as random.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("random generator failed");
    }
    return out;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(),
             &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    // length is set by HMAC to the digest's real size, 32 bytes for SHA-256; the rest of the
    // larger array is left out.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string Md5Hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 failed");
    }
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The length is not secret; the content is.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Differences are gathered without an early exit, so the time taken does not tell where
        // the first mismatch lies.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the '%': "%4" ends too soon and is refused, while "%41" gives
        // 4 * 16 + 1 = 65, 'A'.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = Engine::Text::HexDigitValue(text[i + 1]);
        const int low = Engine::Text::HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        // Steps over both digits, so decoded output is not decoded again: "%2541" becomes "%41". A
        // '+' is copied as it is, not turned into a space.
        i += 2;
    }
    return out;
}

std::string Rfc3339(std::int64_t unixMicros) {
    const std::time_t seconds = static_cast<std::time_t>(unixMicros / 1000000);
    const auto micros = static_cast<long>(unixMicros % 1000000);
    std::tm parts{};
    // Broken down in UTC, which the 'Z' suffix below promises.
    gmtime_r(&seconds, &parts);
    char buffer[40];
    const std::size_t written = std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S", &parts);
    char fraction[16];
    // Padded to six digits, or 42 microseconds would read as .42 of a second: 1000042 ends in
    // "01.000042Z".
    std::snprintf(fraction, sizeof(fraction), ".%06ldZ", micros);
    return std::string(buffer, written) + fraction;
}

// Read from the wall clock, which can be set back, so two calls may not come out in order.
std::int64_t NowUnixMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowUnixSeconds() {
    return NowUnixMicros() / 1000000;
}

}  // namespace Devserver::Nakama::Encoding
