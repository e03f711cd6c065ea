#pragma once
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing of the metaserver's records (and the theme) by their JSON keys.
//
// Reading: a key is matched without regard to letter case (an exact match wins when an object holds
// both spellings); a key that is absent or null leaves the member at its default; keys that match no
// member are never looked at. A value of the wrong kind throws ModelJsonError naming the key, so a
// malformed reply fails as a whole: integers must be integral and fit 32 bits, texts must be strings,
// records must be objects.
//
// Writing: members in declaration order, null members as JSON null.
namespace Models::ModelJson {

class ModelJsonError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline bool KeysEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

[[noreturn]] inline void ThrowWrongType(const Json& value, std::string_view key, std::string_view expected) {
    throw ModelJsonError("JSON key \"" + std::string(key) + "\": expected " + std::string(expected) +
                         ", got " + value.type_name());
}

inline void RequireObject(const Json& json, std::string_view typeName) {
    if (!json.is_object()) {
        throw ModelJsonError(std::string(typeName) + ": expected a JSON object, got " + json.type_name());
    }
}

// The member of object under key (exact spelling first, then any letter case), or null when it is
// absent or holds null.
inline const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const Json* found = nullptr;
    if (const auto exact = object.find(key); exact != object.end()) {
        found = &*exact;
    } else {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (KeysEqual(it.key(), key)) {
                found = &it.value();
                break;
            }
        }
    }
    return found != nullptr && !found->is_null() ? found : nullptr;
}

inline void ReadValue(const Json& value, std::string_view key, std::string& out) {
    if (!value.is_string()) {
        ThrowWrongType(value, key, "string");
    }
    out = value.get<std::string>();
}

inline void ReadValue(const Json& value, std::string_view key, std::int32_t& out) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(MAX)) {
            out = static_cast<std::int32_t>(number);
            return;
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= MIN && number <= MAX) {
            out = static_cast<std::int32_t>(number);
            return;
        }
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && number >= MIN && number <= MAX) {
            out = static_cast<std::int32_t>(number);
            return;
        }
    }
    ThrowWrongType(value, key, "32-bit integer");
}

// A number beyond the float range is refused, as the conversion would be undefined.
inline void ReadValue(const Json& value, std::string_view key, float& out) {
    if (!value.is_number()) {
        ThrowWrongType(value, key, "number");
    }
    // Up to the midpoint above the largest float a number rounds to it (as the shortest text of
    // that float does); from there on it is beyond the range.
    constexpr double FLOAT_LIMIT = 0x1.ffffffp127;
    constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
    const double number = value.get<double>();
    if (!(std::abs(number) < FLOAT_LIMIT)) {
        ThrowWrongType(value, key, "32-bit float");
    }
    out = static_cast<float>(std::clamp(number, -FLOAT_MAX, FLOAT_MAX));
}

inline void ReadValue(const Json& value, std::string_view key, bool& out) {
    if (!value.is_boolean()) {
        ThrowWrongType(value, key, "boolean");
    }
    out = value.get<bool>();
}

// Records: anything with an ADL from_json of its own, which checks its shape.
template <typename T>
void ReadValue(const Json& value, std::string_view key, T& out) {
    if (!value.is_object()) {
        ThrowWrongType(value, key, "object");
    }
    from_json(value, out);
}

template <typename T>
void ReadValue(const Json& value, std::string_view key, std::optional<T>& out);

template <typename T>
void ReadValue(const Json& value, std::string_view key, std::vector<T>& out) {
    if (!value.is_array()) {
        ThrowWrongType(value, key, "array");
    }
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& element : value) {
        T item{};
        if (!element.is_null()) {
            ReadValue(element, key, item);
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

template <typename T>
void ReadValue(const Json& value, std::string_view key, std::optional<T>& out) {
    T item{};
    ReadValue(value, key, item);
    out = std::move(item);
}

// Reads object[key] into out when the key is present and not null.
template <typename T>
void Read(const Json& object, std::string_view key, T& out) {
    if (const Json* value = Find(object, key)) {
        ReadValue(*value, key, out);
    }
}

// Parses text as one record of type T (from_json of T). Throws for text that is not JSON, for a
// document that is not an object and for members of the wrong kind.
template <typename T>
T Parse(std::string_view text) {
    const Json json = Json::parse(text);
    RequireObject(json, "record");
    T record{};
    from_json(json, record);
    return record;
}

// Writing a nullable member: JSON null when empty.
template <typename T>
OrderedJson NullOr(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace Models::ModelJson
