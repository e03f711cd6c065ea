#include "game/match/Protocol/Binary/BinaryProtocol.h"

#include "engine/core/Console.h"

#include <bit>
#include <string_view>
#include <utility>

namespace Network::Binary {

namespace {

constexpr std::string_view NOT_INITIALIZED =
    "[BinaryProtocol] Протокол не инициализирован! Вызовите Initialize()";
constexpr std::string_view NO_BUFFER_SIZE =
    "[BinaryProtocol] Не удалось определить размер буфера для CLIENT_INPUT";

// A snapshot player that the layout does not give a health has full health.
constexpr float DEFAULT_SNAPSHOT_HEALTH = 100.0f;
// WeaponTypes::Rifle: the binary snapshot carries no weapon.
constexpr std::int32_t SNAPSHOT_WEAPON_TYPE = 1;

using Configs::MessageSpec;
using Configs::ProtocolField;
using FieldList = std::vector<ProtocolField>;

// The value kinds of the fields the codec knows, with their widths.
enum class Kind { UInt32, Int64, Float32, Flag, String };

std::size_t KindWidth(Kind kind) {
    switch (kind) {
        case Kind::UInt32:
        case Kind::Float32:
            return 4;
        case Kind::Int64:
            return 8;
        case Kind::Flag:
            return 1;
        case Kind::String:
            break;
    }
    return 0;
}

bool IsFlag(std::string_view name) {
    return name == "is_running" || name == "is_attacking" || name == "is_using" || name == "is_working";
}

// The known names of each message part; a name known in one part is unknown in the others.
std::optional<Kind> ClientInputKind(std::string_view name) {
    if (name == "sequence_number") {
        return Kind::UInt32;
    }
    if (name == "input_x" || name == "input_y") {
        return Kind::Float32;
    }
    if (IsFlag(name)) {
        return Kind::Flag;
    }
    return std::nullopt;
}

std::optional<Kind> DeltaPlayerKind(std::string_view name) {
    if (name == "user_id") {
        return Kind::String;
    }
    if (name == "sequence_number") {
        return Kind::UInt32;
    }
    if (name == "position_x" || name == "position_y" || name == "velocity_x" || name == "velocity_y") {
        return Kind::Float32;
    }
    if (IsFlag(name)) {
        return Kind::Flag;
    }
    return std::nullopt;
}

std::optional<Kind> SnapshotPlayerKind(std::string_view name) {
    if (name == "user_id") {
        return Kind::String;
    }
    if (name == "position_x" || name == "position_y" || name == "health" || name == "velocity_x" ||
        name == "velocity_y") {
        return Kind::Float32;
    }
    if (IsFlag(name)) {
        return Kind::Flag;
    }
    return std::nullopt;
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The bytes a field occupies in the walk: its kind's width when known (a string its declared
// size), otherwise its declared size. Throws for a negative width.
std::size_t FieldWidth(const ProtocolField& field, std::optional<Kind> kind) {
    if (kind && *kind != Kind::String) {
        return KindWidth(*kind);
    }
    if (field.size < 0) {
        throw BinaryProtocolError("field " + Quoted(field.name) + " has a negative size " +
                                  std::to_string(field.size));
    }
    return static_cast<std::size_t>(field.size);
}

// Throws unless width bytes are there at offset. what and name make the message ("field" and
// "timestamp"); it is built only on failure.
void Require(std::size_t available, std::size_t offset, std::size_t width, std::string_view what,
             std::string_view name = {}) {
    if (offset > available || width > available - offset) {
        std::string subject(what);
        if (!name.empty()) {
            subject += " " + Quoted(name);
        }
        throw BinaryProtocolError(subject + " needs " + std::to_string(width) + " bytes at offset " +
                                  std::to_string(offset) + ", the body has " + std::to_string(available));
    }
}

void Skip(std::span<const std::uint8_t> data, std::size_t& offset, const ProtocolField& field) {
    const std::size_t width = FieldWidth(field, std::nullopt);
    Require(data.size(), offset, width, "field", field.name);
    offset += width;
}

bool ReadFlag(std::span<const std::uint8_t> data, std::size_t& offset, const ProtocolField& field) {
    Require(data.size(), offset, 1, "field", field.name);
    return data[offset++] != 0;
}

const MessageSpec& RequireSection(const std::optional<MessageSpec>& section, std::string_view name) {
    if (!section) {
        throw BinaryProtocolError("the protocol has no " + std::string(name) + " section");
    }
    return *section;
}

const FieldList& RequireFields(const std::optional<FieldList>& fields, std::string_view section,
                               std::string_view list) {
    if (!fields) {
        throw BinaryProtocolError(std::string(section) + " has no " + std::string(list));
    }
    return *fields;
}

// The header's player count, checked against the bytes left for the player records, whose width
// is fixed by the layout. A zero-width record cannot carry a player, so a count with one fails.
template <typename KindOf>
void RequirePlayersFit(std::size_t available, std::size_t offset, std::uint32_t count,
                       const FieldList& playerFields, KindOf kindOf) {
    if (count == 0) {
        return;
    }
    std::size_t recordWidth = 0;
    for (const ProtocolField& field : playerFields) {
        const std::size_t width = FieldWidth(field, kindOf(field.name));
        if (width > available) {
            throw BinaryProtocolError("player field " + Quoted(field.name) + " is longer than the body");
        }
        recordWidth += width;  // each term is at most the body's length, so this cannot wrap
        if (recordWidth > available) {
            break;
        }
    }
    const std::size_t remaining = offset <= available ? available - offset : 0;
    if (recordWidth == 0 || count > remaining / recordWidth) {
        throw BinaryProtocolError("player count " + std::to_string(count) + " does not fit the " +
                                  std::to_string(remaining) + " bytes after the header (" +
                                  std::to_string(recordWidth) + " bytes per player)");
    }
}

// UTF-8 decoding: valid sequences are kept, each maximal invalid subpart becomes U+FFFD.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t secondMin = 0x80;
        std::uint8_t secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                secondMin = 0xA0;
            } else if (lead == 0xED) {
                secondMax = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                secondMin = 0x90;
            } else if (lead == 0xF4) {
                secondMax = 0x8F;
            }
        } else {
            text.append(REPLACEMENT);
            ++i;
            continue;
        }
        std::size_t valid = 1;
        while (valid < length && i + valid < bytes.size()) {
            const std::uint8_t next = bytes[i + valid];
            const std::uint8_t low = valid == 1 ? secondMin : 0x80;
            const std::uint8_t high = valid == 1 ? secondMax : 0xBF;
            if (next < low || next > high) {
                break;
            }
            ++valid;
        }
        if (valid == length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        } else {
            text.append(REPLACEMENT);
        }
        i += valid;
    }
    return text;
}

}  // namespace

