/*
 * Converts match messages between the program's structs and two wire forms: JSON with fixed keys,
 * and binary whose field order comes from a MessageLayout. The binary functions walk the layout
 * and match fields by name, using Reader to take bytes and Writer to append them. Encoders write
 * the header fields once, then the player fields for each player. Known names have a fixed
 * encoding, and unknown ones are skipped or zero-filled by the layout's size, so later fields stay
 * in place. Nothing is kept between calls.
 */
#include "devserver/gameserver/MatchCodec.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstring>

namespace Devserver::Nakama::MatchCodec {
namespace {

using Json = nlohmann::ordered_json;

Json Vector(double x, double y) {
    return Json{{"x", x}, {"y", y}};
}

// Appends values to `bytes` without padding, numbers with the lowest byte first. Shifting instead
// of copying memory makes the result independent of the host's byte order: 0x01020304 becomes 04
// 03 02 01.
class Writer {
public:
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    void I64(std::int64_t value) {
        // The unsigned copy keeps the bit pattern of negative values, so -1 is written as eight FF
        // bytes.
        const auto raw = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            bytes += static_cast<char>((raw >> (8 * i)) & 0xFF);
        }
    }
    // Narrows to a 32-bit float, so the client gets the nearest float and not the exact double.
    void F32(double value) { U32(std::bit_cast<std::uint32_t>(static_cast<float>(value))); }
    void Flag(bool value) { bytes += static_cast<char>(value ? 1 : 0); }
    // Writes exactly `width` bytes: for width 4, "ab" gets two zero bytes and "abcdef" is cut to
    // "abcd". Text that fills the slot has no terminator. The min keeps the unsigned subtraction
    // from wrapping for long text. The width must not be negative, which ValidWidths checks first.
    void FixedString(const std::string& text, int width) {
        const std::size_t slot = static_cast<std::size_t>(width);
        bytes += text.substr(0, slot);
        bytes.append(slot - std::min(slot, text.size()), '\0');
    }
    void Zeros(int width) { bytes.append(static_cast<std::size_t>(width), '\0'); }
    std::string bytes;
};

// Reads forward through a view it does not own, so the data must outlive it. Each read reports
// false when too few bytes are left.
class Reader {
public:
    explicit Reader(std::string_view data) : body(data) {}
    bool Take(std::size_t width, std::string_view& out) {
        // `offset` never passes the end, so this subtraction cannot wrap, whereas adding a huge
        // width to `offset` could. A failed Take moves nothing.
        if (width > body.size() - offset) {
            return false;
        }
        out = body.substr(offset, width);
        offset += width;
        return true;
    }
    bool U32(std::uint32_t& value) {
        std::string_view raw;
        if (!Take(4, raw)) {
            return false;
        }
        value = 0;
        for (int i = 3; i >= 0; --i) {
            // Goes from the last byte to the first, the reverse of Writer::U32. The cast to an
            // unsigned byte stops a negative char from spreading its sign into the higher bits.
            value = (value << 8) | static_cast<std::uint8_t>(raw[static_cast<std::size_t>(i)]);
        }
        return true;
    }
    bool F32(double& value) {
        std::uint32_t raw = 0;
        if (!U32(raw)) {
            return false;
        }
        value = std::bit_cast<float>(raw);
        return true;
    }
    bool Flag(bool& value) {
        std::string_view raw;
        if (!Take(1, raw)) {
            return false;
        }
        value = raw[0] != 0;
        return true;
    }

private:
    std::string_view body;
    std::size_t offset = 0;
};

// A negative width would turn into a huge size_t in Take, Zeros or FixedString, so callers check
// the layout before they use it. Zero is allowed and takes no bytes.
bool ValidWidths(const std::vector<LayoutField>& fields) {
    for (const LayoutField& field : fields) {
        if (field.size < 0) {
            return false;
        }
    }
    return true;
}

// The ordered JSON type keeps keys in the order they are assigned here. Each player repeats the
// message's timestamp as "server_time".
Json PlayerPositionJson(const PlayerView& player, std::int64_t timestamp) {
    Json entry;
    entry["user_id"] = player.userId;
    entry["sequence_number"] = player.sequenceNumber;
    entry["position"] = Vector(player.x, player.y);
    entry["velocity"] = Vector(player.velocityX, player.velocityY);
    entry["is_running"] = player.isRunning;
    entry["is_attacking"] = player.isAttacking;
    entry["is_using"] = player.isUsing;
    entry["is_working"] = player.isWorking;
    entry["server_time"] = timestamp;
    return entry;
}

}  // namespace

