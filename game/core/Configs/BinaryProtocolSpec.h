#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Configs {

// One field of a binary message layout as the server describes it. The codec reads name and size;
// type and offset are carried for completeness.
struct ProtocolField {
    std::string name;
    std::int32_t size = 0;
    std::string type;
    std::int32_t offset = 0;
};

// The layout of one binary message. The optional sizes are absent when the document leaves them
// out, which is not the same as 0; an absent field list is distinct from an empty one.
struct MessageSpec {
    std::int32_t opCode = 0;
    std::optional<std::int32_t> size;
    std::optional<std::int32_t> headerSize;
    std::optional<std::int32_t> playerSize;
    std::optional<std::vector<ProtocolField>> fields;
    std::optional<std::vector<ProtocolField>> playerFields;
};

// The "binaryProtocol" section of the application configuration: the layouts of the three binary
// match messages. A message the server does not describe stays absent.
struct BinaryProtocolSpec {
    std::optional<std::string> version;
    std::optional<MessageSpec> clientInput;
    std::optional<MessageSpec> deltaUpdate;
    std::optional<MessageSpec> worldSnapshot;
};

// Reading from the document's JSON: keys as named, unknown keys ignored, absent or null keys leave
// the default. A value of the wrong type, or a section that is not an object, throws std::exception.
void from_json(const nlohmann::json& json, ProtocolField& field);
void from_json(const nlohmann::json& json, MessageSpec& spec);
void from_json(const nlohmann::json& json, BinaryProtocolSpec& spec);

}  // namespace Configs
