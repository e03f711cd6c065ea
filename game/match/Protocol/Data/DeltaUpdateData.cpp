/*
 * Converts a delta update to and from JSON: FromJson has ReadJsonBody parse the text and call
 * from_json here, while ToJson lets to_json fill an ordered object and then dumps it.
 */
#include "game/match/Protocol/Data/DeltaUpdateData.h"

#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/RecordJson.h"

namespace Network::Data {

std::string DeltaUpdateData::ToJson() const {
    RecordJson::OrderedJson json;
    to_json(json, *this);
    return RecordJson::Dump(json);
}

DeltaUpdateData DeltaUpdateData::FromJson(std::string_view json) {
    return ReadJsonBody<DeltaUpdateData>(json).value_or(DeltaUpdateData{});
}

void to_json(nlohmann::ordered_json& json, const DeltaUpdateData& data) {
    json = nlohmann::ordered_json::object();
    json["timestamp"] = data.timestamp;
    // A missing list is written as null and an empty one as [], so an error line shows which it
    // was.
    if (data.players) {
        json["players"] = *data.players;
    } else {
        json["players"] = nullptr;
    }
}

void from_json(const nlohmann::json& json, DeltaUpdateData& data) {
    RecordJson::RequireObject(json, "DeltaUpdateData");
    RecordJson::Read(json, "timestamp", data.timestamp);
    RecordJson::Read(json, "players", data.players);
}

}  // namespace Network::Data
