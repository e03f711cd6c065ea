#include "game/match/Services/ReplyJson.h"

#include <limits>
#include <stdexcept>

namespace Services::ReplyJson {

namespace {

const nlohmann::json* Present(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void WrongType(const char* key, std::string_view expected) {
    throw std::invalid_argument("\"" + std::string(key) + "\" is not " + std::string(expected));
}

}  // namespace

std::optional<nlohmann::json> ParseObject(std::string_view text, std::string_view typeName) {
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
    if (json.is_null()) {
        return std::nullopt;
    }
    if (!json.is_object()) {
        throw std::invalid_argument(std::string(typeName) + " is not a JSON object");
    }
    return json;
}

void ReadBool(const nlohmann::json& json, const char* key, bool& out) {
    if (const auto* value = Present(json, key)) {
        if (!value->is_boolean()) {
            WrongType(key, "a boolean");
        }
        out = value->get<bool>();
    }
}

void ReadInt32(const nlohmann::json& json, const char* key, std::int32_t& out) {
    if (const auto* value = Present(json, key)) {
        constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
        constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
        if (value->is_number_unsigned() && value->get<std::uint64_t>() <= static_cast<std::uint64_t>(MAX)) {
            out = static_cast<std::int32_t>(value->get<std::uint64_t>());
        } else if (value->is_number_integer() && !value->is_number_unsigned() &&
                   value->get<std::int64_t>() >= MIN && value->get<std::int64_t>() <= MAX) {
            out = static_cast<std::int32_t>(value->get<std::int64_t>());
        } else {
            WrongType(key, "a 32-bit integer");
        }
    }
}

void ReadString(const nlohmann::json& json, const char* key, std::optional<std::string>& out) {
    const auto it = json.find(key);
    if (it == json.end()) {
        return;
    }
    if (it->is_null()) {
        out.reset();
        return;
    }
    if (!it->is_string()) {
        WrongType(key, "a string");
    }
    out = it->get<std::string>();
}

}  // namespace Services::ReplyJson
