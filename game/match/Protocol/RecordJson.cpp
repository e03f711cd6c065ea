#include "game/match/Protocol/RecordJson.h"

#include "game/match/Protocol/JsonBody.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Network::RecordJson {

namespace {

// The JSON number as a whole number of type T, or a wrong-type error. A float is accepted when it
// is integral and in range (some servers write every number as a double).
template <typename T>
T ReadInteger(const Json& value, std::string_view key, std::string_view expected) {
    constexpr auto MIN = std::numeric_limits<T>::min();
    constexpr auto MAX = std::numeric_limits<T>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(MAX)) {
            ThrowWrongType(value, key, expected);
        }
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < static_cast<std::int64_t>(MIN) ||
            (number > 0 && static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(MAX))) {
            ThrowWrongType(value, key, expected);
        }
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 and 2^64 are exact doubles; comparing against them keeps the cast defined.
        constexpr double UPPER = static_cast<double>(MAX) + 1.0;
        if (!std::isfinite(number) || std::trunc(number) != number || number < static_cast<double>(MIN) ||
            number >= UPPER) {
            ThrowWrongType(value, key, expected);
        }
        return static_cast<T>(number);
    }
    ThrowWrongType(value, key, expected);
}

}  // namespace

void RequireObject(const Json& json, std::string_view typeName) {
    if (!json.is_object()) {
        throw JsonRecordError(std::string(typeName) + ": expected an object, got " + json.type_name());
    }
}

void ThrowWrongType(const Json& value, std::string_view key, std::string_view expected) {
    throw JsonRecordError("\"" + std::string(key) + "\": expected " + std::string(expected) + ", got " +
                          value.type_name());
}

void ReadValue(const Json& value, std::string_view key, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    if (!value.is_string()) {
        ThrowWrongType(value, key, "string");
    }
    out = value.get<std::string>();
}

void ReadValue(const Json& value, std::string_view key, std::string& out) {
    if (!value.is_string()) {
        ThrowWrongType(value, key, "string");
    }
    out = value.get<std::string>();
}

void ReadValue(const Json& value, std::string_view key, std::uint32_t& out) {
    if (!value.is_null()) {
        out = ReadInteger<std::uint32_t>(value, key, "32-bit unsigned integer");
    }
}

void ReadValue(const Json& value, std::string_view key, std::int32_t& out) {
    if (!value.is_null()) {
        out = ReadInteger<std::int32_t>(value, key, "32-bit integer");
    }
}

void ReadValue(const Json& value, std::string_view key, std::int64_t& out) {
    if (!value.is_null()) {
        out = ReadInteger<std::int64_t>(value, key, "64-bit integer");
    }
}

void ReadValue(const Json& value, std::string_view key, float& out) {
    if (value.is_null()) {
        return;
    }
    if (!value.is_number()) {
        ThrowWrongType(value, key, "number");
    }
    const double number = value.get<double>();
    // Beyond the float range the cast is undefined; IEEE rounding gives an infinity from the
    // midpoint between the largest float and 2^128 on.
    constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;
    if (std::abs(number) >= FLOAT_OVERFLOW) {
        out = number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return;
    }
    out = static_cast<float>(number);
}

void ReadValue(const Json& value, std::string_view key, bool& out) {
    if (value.is_null()) {
        return;
    }
    if (!value.is_boolean()) {
        ThrowWrongType(value, key, "boolean");
    }
    out = value.get<bool>();
}

void ReadValue(const Json& value, std::string_view key, Engine::Vector2& out) {
    if (value.is_null()) {
        return;
    }
    if (!value.is_object()) {
        ThrowWrongType(value, key, "object {x, y}");
    }
    Read(value, "x", out.x);
    Read(value, "y", out.y);
}

OrderedJson Float(float value) {
    if (!std::isfinite(value)) {
        return value;  // written as null, as the JSON writer does for every non-finite number
    }
    // The shortest decimal text of the float, held as the double nearest to that text: the double's
    // own shortest form is then the same digits (0.1f is written 0.1, not 0.10000000149011612).
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double nearest = value;
    std::from_chars(text, written.ptr, nearest);
    return nearest;
}

OrderedJson Vector(Engine::Vector2 value) {
    OrderedJson json = OrderedJson::object();
    json["x"] = Float(value.x);
    json["y"] = Float(value.y);
    return json;
}

OrderedJson String(const std::optional<std::string>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

std::string Dump(const OrderedJson& json) {
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

Json Parse(std::string_view text) {
    return Json::parse(text.begin(), text.end());
}

}  // namespace Network::RecordJson
