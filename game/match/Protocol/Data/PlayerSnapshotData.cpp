/*
 * Maps one player of a world snapshot to and from a JSON object. Both directions use the same nine
 * keys, so a renamed key has to change in both functions.
 */
#include "game/match/Protocol/Data/PlayerSnapshotData.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::Data {

void to_json(nlohmann::ordered_json& json, const PlayerSnapshotData& data) {
    json = nlohmann::ordered_json::object();
    json["user_id"] = RecordJson::String(data.user_id);
    json["username"] = RecordJson::String(data.username);
    json["position"] = RecordJson::Vector(data.position);
    // Assigned directly, a float would be widened to double, and 0.1f would print as
    // 0.10000000149011612.
    json["health"] = RecordJson::Float(data.health);
    json["weapon_type"] = data.weapon_type;
    json["is_running"] = data.is_running;
    json["is_attacking"] = data.is_attacking;
    json["is_using"] = data.is_using;
    json["is_working"] = data.is_working;
}

// A body that is not an object is refused before any field is touched; a later bad value leaves
// data partly filled.
void from_json(const nlohmann::json& json, PlayerSnapshotData& data) {
    RecordJson::RequireObject(json, "PlayerSnapshotData");
    RecordJson::ReadId(json, "user_id", data.user_id);
    RecordJson::Read(json, "username", data.username);
    RecordJson::Read(json, "position", data.position);
    RecordJson::Read(json, "health", data.health);
    RecordJson::Read(json, "weapon_type", data.weapon_type);
    RecordJson::Read(json, "is_running", data.is_running);
    RecordJson::Read(json, "is_attacking", data.is_attacking);
    RecordJson::Read(json, "is_using", data.is_using);
    RecordJson::Read(json, "is_working", data.is_working);
}

}  // namespace Network::Data
