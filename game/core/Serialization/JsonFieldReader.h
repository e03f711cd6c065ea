#pragma once
#include "engine/core/Math.h"
#include "engine/core/Text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Reading records' members from JSON by key, for every reader of the game's JSON documents. What
// differs between documents is a policy:
//
//   struct Policy {
//       static constexpr Serialization::KeyMatch KEYS = ...;    // how a key finds its member
//       static constexpr Serialization::NullValue NULLS = ...;  // what a JSON null means
//       using Error = ...;                                      // constructible from std::string
//       static constexpr Serialization::FloatRange FLOATS = ...; // optional; Saturate when absent
//   };
//
// Common to all: a key that is absent leaves the member as it is, and keys that match no member are
// never looked at. A value of the wrong kind throws Policy::Error naming the key, so a malformed
// document fails as a whole: integers must be integral (a float with no fraction counts) and fit the
// member's width; texts must be strings; records and vectors must be objects. Records are anything
// with an ADL from_json of its own.
namespace Serialization {

enum class KeyMatch {
    Exact,
    // The exact spelling first, then any ASCII letter case.
    IgnoreCase,
};

enum class NullValue {
    // A null is read as if the key were absent; a null array element reads as a default item.
    Absent,
    // A null empties an optional member and leaves a number, a flag or a vector as it is; for a
    // string, an array, an array element or a record it is a value of the wrong kind.
    Clears,
};

enum class FloatRange {
    // A number beyond the float range reads as an infinity of its sign.
    Saturate,
    // A number beyond the float range is a value of the wrong kind (a stored document would otherwise
    // write the infinity back as null and lose the value).
    Refuse,
};

namespace Detail {
template <typename Policy>
constexpr FloatRange FloatRangeOf() {
    if constexpr (requires { Policy::FLOATS; }) {
        return Policy::FLOATS;
    } else {
        return FloatRange::Saturate;
    }
}

// The value as T, or nullopt when it is not a number of T's kind or does not fit T.
std::optional<std::int32_t> ToInt32(const nlohmann::json& value);
std::optional<std::uint32_t> ToUInt32(const nlohmann::json& value);
std::optional<std::int64_t> ToInt64(const nlohmann::json& value);
std::optional<float> ToFloat(const nlohmann::json& value, FloatRange range);
std::string WrongTypeMessage(const nlohmann::json& value, std::string_view key, std::string_view expected);
std::string NotAnObjectMessage(const nlohmann::json& value, std::string_view typeName);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
}  // namespace Detail

template <typename Policy>
class JsonFieldReader {
public:
    using Json = nlohmann::json;
    using OrderedJson = nlohmann::ordered_json;

    // Throws unless json is an object; typeName goes into the message.
    static void RequireObject(const Json& json, std::string_view typeName) {
        if (!json.is_object()) {
            throw typename Policy::Error(Detail::NotAnObjectMessage(json, typeName));
        }
    }

    [[noreturn]] static void ThrowWrongType(const Json& value, std::string_view key,
                                            std::string_view expected) {
        throw typename Policy::Error(Detail::WrongTypeMessage(value, key, expected));
    }

    // The member of object under key, or null when it is absent or holds null (or object is not an
    // object).
    static const Json* Find(const Json& object, std::string_view key) {
        const Json* found = Lookup(object, key);
        return found != nullptr && !found->is_null() ? found : nullptr;
    }

    // Reads object[key] into out when the key is present, with nulls as the policy says.
    template <typename T>
    static void Read(const Json& object, std::string_view key, T& out) {
        const Json* value = Lookup(object, key);
        if (value == nullptr || (value->is_null() && Policy::NULLS == NullValue::Absent)) {
            return;
        }
        ReadValue(*value, key, out);
    }

    // Reads one value (a member's or an array element's) into out; key names it in errors.
    template <typename T>
    static void ReadValue(const Json& value, std::string_view key, T& out) {
        if constexpr (Detail::IsOptional<T>::value) {
            if (value.is_null()) {
                if constexpr (Policy::NULLS == NullValue::Clears) {
                    out.reset();
                }
                return;
            }
            typename T::value_type item{};
            ReadValue(value, key, item);
            out = std::move(item);
        } else if constexpr (Detail::IsVector<T>::value) {
            if (!value.is_array()) {
                ThrowWrongType(value, key, "array");
            }
            T items;
            items.reserve(value.size());
            for (const Json& element : value) {
                typename T::value_type item{};
                if (!element.is_null()) {
                    ReadValue(element, key, item);
                } else if constexpr (Policy::NULLS == NullValue::Clears) {
                    ThrowWrongType(element, key, "array element");
                }
                items.push_back(std::move(item));
            }
            out = std::move(items);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!value.is_string()) {
                ThrowWrongType(value, key, "string");
            }
            out = value.get<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (value.is_null()) {
                return;
            }
            if (!value.is_boolean()) {
                ThrowWrongType(value, key, "boolean");
            }
            out = value.get<bool>();
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            ReadNumber(value, key, out, Detail::ToInt32, "32-bit integer");
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            ReadNumber(value, key, out, Detail::ToUInt32, "32-bit unsigned integer");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            ReadNumber(value, key, out, Detail::ToInt64, "64-bit integer");
        } else if constexpr (std::is_same_v<T, float>) {
            ReadNumber(
                value, key, out,
                [](const Json& number) { return Detail::ToFloat(number, Detail::FloatRangeOf<Policy>()); },
                Detail::FloatRangeOf<Policy>() == FloatRange::Refuse ? "32-bit float" : "number");
        } else if constexpr (std::is_same_v<T, Engine::Vector2>) {
            if (value.is_null()) {
                return;
            }
            if (!value.is_object()) {
                ThrowWrongType(value, key, "object {x, y}");
            }
            Read(value, "x", out.x);
            Read(value, "y", out.y);
        } else {
            if (!value.is_object()) {
                ThrowWrongType(value, key, "object");
            }
            from_json(value, out);
        }
    }

private:
    // The member under key, null included; nullptr when absent.
    static const Json* Lookup(const Json& object, std::string_view key) {
        if (!object.is_object()) {
            return nullptr;
        }
        if (const auto exact = object.find(key); exact != object.end()) {
            return &*exact;
        }
        if constexpr (Policy::KEYS == KeyMatch::IgnoreCase) {
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (Engine::Text::EqualsIgnoreCase(it.key(), key)) {
                    return &it.value();
                }
            }
        }
        return nullptr;
    }

    template <typename T, typename Convert>
    static void ReadNumber(const Json& value, std::string_view key, T& out, Convert convert,
                           std::string_view expected) {
        if (value.is_null()) {
            return;
        }
        const std::optional<T> number = convert(value);
        if (!number) {
            ThrowWrongType(value, key, expected);
        }
        out = *number;
    }
};

}  // namespace Serialization
