/*
 * Maps one player's state in a delta update to and from a JSON object. Writing the update's
 * players list calls to_json once per element, found by the JSON library through
 * argument-dependent lookup, so it must stay in the record's namespace.
 */
#include "game/match/Protocol/Data/PlayerPositionUpdate.h"

#include "game/match/Protocol/RecordJson.h"

namespace Network::Data {

void to_json(nlohmann::ordered_json& json, const PlayerPositionUpdate& data) {
    json = nlohmann::ordered_json::object();
    json["user_id"] = RecordJson::String(data.user_id);
    json["sequence_number"] = data.sequence_number;
    json["position"] = RecordJson::Vector(data.position);
    json["velocity"] = RecordJson::Vector(data.velocity);
    json["is_running"] = data.is_running;
    json["is_attacking"] = data.is_attacking;
    json["is_using"] = data.is_using;
    json["is_working"] = data.is_working;
    json["server_time"] = data.server_time;
}

// Fields are filled in place, so when one value throws, those read before it have already changed
// in data.
void from_json(const nlohmann::json& json, PlayerPositionUpdate& data) {
    RecordJson::RequireObject(json, "PlayerPositionUpdate");
    // The id is a UserId rather than a std::string, hence its own reader.
    RecordJson::ReadId(json, "user_id", data.user_id);
    RecordJson::Read(json, "sequence_number", data.sequence_number);
    RecordJson::Read(json, "position", data.position);
    RecordJson::Read(json, "velocity", data.velocity);
    RecordJson::Read(json, "is_running", data.is_running);
    RecordJson::Read(json, "is_attacking", data.is_attacking);
    RecordJson::Read(json, "is_using", data.is_using);
    RecordJson::Read(json, "is_working", data.is_working);
    RecordJson::Read(json, "server_time", data.server_time);
}

}  // namespace Network::Data
