/*
 * Converts a client input record to and from JSON text; both directions share the same six keys,
 * so renaming one in to_json means renaming it in from_json.
 */
#include "game/match/Protocol/Data/ClientInputData.h"

#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/RecordJson.h"

namespace Network::Data {

std::string ClientInputData::ToJson() const {
    RecordJson::OrderedJson json;
    to_json(json, *this);
    return RecordJson::Dump(json);
}

ClientInputData ClientInputData::FromJson(std::string_view json) {
    // No value from ReadJsonBody becomes a default-constructed record, which the caller cannot
    // tell from a body holding the defaults.
    return ReadJsonBody<ClientInputData>(json).value_or(ClientInputData{});
}

void to_json(nlohmann::ordered_json& json, const ClientInputData& data) {
    // Discards whatever json held; ordered_json keeps insertion order, so the assignments below
    // fix the key order.
    json = nlohmann::ordered_json::object();
    json["sequence_number"] = data.sequence_number;
    json["input"] = RecordJson::Vector(data.input);
    json["is_running"] = data.is_running;
    json["is_attacking"] = data.is_attacking;
    json["is_using"] = data.is_using;
    json["is_working"] = data.is_working;
}

void from_json(const nlohmann::json& json, ClientInputData& data) {
    // Runs before the first field is read, while data is still untouched.
    RecordJson::RequireObject(json, "ClientInputData");
    RecordJson::Read(json, "sequence_number", data.sequence_number);
    RecordJson::Read(json, "input", data.input);
    RecordJson::Read(json, "is_running", data.is_running);
    RecordJson::Read(json, "is_attacking", data.is_attacking);
    RecordJson::Read(json, "is_using", data.is_using);
    RecordJson::Read(json, "is_working", data.is_working);
}

}  // namespace Network::Data