std::shared_ptr<const Configs::BinaryProtocolSpec> BinaryProtocol::protocolSpec;

void BinaryProtocol::Initialize(Configs::BinaryProtocolSpec spec) {
    auto stored = std::make_shared<const Configs::BinaryProtocolSpec>(std::move(spec));
    const std::string version = stored->version.value_or(std::string());
    protocolSpec = std::move(stored);
    Engine::Console::Log("[BinaryProtocol] Инициализирован протокол версии " + version);
}

std::shared_ptr<const Configs::BinaryProtocolSpec> BinaryProtocol::ProtocolSpec() {
    return protocolSpec;
}

void BinaryProtocol::Reset() {
    protocolSpec.reset();
}

std::optional<std::vector<std::uint8_t>> BinaryProtocol::SerializeClientInput(
    const Data::ClientInputData& input) {
    const auto spec = protocolSpec;
    if (!spec) {
        Engine::Console::Error(NOT_INITIALIZED);
        return std::nullopt;
    }
    const MessageSpec& message = RequireSection(spec->clientInput, "clientInput");

    std::size_t length = 0;
    if (message.size && *message.size != 0) {
        if (*message.size < 0) {
            throw BinaryProtocolError("clientInput has a negative size " + std::to_string(*message.size));
        }
        length = static_cast<std::size_t>(*message.size);
    } else {
        if (!message.fields) {
            Engine::Console::Error(NO_BUFFER_SIZE);
            return std::nullopt;
        }
        for (const ProtocolField& field : *message.fields) {
            length += FieldWidth(field, std::nullopt);  // the declared sizes, each checked >= 0
            if (length > MAX_CLIENT_INPUT_SIZE) {
                break;
            }
        }
        if (length == 0) {
            Engine::Console::Error(NO_BUFFER_SIZE);
            return std::nullopt;
        }
    }
    if (length > MAX_CLIENT_INPUT_SIZE) {
        throw BinaryProtocolError("clientInput asks for more than " + std::to_string(MAX_CLIENT_INPUT_SIZE) +
                                  " bytes");
    }
    const FieldList& fields = RequireFields(message.fields, "clientInput", "fields");

    std::vector<std::uint8_t> buffer(length, 0);
    std::size_t offset = 0;
    for (const ProtocolField& field : fields) {
        const std::optional<Kind> kind = ClientInputKind(field.name);
        if (!kind) {
            offset += FieldWidth(field, std::nullopt);  // untouched bytes stay zero
            if (offset > length) {
                offset = length + 1;  // past the end; the next write fails, and offset cannot wrap
            }
            continue;
        }
        Require(length, offset, KindWidth(*kind), "CLIENT_INPUT field", field.name);
        const std::string_view name = field.name;
        if (name == "sequence_number") {
            WriteUInt32(buffer, offset, input.sequence_number);
        } else if (name == "input_x") {
            WriteFloat32(buffer, offset, input.input.x);
        } else if (name == "input_y") {
            WriteFloat32(buffer, offset, input.input.y);
        } else {
            const bool flag = name == "is_running"     ? input.is_running
                              : name == "is_attacking" ? input.is_attacking
                              : name == "is_using"     ? input.is_using
                                                       : input.is_working;
            buffer[offset++] = flag ? 1 : 0;
        }
    }
    return buffer;
}

