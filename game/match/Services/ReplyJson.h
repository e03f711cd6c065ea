#pragma once
#include "game/core/Serialization/JsonFieldReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace Services {

// The RPC reply records of this folder: keys match exactly, a null empties an optional member, and a
// value of the wrong kind throws std::invalid_argument naming the key.
struct ReplyJsonPolicy {
    static constexpr Serialization::KeyMatch KEYS = Serialization::KeyMatch::Exact;
    static constexpr Serialization::NullValue NULLS = Serialization::NullValue::Clears;
    using Error = std::invalid_argument;
};

// Field reading shared by the RPC reply records of this folder; not part of the library's interface.
struct ReplyJson : Serialization::JsonFieldReader<ReplyJsonPolicy> {
    // The parsed reply: null for the text null; throws nlohmann::json::parse_error for text that is
    // not JSON and std::invalid_argument for a value that is neither null nor an object.
    static std::optional<Json> ParseObject(std::string_view text, std::string_view typeName);
};

}  // namespace Services
