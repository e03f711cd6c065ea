/*
 * Fills an attack record from a parsed JSON object. ReadJsonBody passes in a fresh record, so an
 * attack without "damage" or "weapon_type" ends up with 0 there.
 */
#include "game/match/Protocol/MatchEvents/PlayerAttackedData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::MatchEvents {

void from_json(const nlohmann::json& json, PlayerAttackedData& data) {
    RecordJson::RequireObject(json, "PlayerAttackedData");
    RecordJson::Read(json, "user_id", data.user_id);
    RecordJson::Read(json, "target_position", data.target_position);
    RecordJson::Read(json, "weapon_type", data.weapon_type);
    RecordJson::Read(json, "damage", data.damage);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::MatchEvents
