#pragma once
#include "engine/core/Math.h"
#include "game/core/Serialization/JsonFieldReader.h"
#include "game/match/Protocol/Data/UserId.h"
#include "game/match/Protocol/JsonBody.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Network {

// The match records: keys match exactly, a null empties an optional member (and leaves a number,
// flag or vector as it is), and a value of the wrong kind throws JsonRecordError.
struct RecordJsonPolicy {
    static constexpr Serialization::KeyMatch KEYS = Serialization::KeyMatch::Exact;
    static constexpr Serialization::NullValue NULLS = Serialization::NullValue::Clears;
    using Error = JsonRecordError;
};

// Reading and writing of the match records' JSON form, shared by the records' sources; not part of
// the library's interface. Writing: objects keep the field order; 32-bit floats are written in the
// shortest text that reads back as the same float.
struct RecordJson : Serialization::JsonFieldReader<RecordJsonPolicy> {
    static OrderedJson Float(float value);
    static OrderedJson Vector(Engine::Vector2 value);
    static OrderedJson String(const std::optional<std::string>& value);
    static OrderedJson String(const std::optional<Data::UserId>& value);

    // Reads object[key] into id as Read does a string: absent leaves it, null empties it.
    static void ReadId(const Json& object, std::string_view key, std::optional<Data::UserId>& id);

    // Compact text; invalid UTF-8 in strings is written as the replacement character.
    static std::string Dump(const OrderedJson& json);

    // Parses UTF-8 text; throws nlohmann::json::parse_error for text that is not JSON.
    static Json Parse(std::string_view text);
};

}  // namespace Network
