#pragma once
#include "game/core/Serialization/JsonFieldReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

// Reading and writing of the metaserver's records (and the theme) by their JSON keys.
//
// Reading: the one JSON field reader, with keys matched without regard to letter case (an exact match
// wins when an object holds both spellings), a null read as an absent key, and ModelJsonError for a
// value of the wrong kind, so a malformed reply fails as a whole.
//
// Writing: members in declaration order, null members as JSON null.
namespace Models::ModelJson {

class ModelJsonError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Policy {
    static constexpr Serialization::KeyMatch KEYS = Serialization::KeyMatch::IgnoreCase;
    static constexpr Serialization::NullValue NULLS = Serialization::NullValue::Absent;
    using Error = ModelJsonError;
};

using Reader = Serialization::JsonFieldReader<Policy>;
using Json = Reader::Json;
using OrderedJson = Reader::OrderedJson;

// Free functions, so that a record's from_json may say `using ModelJson::Read;`.
template <typename T>
void Read(const Json& object, std::string_view key, T& out) {
    Reader::Read(object, key, out);
}
inline const Json* Find(const Json& object, std::string_view key) {
    return Reader::Find(object, key);
}
inline void RequireObject(const Json& json, std::string_view typeName) {
    Reader::RequireObject(json, typeName);
}
[[noreturn]] inline void ThrowWrongType(const Json& value, std::string_view key, std::string_view expected) {
    Reader::ThrowWrongType(value, key, expected);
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
