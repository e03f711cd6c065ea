#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Field readers shared by the RPC reply records of this folder; not part of the library's interface.
namespace Services::ReplyJson {

// The parsed reply: null for the text null; throws nlohmann::json::parse_error for text that is not
// JSON and std::invalid_argument for a value that is neither null nor an object.
std::optional<nlohmann::json> ParseObject(std::string_view text, std::string_view typeName);

// Each reads json[key] when it is present and not null; a value of the wrong kind throws
// std::invalid_argument naming the key.
void ReadBool(const nlohmann::json& json, const char* key, bool& out);
void ReadInt32(const nlohmann::json& json, const char* key, std::int32_t& out);
void ReadString(const nlohmann::json& json, const char* key, std::optional<std::string>& out);

}  // namespace Services::ReplyJson
