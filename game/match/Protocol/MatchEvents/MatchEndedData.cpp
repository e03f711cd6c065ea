/*
 * Fills a match-ended record from a parsed JSON object; missing keys leave the fields as they
 * were, and misfitting values throw.
 */
#include "game/match/Protocol/MatchEvents/MatchEndedData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, MatchEndedData& data) {
    RecordJson::RequireObject(json, "MatchEndedData");
    RecordJson::Read(json, "match_id", data.match_id);
    RecordJson::Read(json, "winner_id", data.winner_id);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
