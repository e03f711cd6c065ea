/*
 * Reads user_id and timestamp into the given record, which keeps its timestamp when that key is
 * absent or null.
 */
#include "game/match/Protocol/MatchEvents/PlayerLeftData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, PlayerLeftData& data) {
    RecordJson::RequireObject(json, "PlayerLeftData");
    RecordJson::Read(json, "user_id", data.user_id);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
