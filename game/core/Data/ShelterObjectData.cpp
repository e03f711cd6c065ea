#include "game/core/Data/ShelterObjectData.h"

#include <array>
#include <cstdint>
#include <random>

namespace Data {

ShelterObjectData::ShelterObjectData()
    : objectId(NewGuid()), placedAt(std::chrono::system_clock::now()), lastModified(placedAt) {}

void ShelterObjectData::UpdateState(std::string newState) {
    state = std::move(newState);
    lastModified = std::chrono::system_clock::now();
}

std::string ShelterObjectData::NewGuid() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = generator();
        for (std::size_t j = 0; j < 8; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += HEX[bytes[i] >> 4];
        text += HEX[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace Data
