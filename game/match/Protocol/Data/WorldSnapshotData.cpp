/*
 * Converts a whole world snapshot to and from JSON. Incoming text passes through ReadJsonBody to
 * from_json, and outgoing data through to_json to a compact dump; the player entries have their
 * own conversion functions.
 */
#include "game/match/Protocol/Data/WorldSnapshotData.h"

#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/RecordJson.h"

namespace Network::Data {

std::string WorldSnapshotData::ToJson() const {
    RecordJson::OrderedJson json;
    to_json(json, *this);
    return RecordJson::Dump(json);
}

WorldSnapshotData WorldSnapshotData::FromJson(std::string_view json) {
    // Only the text null reaches the fallback record; malformed text or a value of the wrong type
    // throws out of here.
    return ReadJsonBody<WorldSnapshotData>(json).value_or(WorldSnapshotData{});
}

void to_json(nlohmann::ordered_json& json, const WorldSnapshotData& data) {
    json = nlohmann::ordered_json::object();
    json["match_id"] = RecordJson::String(data.match_id);
    json["game_state"] = RecordJson::String(data.game_state);
    // Keeps a null list distinct from an empty one, which is written as [].
    if (data.players) {
        json["players"] = *data.players;
    } else {
        json["players"] = nullptr;
    }
    json["player_count"] = data.player_count;
    json["tick"] = data.tick;
    json["timestamp"] = data.timestamp;
}

void from_json(const nlohmann::json& json, WorldSnapshotData& data) {
    RecordJson::RequireObject(json, "WorldSnapshotData");
    RecordJson::Read(json, "match_id", data.match_id);
    RecordJson::Read(json, "game_state", data.game_state);
    RecordJson::Read(json, "players", data.players);
    RecordJson::Read(json, "player_count", data.player_count);
    RecordJson::Read(json, "tick", data.tick);
    RecordJson::Read(json, "timestamp", data.timestamp);
}

}  // namespace Network::Data
