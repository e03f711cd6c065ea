#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict, forgiving-where-it-matters member reading for the configuration and progress documents:
// a key that is absent or null leaves the member as it is, an unknown key is never looked at, and a
// value of the wrong type throws std::runtime_error naming the key. Integers must be integral and
// fit in 32 bits; floats must lie within float range.
namespace Configs::JsonFields {

// Throws unless json is an object; typeName goes into the message.
void RequireObject(const nlohmann::json& json, std::string_view typeName);

// The member under key, or null when the key is absent or holds null.
const nlohmann::json* Find(const nlohmann::json& json, std::string_view key);

void ReadValue(const nlohmann::json& value, std::string_view key, float& out);
void ReadValue(const nlohmann::json& value, std::string_view key, std::int32_t& out);
void ReadValue(const nlohmann::json& value, std::string_view key, bool& out);
void ReadValue(const nlohmann::json& value, std::string_view key, std::string& out);

// Records: anything with an ADL from_json; their own reader checks their shape.
template <typename T>
void ReadValue(const nlohmann::json& value, std::string_view /*key*/, T& out) {
    from_json(value, out);
}

template <typename T>
void ReadValue(const nlohmann::json& value, std::string_view key, std::vector<T>& out);

template <typename T>
void ReadValue(const nlohmann::json& value, std::string_view key, std::optional<T>& out) {
    T item{};
    ReadValue(value, key, item);
    out = std::move(item);
}

[[noreturn]] void ThrowWrongType(const nlohmann::json& value, std::string_view key,
                                 std::string_view expected);

template <typename T>
void ReadValue(const nlohmann::json& value, std::string_view key, std::vector<T>& out) {
    if (!value.is_array()) {
        ThrowWrongType(value, key, "array");
    }
    std::vector<T> items;
    items.reserve(value.size());
    for (const nlohmann::json& element : value) {
        T item{};
        if (!element.is_null()) {
            ReadValue(element, key, item);
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

// Reads json[key] into out when the key is present and not null.
template <typename T>
void Read(const nlohmann::json& json, std::string_view key, T& out) {
    if (const nlohmann::json* value = Find(json, key)) {
        ReadValue(*value, key, out);
    }
}

}  // namespace Configs::JsonFields
