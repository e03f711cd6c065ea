/*
 * Turns bytes into Base64 text and back. The encoders differ only in the alphabet and the padding
 * flag they give EncodeWith, which reads three bytes as a 24-bit group and cuts it into four 6-bit
 * indices. Decode goes the other way through a small bit buffer, taking six bits per character
 * from ValueOf, and DecodeToString copies its result into a string. No state outlives a call.
 */
#include "engine/core/Base64.h"

namespace Engine::Base64 {
namespace {

constexpr std::string_view STANDARD_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view URL_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string EncodeWith(std::span<const std::uint8_t> bytes, std::string_view alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups of four characters, so 4 bytes reserve 8; unpadded output may use
    // less.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (static_cast<std::uint32_t>(bytes[i]) << 16) |
                                    (static_cast<std::uint32_t>(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    // 0, 1 or 2 bytes are left, and the missing low bits of the group stay zero. The single byte
    // 0x4D gives the indices 19 and 16, so "TQ", then "==" when padding is wanted.
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2) {
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        if (rest == 2) {
            out += alphabet[(group >> 6) & 63];
        }
        if (pad) {
            out.append(3 - rest, '=');
        }
    }
    return out;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+' || c == '-') {
        return 62;
    }
    if (c == '/' || c == '_') {
        return 63;
    }
    return -1;
}

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
    return EncodeWith(bytes, STANDARD_ALPHABET, true);
}

std::string Encode(std::string_view bytes) {
    return EncodeWith(BytesOf(bytes), STANDARD_ALPHABET, true);
}

std::string UrlEncode(std::string_view bytes) {
    return EncodeWith(BytesOf(bytes), URL_ALPHABET, false);
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
    std::size_t length = text.size();
    std::size_t padding = 0;
    while (length > 0 && text[length - 1] == '=') {
        --length;
        ++padding;
    }
    // "TQ==" and the bare "TQ" pass, while "TQ=" fails because its 3 characters do not fill a
    // group of four.
    if (padding > 2 || (padding > 0 && text.size() % 4 != 0)) {
        return std::nullopt;
    }
    // A lone sixth bit group cannot hold a byte.
    if (length % 4 == 1) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(length * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text.substr(0, length)) {
        const int value = ValueOf(c);
        if (value < 0) {
            return std::nullopt;
        }
        // Bits already written are left in the buffer and shift out at the top; the mask below
        // drops them. For "TQ", 19 and 16 make 1232 with 12 bits; shifting right by 4 yields 77
        // (0x4D), and the 4 bits left over are ignored.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<std::string> DecodeToString(std::string_view text) {
    std::optional<std::vector<std::uint8_t>> bytes = Decode(text);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace Engine::Base64
