#include "game/core/Serialization/JsonFieldReader.h"

#include <cmath>
#include <limits>

namespace Serialization::Detail {
namespace {

// The JSON number as a whole number of type T. A float is taken when it is integral and in range
// (some servers write every number as a double).
template <typename T>
std::optional<T> ToInteger(const nlohmann::json& value) {
    constexpr auto MIN = std::numeric_limits<T>::min();
    constexpr auto MAX = std::numeric_limits<T>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(MAX)) {
            return std::nullopt;
        }
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < static_cast<std::int64_t>(MIN) ||
            (number > 0 && static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(MAX))) {
            return std::nullopt;
        }
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 and 2^64 are exact doubles; comparing against them keeps the cast defined.
        constexpr double UPPER = static_cast<double>(MAX) + 1.0;
        if (!std::isfinite(number) || std::trunc(number) != number || number < static_cast<double>(MIN) ||
            number >= UPPER) {
            return std::nullopt;
        }
        return static_cast<T>(number);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ToInt32(const nlohmann::json& value) {
    return ToInteger<std::int32_t>(value);
}

std::optional<std::uint32_t> ToUInt32(const nlohmann::json& value) {
    return ToInteger<std::uint32_t>(value);
}

std::optional<std::int64_t> ToInt64(const nlohmann::json& value) {
    return ToInteger<std::int64_t>(value);
}

std::optional<float> ToFloat(const nlohmann::json& value, FloatRange range) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const double number = value.get<double>();
    // Beyond the float range the cast is undefined; IEEE rounding gives an infinity from the
    // midpoint between the largest float and 2^128 on.
    constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;
    if (!std::isfinite(number) || std::abs(number) >= FLOAT_OVERFLOW) {
        if (range == FloatRange::Refuse) {
            return std::nullopt;
        }
        return number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(number);
}

std::string WrongTypeMessage(const nlohmann::json& value, std::string_view key, std::string_view expected) {
    return "\"" + std::string(key) + "\": expected " + std::string(expected) + ", got " + value.type_name();
}

std::string NotAnObjectMessage(const nlohmann::json& value, std::string_view typeName) {
    return std::string(typeName) + ": expected an object, got " + value.type_name();
}

}  // namespace Serialization::Detail
