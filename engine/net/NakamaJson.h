#pragma once
// Readers for the game server's JSON, shared by the Nakama sources of this library (not for callers:
// JSON stays inside engine/net). The server leaves out every field that holds its default, so each
// reader gives the default for a missing or mistyped field.
#include "engine/net/NakamaMatch.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Engine::Net::NakamaJson {

std::string Text(const nlohmann::json& object, const char* key);
bool Flag(const nlohmann::json& object, const char* key);
int Integer(const nlohmann::json& object, const char* key);
// An int64 field, written as a string by the server ("7") and accepted as a number too. Empty when
// present but not an integer.
std::optional<std::int64_t> Int64(const nlohmann::json& object, const char* key);
// The member of that name when it is an object or array, else null.
const nlohmann::json* Member(const nlohmann::json& object, const char* key);

// Compact JSON text. Throws std::invalid_argument when a string is not UTF-8.
std::string Dump(const nlohmann::json& value);

NakamaUserPresence Presence(const nlohmann::json& object);
std::vector<NakamaUserPresence> Presences(const nlohmann::json& object, const char* key);
nlohmann::json PresenceJson(const NakamaUserPresence& presence);

}  // namespace Engine::Net::NakamaJson