std::optional<InputCommand> DecodeClientInputJson(std::string_view body) {
    // With exceptions switched off, broken text gives a discarded value. That is not an object, so
    // it is refused together with valid JSON of another kind.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    try {
        InputCommand input;
        // A missing key gives the default, but a key of the wrong type throws, so "is_running": 1
        // rejects the whole message through the catch below.
        input.sequenceNumber = json.value("sequence_number", std::uint32_t{0});
        // Without an "input" object the message is still accepted, and x and y keep the values an
        // InputCommand starts with.
        if (json.contains("input") && json.at("input").is_object()) {
            input.x = json.at("input").value("x", 0.0);
            input.y = json.at("input").value("y", 0.0);
        }
        input.isRunning = json.value("is_running", false);
        input.isAttacking = json.value("is_attacking", false);
        input.isUsing = json.value("is_using", false);
        input.isWorking = json.value("is_working", false);
        return input;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<InputCommand> DecodeClientInputBinary(std::string_view body, const MessageLayout& layout) {
    if (layout.fields.empty() || !ValidWidths(layout.fields)) {
        return std::nullopt;
    }
    Reader reader(body);
    InputCommand input;
    // The layout's order decides where each value lies. Known names use their own width, not
    // field.size: sequence_number, input_x, input_y and is_running take 4 + 4 + 4 + 1 = 13 bytes,
    // so a body of 12 is refused. Bytes after the last field are ignored.
    for (const LayoutField& field : layout.fields) {
        bool ok = true;
        if (field.name == "sequence_number") {
            ok = reader.U32(input.sequenceNumber);
        } else if (field.name == "input_x") {
            ok = reader.F32(input.x);
        } else if (field.name == "input_y") {
            ok = reader.F32(input.y);
        } else if (field.name == "is_running") {
            ok = reader.Flag(input.isRunning);
        } else if (field.name == "is_attacking") {
            ok = reader.Flag(input.isAttacking);
        } else if (field.name == "is_using") {
            ok = reader.Flag(input.isUsing);
        } else if (field.name == "is_working") {
            ok = reader.Flag(input.isWorking);
        } else {
            std::string_view skipped;
            ok = reader.Take(static_cast<std::size_t>(field.size), skipped);
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return input;
}

std::string EncodeDeltaUpdateJson(std::int64_t timestamp, const std::vector<PlayerView>& players) {
    Json body;
    body["timestamp"] = timestamp;
    // Set explicitly so that an empty player list is sent as [] and the key is not left out.
    body["players"] = Json::array();
    for (const PlayerView& player : players) {
        body["players"].push_back(PlayerPositionJson(player, timestamp));
    }
    // Strings must be valid UTF-8, as dump throws on others.
    return body.dump();
}

std::optional<std::string> EncodeDeltaUpdateBinary(std::int64_t timestamp,
                                                   const std::vector<PlayerView>& players,
                                                   const MessageLayout& layout) {
    // An empty player layout is accepted only without players; otherwise the message would
    // announce players that have no bytes.
    if (layout.fields.empty() || (!players.empty() && layout.playerFields.empty()) ||
        !ValidWidths(layout.fields) || !ValidWidths(layout.playerFields)) {
        return std::nullopt;
    }
    Writer writer;
    for (const LayoutField& field : layout.fields) {
        // The timestamp takes 8 bytes and the count 4, whatever size the layout states.
        if (field.name == "timestamp") {
            writer.I64(timestamp);
        } else if (field.name == "player_count") {
            writer.U32(static_cast<std::uint32_t>(players.size()));
        } else {
            writer.Zeros(field.size);
        }
    }
    for (const PlayerView& player : players) {
        // Player records follow each other without a separator, so the reader needs the same
        // layout to find the next one. With a 36-byte user_id, sequence_number, both positions and
        // is_running, a record is 36 + 4 + 4 + 4 + 1 = 49 bytes; two players after a 12-byte
        // header make 110.
        for (const LayoutField& field : layout.playerFields) {
            if (field.name == "user_id") {
                writer.FixedString(player.userId, field.size);
            } else if (field.name == "sequence_number") {
                writer.U32(player.sequenceNumber);
            } else if (field.name == "position_x") {
                writer.F32(player.x);
            } else if (field.name == "position_y") {
                writer.F32(player.y);
            } else if (field.name == "velocity_x") {
                writer.F32(player.velocityX);
            } else if (field.name == "velocity_y") {
                writer.F32(player.velocityY);
            } else if (field.name == "is_running") {
                writer.Flag(player.isRunning);
            } else if (field.name == "is_attacking") {
                writer.Flag(player.isAttacking);
            } else if (field.name == "is_using") {
                writer.Flag(player.isUsing);
            } else if (field.name == "is_working") {
                writer.Flag(player.isWorking);
            } else {
                writer.Zeros(field.size);
            }
        }
    }
    return writer.bytes;
}

// Unlike the delta update, a player entry here has the username, health and weapon type, but no
// velocity or sequence number.
std::string EncodeWorldSnapshotJson(const std::string& matchId, const std::string& gameState,
                                    const std::vector<PlayerView>& players, std::int64_t tick,
                                    std::int64_t timestamp) {
    Json body;
    body["match_id"] = matchId;
    body["game_state"] = gameState;
    body["players"] = Json::array();
    for (const PlayerView& player : players) {
        Json entry;
        entry["user_id"] = player.userId;
        entry["username"] = player.username;
        entry["position"] = Vector(player.x, player.y);
        entry["health"] = player.health;
        entry["weapon_type"] = player.weaponType;
        entry["is_running"] = player.isRunning;
        entry["is_attacking"] = player.isAttacking;
        entry["is_using"] = player.isUsing;
        entry["is_working"] = player.isWorking;
        body["players"].push_back(std::move(entry));
    }
    body["player_count"] = players.size();
    body["tick"] = tick;
    body["timestamp"] = timestamp;
    return body.dump();
}

// Works like EncodeDeltaUpdateBinary with another set of names: the time field is "server_time",
// and a field called "timestamp" would be filled with zeros. On the player side health is added,
// and sequence_number is not known, so it is zero-filled too.
std::optional<std::string> EncodeWorldSnapshotBinary(std::int64_t timestamp,
                                                     const std::vector<PlayerView>& players,
                                                     const MessageLayout& layout) {
    if (layout.fields.empty() || (!players.empty() && layout.playerFields.empty()) ||
        !ValidWidths(layout.fields) || !ValidWidths(layout.playerFields)) {
        return std::nullopt;
    }
    Writer writer;
    for (const LayoutField& field : layout.fields) {
        if (field.name == "server_time") {
            writer.I64(timestamp);
        } else if (field.name == "player_count") {
            writer.U32(static_cast<std::uint32_t>(players.size()));
        } else {
            writer.Zeros(field.size);
        }
    }
    for (const PlayerView& player : players) {
        for (const LayoutField& field : layout.playerFields) {
            if (field.name == "user_id") {
                writer.FixedString(player.userId, field.size);
            } else if (field.name == "position_x") {
                writer.F32(player.x);
            } else if (field.name == "position_y") {
                writer.F32(player.y);
            } else if (field.name == "health") {
                // Sent as a 4-byte float like the coordinates, so the layout has to count 4 bytes
                // for it.
                writer.F32(player.health);
            } else if (field.name == "velocity_x") {
                writer.F32(player.velocityX);
            } else if (field.name == "velocity_y") {
                writer.F32(player.velocityY);
            } else if (field.name == "is_running") {
                writer.Flag(player.isRunning);
            } else if (field.name == "is_attacking") {
                writer.Flag(player.isAttacking);
            } else if (field.name == "is_using") {
                writer.Flag(player.isUsing);
            } else if (field.name == "is_working") {
                writer.Flag(player.isWorking);
            } else {
                writer.Zeros(field.size);
            }
        }
    }
    return writer.bytes;
}

// Carries the position with the name, but none of the action flags or the velocity.
std::string EncodePlayerJoined(const PlayerView& player, std::int64_t timestamp) {
    Json body;
    body["user_id"] = player.userId;
    body["username"] = player.username;
    body["position"] = Vector(player.x, player.y);
    body["timestamp"] = timestamp;
    return body.dump();
}

// The user id alone identifies the player here, so it has to be the same id that the join and
// snapshot messages carried.
std::string EncodePlayerLeft(const std::string& userId, std::int64_t timestamp) {
    Json body;
    body["user_id"] = userId;
    body["timestamp"] = timestamp;
    return body.dump();
}

}  // namespace Devserver::Nakama::MatchCodec
