#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <optional>
#include <string>

namespace Models {

// The reply of GET "/matchmaking/status" (inside "data"). `status` is "queued" (keep polling),
// "ready" (accept the match) or "not_queued" (the ticket is gone).
struct MatchmakingStatus {
    std::string status;
    std::string ticket_id;
    std::string location;
    std::string queued_at;
    std::string session_id;
    std::string server_host;
    std::string session_token;
    std::string expires_at;
};

// The reply of POST "/matchmaking/queue" (inside "data").
struct QueueResponse {
    std::string status;
    std::string ticket_id;
    std::string location;
};

inline void from_json(const nlohmann::json& json, MatchmakingStatus& record) {
    using ModelJson::Read;
    Read(json, "status", record.status);
    Read(json, "ticket_id", record.ticket_id);
    Read(json, "location", record.location);
    Read(json, "queued_at", record.queued_at);
    Read(json, "session_id", record.session_id);
    Read(json, "server_host", record.server_host);
    Read(json, "session_token", record.session_token);
    Read(json, "expires_at", record.expires_at);
}

// The reply of GET "/matchmaking/status": the record under "data".
struct MatchmakingStatusWrapper {
    std::optional<MatchmakingStatus> data;
};

inline void from_json(const nlohmann::json& json, MatchmakingStatusWrapper& record) {
    ModelJson::Read(json, "data", record.data);
}

inline void from_json(const nlohmann::json& json, QueueResponse& record) {
    using ModelJson::Read;
    Read(json, "status", record.status);
    Read(json, "ticket_id", record.ticket_id);
    Read(json, "location", record.location);
}

}  // namespace Models
