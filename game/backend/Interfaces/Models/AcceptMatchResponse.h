#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Models {

// The reply of POST "/matchmaking/accept" (inside "data"): the game-server match to join. An empty
// `nakama_match_id` ends the attempt; `session_token` and `session_id` go with the join as metadata.
struct AcceptMatchResponse {
    std::string session_id;
    std::string server_host;
    std::int32_t nakama_api_port = 0;
    std::int32_t nakama_socket_port = 0;
    std::string nakama_match_id;
    std::string session_token;
};

inline void from_json(const nlohmann::json& json, AcceptMatchResponse& record) {
    using ModelJson::Read;
    Read(json, "session_id", record.session_id);
    Read(json, "server_host", record.server_host);
    Read(json, "nakama_api_port", record.nakama_api_port);
    Read(json, "nakama_socket_port", record.nakama_socket_port);
    Read(json, "nakama_match_id", record.nakama_match_id);
    Read(json, "session_token", record.session_token);
}

// The reply of POST "/matchmaking/accept": the record under "data".
struct AcceptMatchWrapper {
    std::optional<AcceptMatchResponse> data;
};

inline void from_json(const nlohmann::json& json, AcceptMatchWrapper& record) {
    ModelJson::Read(json, "data", record.data);
}

}  // namespace Models
