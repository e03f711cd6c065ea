/*
 * Fills a match-started record from a parsed JSON object, after RequireObject has turned away
 * bodies of another kind.
 */
#include "game/match/Protocol/MatchEvents/MatchStartedData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, MatchStartedData& data) {
    RecordJson::RequireObject(json, "MatchStartedData");
    RecordJson::Read(json, "match_id", data.match_id);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