std::optional<Data::DeltaUpdateData> BinaryProtocol::ParseDeltaUpdate(std::span<const std::uint8_t> data) {
    const auto spec = protocolSpec;
    if (!spec) {
        Engine::Console::Error(NOT_INITIALIZED);
        return std::nullopt;
    }
    const MessageSpec& message = RequireSection(spec->deltaUpdate, "deltaUpdate");
    const FieldList& header = RequireFields(message.fields, "deltaUpdate", "fields");

    std::size_t offset = 0;
    std::int64_t timestamp = 0;
    std::uint32_t playerCount = 0;
    for (const ProtocolField& field : header) {
        if (field.name == "timestamp") {
            Require(data.size(), offset, 8, "field", field.name);
            timestamp = ReadInt64(data, offset);
        } else if (field.name == "player_count") {
            Require(data.size(), offset, 4, "field", field.name);
            playerCount = ReadUInt32(data, offset);
        } else {
            Skip(data, offset, field);
        }
    }

    std::vector<Data::PlayerPositionUpdate> players;
    if (playerCount > 0) {
        const FieldList& playerFields = RequireFields(message.playerFields, "deltaUpdate", "playerFields");
        RequirePlayersFit(data.size(), offset, playerCount, playerFields, DeltaPlayerKind);
        players.reserve(playerCount);
        for (std::uint32_t index = 0; index < playerCount; ++index) {
            Data::PlayerPositionUpdate player;
            for (const ProtocolField& field : playerFields) {
                const std::string_view name = field.name;
                const std::optional<Kind> kind = DeltaPlayerKind(name);
                if (!kind) {
                    Skip(data, offset, field);
                    continue;
                }
                Require(data.size(), offset, FieldWidth(field, kind), "player field", name);
                if (name == "user_id") {
                    player.user_id = ReadFixedString(data, offset, field.size);
                } else if (name == "sequence_number") {
                    player.sequence_number = ReadUInt32(data, offset);
                } else if (name == "position_x") {
                    player.position.x = ReadFloat32(data, offset);
                } else if (name == "position_y") {
                    player.position.y = ReadFloat32(data, offset);
                } else if (name == "velocity_x") {
                    player.velocity.x = ReadFloat32(data, offset);
                } else if (name == "velocity_y") {
                    player.velocity.y = ReadFloat32(data, offset);
                } else if (name == "is_running") {
                    player.is_running = ReadFlag(data, offset, field);
                } else if (name == "is_attacking") {
                    player.is_attacking = ReadFlag(data, offset, field);
                } else if (name == "is_using") {
                    player.is_using = ReadFlag(data, offset, field);
                } else {
                    player.is_working = ReadFlag(data, offset, field);
                }
            }
            player.server_time = timestamp;
            players.push_back(std::move(player));
        }
    }

    Data::DeltaUpdateData update;
    update.timestamp = timestamp;
    update.players = std::move(players);
    return update;
}

