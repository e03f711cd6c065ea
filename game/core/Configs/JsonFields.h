#pragma once
#include "game/core/Serialization/JsonFieldReader.h"

#include <stdexcept>

namespace Configs {

// The configuration and progress documents: keys match exactly, a null reads as an absent key, a
// number beyond the float range is refused, and a value of the wrong kind throws std::runtime_error
// naming the key.
struct JsonFieldsPolicy {
    static constexpr Serialization::KeyMatch KEYS = Serialization::KeyMatch::Exact;
    static constexpr Serialization::NullValue NULLS = Serialization::NullValue::Absent;
    using Error = std::runtime_error;
    static constexpr Serialization::FloatRange FLOATS = Serialization::FloatRange::Refuse;
};

using JsonFields = Serialization::JsonFieldReader<JsonFieldsPolicy>;

}  // namespace Configs
