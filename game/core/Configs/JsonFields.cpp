#include "game/core/Configs/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Configs::JsonFields {

void RequireObject(const nlohmann::json& json, std::string_view typeName) {
    if (!json.is_object()) {
        throw std::runtime_error(std::string(typeName) + ": expected an object, got " + json.type_name());
    }
}

const nlohmann::json* Find(const nlohmann::json& json, std::string_view key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

void ThrowWrongType(const nlohmann::json& value, std::string_view key, std::string_view expected) {
    throw std::runtime_error("\"" + std::string(key) + "\": expected " + std::string(expected) + ", got " +
                             value.type_name());
}

// A number beyond the float range is refused: the conversion would be undefined, and the infinity
// it gives in practice is written back as null.
void ReadValue(const nlohmann::json& value, std::string_view key, float& out) {
    if (!value.is_number()) {
        ThrowWrongType(value, key, "number");
    }
    // Up to the midpoint above the largest float a number rounds to it (as the shortest text of
    // that float does); from there on it is beyond the range.
    constexpr double FLOAT_LIMIT = 0x1.ffffffp127;
    constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
    const double number = value.get<double>();
    if (!(std::abs(number) < FLOAT_LIMIT)) {
        ThrowWrongType(value, key, "number in the float range");
    }
    out = static_cast<float>(std::clamp(number, -FLOAT_MAX, FLOAT_MAX));
}

void ReadValue(const nlohmann::json& value, std::string_view key, std::int32_t& out) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(MAX)) {
            ThrowWrongType(value, key, "32-bit integer");
        }
        out = static_cast<std::int32_t>(number);
        return;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < MIN || number > MAX) {
            ThrowWrongType(value, key, "32-bit integer");
        }
        out = static_cast<std::int32_t>(number);
        return;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number || number < MIN || number > MAX) {
            ThrowWrongType(value, key, "32-bit integer");
        }
        out = static_cast<std::int32_t>(number);
        return;
    }
    ThrowWrongType(value, key, "integer");
}

void ReadValue(const nlohmann::json& value, std::string_view key, bool& out) {
    if (!value.is_boolean()) {
        ThrowWrongType(value, key, "boolean");
    }
    out = value.get<bool>();
}

void ReadValue(const nlohmann::json& value, std::string_view key, std::string& out) {
    if (!value.is_string()) {
        ThrowWrongType(value, key, "string");
    }
    out = value.get<std::string>();
}

}  // namespace Configs::JsonFields