std::optional<Data::WorldSnapshotData> BinaryProtocol::ParseWorldSnapshot(
    std::span<const std::uint8_t> data) {
    const auto spec = protocolSpec;
    if (!spec) {
        Engine::Console::Error(NOT_INITIALIZED);
        return std::nullopt;
    }
    const MessageSpec& message = RequireSection(spec->worldSnapshot, "worldSnapshot");
    const FieldList& header = RequireFields(message.fields, "worldSnapshot", "fields");

    std::size_t offset = 0;
    std::int64_t serverTime = 0;
    std::uint32_t playerCount = 0;
    for (const ProtocolField& field : header) {
        if (field.name == "server_time") {
            Require(data.size(), offset, 8, "field", field.name);
            serverTime = ReadInt64(data, offset);
        } else if (field.name == "player_count") {
            Require(data.size(), offset, 4, "field", field.name);
            playerCount = ReadUInt32(data, offset);
        } else {
            Skip(data, offset, field);
        }
    }

    std::vector<Data::PlayerSnapshotData> players;
    if (playerCount > 0) {
        const FieldList& playerFields = RequireFields(message.playerFields, "worldSnapshot", "playerFields");
        RequirePlayersFit(data.size(), offset, playerCount, playerFields, SnapshotPlayerKind);
        players.reserve(playerCount);
        for (std::uint32_t index = 0; index < playerCount; ++index) {
            Data::PlayerSnapshotData player;
            player.health = DEFAULT_SNAPSHOT_HEALTH;
            for (const ProtocolField& field : playerFields) {
                const std::string_view name = field.name;
                const std::optional<Kind> kind = SnapshotPlayerKind(name);
                if (!kind) {
                    Skip(data, offset, field);
                    continue;
                }
                Require(data.size(), offset, FieldWidth(field, kind), "player field", name);
                if (name == "user_id") {
                    player.user_id = ReadFixedString(data, offset, field.size);
                } else if (name == "position_x") {
                    player.position.x = ReadFloat32(data, offset);
                } else if (name == "position_y") {
                    player.position.y = ReadFloat32(data, offset);
                } else if (name == "health") {
                    player.health = ReadFloat32(data, offset);
                } else if (name == "velocity_x" || name == "velocity_y") {
                    ReadFloat32(data, offset);  // the snapshot record has no velocity
                } else if (name == "is_running") {
                    player.is_running = ReadFlag(data, offset, field);
                } else if (name == "is_attacking") {
                    player.is_attacking = ReadFlag(data, offset, field);
                } else if (name == "is_using") {
                    player.is_using = ReadFlag(data, offset, field);
                } else {
                    player.is_working = ReadFlag(data, offset, field);
                }
            }
            player.username = std::string();
            player.weapon_type = SNAPSHOT_WEAPON_TYPE;
            players.push_back(std::move(player));
        }
    }

    Data::WorldSnapshotData snapshot;
    snapshot.timestamp = serverTime;
    // Every player takes at least one byte, so a count above the int range needs a body of more
    // than 2 GiB; such a count wraps as the 32-bit cast does.
    snapshot.player_count = static_cast<std::int32_t>(playerCount);
    snapshot.players = std::move(players);
    return snapshot;
}

void BinaryProtocol::WriteUInt32(std::span<std::uint8_t> buffer, std::size_t& offset, std::uint32_t value) {
    Require(buffer.size(), offset, 4, "a 32-bit value");
    for (int shift = 0; shift < 32; shift += 8) {
        buffer[offset++] = static_cast<std::uint8_t>(value >> shift);
    }
}

void BinaryProtocol::WriteFloat32(std::span<std::uint8_t> buffer, std::size_t& offset, float value) {
    WriteUInt32(buffer, offset, std::bit_cast<std::uint32_t>(value));
}

std::int64_t BinaryProtocol::ReadInt64(std::span<const std::uint8_t> data, std::size_t& offset) {
    Require(data.size(), offset, 8, "a 64-bit value");
    std::uint64_t value = 0;
    for (int index = 7; index >= 0; --index) {
        value = (value << 8) | data[offset + static_cast<std::size_t>(index)];
    }
    offset += 8;
    return static_cast<std::int64_t>(value);  // two's complement
}

std::uint32_t BinaryProtocol::ReadUInt32(std::span<const std::uint8_t> data, std::size_t& offset) {
    Require(data.size(), offset, 4, "a 32-bit value");
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        value = (value << 8) | data[offset + static_cast<std::size_t>(index)];
    }
    offset += 4;
    return value;
}

float BinaryProtocol::ReadFloat32(std::span<const std::uint8_t> data, std::size_t& offset) {
    return std::bit_cast<float>(ReadUInt32(data, offset));
}

std::string BinaryProtocol::ReadFixedString(std::span<const std::uint8_t> data, std::size_t& offset,
                                            std::int32_t length) {
    if (length < 0) {
        throw BinaryProtocolError("a string slot has a negative width " + std::to_string(length));
    }
    const auto width = static_cast<std::size_t>(length);
    Require(data.size(), offset, width, "a string slot");
    std::span<const std::uint8_t> slot = data.subspan(offset, width);
    offset += width;
    for (std::size_t position = 1; position < slot.size(); ++position) {
        if (slot[position] == 0) {
            if (slot[0] != 0) {
                slot = slot.first(position);
            }
            break;
        }
    }
    return DecodeUtf8(slot);
}

}  // namespace Network::Binary
