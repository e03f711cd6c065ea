/*
 * Checks and converts single JSON values for the configuration and progress readers. Find
 * separates a usable value from an absent or null one, and the ReadValue overloads turn a value
 * into a float, 32-bit integer, boolean or string. A value of the wrong kind or range ends in
 * ThrowWrongType, whose std::runtime_error names the key. The output is assigned last, so a
 * refused value leaves it as it was.
 */
#include "game/core/Configs/JsonFields.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Configs::JsonFields {

void RequireObject(const nlohmann::json& json, std::string_view typeName) {
    if (!json.is_object()) {
        throw std::runtime_error(std::string(typeName) + ": expected an object, got " + json.type_name());
    }
}

// The pointer refers into json itself and is valid only while that document lives unchanged. A
// json that is not an object has no keys to find and gives nullptr too.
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

void ReadValue(const nlohmann::json& value, std::string_view key, float& out) {
    if (!value.is_number()) {
        ThrowWrongType(value, key, "number");
    }
    // A number beyond float range is refused rather than read as infinity: infinity would be written
    // back as null and read as 0, and the stored value would be lost.
    // Numbers up to half a step above the largest float still round to it.
    static const double LIMIT = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    // At exactly LIMIT the tie between the largest float and the next step rounds to infinity,
    // hence >= and not >.
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= LIMIT) {
        ThrowWrongType(value, key, "32-bit float");
    }
    out = static_cast<float>(number);
}

void ReadValue(const nlohmann::json& value, std::string_view key, std::int32_t& out) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    // Unsigned values go first because is_number_integer() is true for them as well. Read as
    // int64, 18446744073709551615 would turn into -1 and pass the range test below.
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
        // A whole number written as a float is accepted: 3.0 or 3e0 reads as 3, while 3.5 is
        // refused. The range test comes before the cast, which is undefined for a double outside
        // the 32-bit range.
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
