#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing of the match records' JSON form, shared by the records' sources; not part of
// the library's interface.
//
// Reading: a key that is absent leaves the field as it is and an unknown key is never looked at. A
// null value leaves a number, flag or vector as it is and makes a string or an array null. Any
// other value of the wrong kind throws JsonRecordError naming the key: integers must be integral
// and fit the field's width, a vector must be an object, an array element must not be null.
//
// Writing: objects keep the field order; 32-bit floats are written in the shortest text that reads
// back as the same float.
namespace Network::RecordJson {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Throws unless json is an object; typeName goes into the message.
void RequireObject(const Json& json, std::string_view typeName);

void ReadValue(const Json& value, std::string_view key, std::optional<std::string>& out);
void ReadValue(const Json& value, std::string_view key, std::string& out);
void ReadValue(const Json& value, std::string_view key, std::uint32_t& out);
void ReadValue(const Json& value, std::string_view key, std::int32_t& out);
void ReadValue(const Json& value, std::string_view key, std::int64_t& out);
void ReadValue(const Json& value, std::string_view key, float& out);
void ReadValue(const Json& value, std::string_view key, bool& out);
void ReadValue(const Json& value, std::string_view key, Engine::Vector2& out);

[[noreturn]] void ThrowWrongType(const Json& value, std::string_view key, std::string_view expected);

// Records: anything with an ADL from_json, which checks its own shape.
template <typename T>
void ReadValue(const Json& value, std::string_view /*key*/, T& out) {
    from_json(value, out);
}

template <typename T>
void ReadValue(const Json& value, std::string_view key, std::vector<T>& out) {
    if (!value.is_array()) {
        ThrowWrongType(value, key, "array");
    }
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& element : value) {
        if (element.is_null()) {
            ThrowWrongType(element, key, "array element");
        }
        T item{};
        ReadValue(element, key, item);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

// A nullable array: null reads as null.
template <typename T>
void ReadValue(const Json& value, std::string_view key, std::optional<std::vector<T>>& out) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    std::vector<T> items;
    ReadValue(value, key, items);
    out = std::move(items);
}

// Reads json[key] into out when the key is present; null as described above.
template <typename T>
void Read(const Json& json, std::string_view key, T& out) {
    const auto it = json.find(key);
    if (it != json.end()) {
        ReadValue(*it, key, out);
    }
}

OrderedJson Float(float value);
OrderedJson Vector(Engine::Vector2 value);
OrderedJson String(const std::optional<std::string>& value);

// Compact text; invalid UTF-8 in strings is written as the replacement character.
std::string Dump(const OrderedJson& json);

// Parses UTF-8 text; throws nlohmann::json::parse_error for text that is not JSON.
Json Parse(std::string_view text);

}  // namespace Network::RecordJson
