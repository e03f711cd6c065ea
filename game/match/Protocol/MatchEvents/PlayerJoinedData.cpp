/*
 * Fills a joined-player record from a parsed JSON object, reading the fields one by one, so a
 * throw midway leaves the earlier ones set.
 */
#include "game/match/Protocol/MatchEvents/PlayerJoinedData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, PlayerJoinedData& data) {
    RecordJson::RequireObject(json, "PlayerJoinedData");
    RecordJson::Read(json, "user_id", data.user_id);
    RecordJson::Read(json, "username", data.username);
    RecordJson::Read(json, "position", data.position);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
