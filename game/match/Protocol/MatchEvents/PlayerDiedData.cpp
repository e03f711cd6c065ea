/*
 * Fills a death record from a parsed JSON object; a body without "killer_id" is accepted and
 * leaves that id unset.
 */
#include "game/match/Protocol/MatchEvents/PlayerDiedData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, PlayerDiedData& data) {
    RecordJson::RequireObject(json, "PlayerDiedData");
    RecordJson::Read(json, "user_id", data.user_id);
    RecordJson::Read(json, "killer_id", data.killer_id);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
