/*
 * Reads the message layouts from JSON in three nested levels: the specification reads its
 * messages, and each message reads its lists of fields. The key strings are the contract with the
 * server's document, so renaming a struct member must not change them.
 */
#include "game/core/Configs/BinaryProtocolSpec.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

void from_json(const nlohmann::json& json, ProtocolField& field) {
    JsonFields::RequireObject(json, "ProtocolField");
    JsonFields::Read(json, "name", field.name);
    JsonFields::Read(json, "size", field.size);
    JsonFields::Read(json, "type", field.type);
    JsonFields::Read(json, "offset", field.offset);
}

void from_json(const nlohmann::json& json, MessageSpec& spec) {
    JsonFields::RequireObject(json, "MessageSpec");
    JsonFields::Read(json, "opCode", spec.opCode);
    JsonFields::Read(json, "size", spec.size);
    JsonFields::Read(json, "headerSize", spec.headerSize);
    JsonFields::Read(json, "playerSize", spec.playerSize);
    // An optional list: a missing key leaves it without a value, while [] gives a list of length
    // 0.
    JsonFields::Read(json, "fields", spec.fields);
    JsonFields::Read(json, "playerFields", spec.playerFields);
}

void from_json(const nlohmann::json& json, BinaryProtocolSpec& spec) {
    JsonFields::RequireObject(json, "BinaryProtocolSpec");
    JsonFields::Read(json, "version", spec.version);
    JsonFields::Read(json, "clientInput", spec.clientInput);
    JsonFields::Read(json, "deltaUpdate", spec.deltaUpdate);
    JsonFields::Read(json, "worldSnapshot", spec.worldSnapshot);
}

}  // namespace Configs
