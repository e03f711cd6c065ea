// libFuzzer entry point for the decoders of match-state bodies: the binary codec (with a fixed
// layout, and with a layout built from the input itself) and the JSON record readers. Decoders
// may refuse an input only with a std::exception; anything else (a crash, a sanitizer report, a
// leak) is a finding.
#include "engine/core/Console.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"
#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/MatchData.h"
#include "game/match/Protocol/MatchEvents/MatchEndedData.h"
#include "game/match/Protocol/MatchEvents/MatchStartedData.h"
#include "game/match/Protocol/MatchEvents/PlayerAttackedData.h"
#include "game/match/Protocol/MatchEvents/PlayerDiedData.h"
#include "game/match/Protocol/MatchEvents/PlayerJoinedData.h"
#include "game/match/Protocol/MatchEvents/PlayerLeftData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <string_view>
#include <vector>

namespace {

using Configs::BinaryProtocolSpec;
using Configs::MessageSpec;
using Configs::ProtocolField;
using Network::Binary::BinaryProtocol;

// The view is copied into an owned string, so the field doesn't depend on the caller's buffer.
ProtocolField Field(std::string_view name, std::int32_t size) {
    ProtocolField field;
    field.name = std::string(name);
    field.size = size;
    return field;
}

// Leaves clientInput unset and describes only the two messages that are parsed. The delta header
// widths add up to 8 + 4 = 12 bytes and its player widths to 8 + 5 * 4 + 2 * 1 = 30. The snapshot
// has the same 12-byte header total and 8 + 3 * 4 + 1 = 21 bytes per player.
BinaryProtocolSpec FixedSpec() {
    BinaryProtocolSpec spec;
    spec.version = "fuzz";
    // An empty message is assigned first because the arrow on the following lines needs a value to
    // write into.
    spec.deltaUpdate = MessageSpec{};
    spec.deltaUpdate->fields = std::vector{Field("timestamp", 8), Field("player_count", 4)};
    spec.deltaUpdate->playerFields = std::vector{
        Field("user_id", 8),    Field("sequence_number", 4), Field("position_x", 4), Field("position_y", 4),
        Field("velocity_x", 4), Field("velocity_y", 4),      Field("is_running", 1), Field("is_working", 1)};
    spec.worldSnapshot = MessageSpec{};
    spec.worldSnapshot->fields = std::vector{Field("server_time", 8), Field("player_count", 4)};
    spec.worldSnapshot->playerFields =
        std::vector{Field("user_id", 8), Field("position_x", 4), Field("position_y", 4), Field("health", 4),
                    Field("is_attacking", 1)};
    return spec;
}

// Every name any message part knows, and one that none does.
constexpr std::array<std::string_view, 17> NAMES{
    "timestamp",  "player_count", "server_time", "user_id",    "sequence_number", "position_x",
    "position_y", "velocity_x",   "velocity_y",  "health",     "input_x",         "input_y",
    "is_running", "is_attacking", "is_using",    "is_working", "reserved"};

// Reads a layout from the front of input: per list a count, then per field a name index and a
// signed size. Consumes what it reads.
std::vector<ProtocolField> ReadFields(std::span<const std::uint8_t>& input) {
    // The span is taken by reference, so a second call carries on where the first stopped. An
    // input that has run out gives an empty list, not an error.
    std::vector<ProtocolField> fields;
    if (input.empty()) {
        return fields;
    }
    // The remainder keeps the count between 0 and 11; a first byte of 14, for example, asks for 2
    // fields. Fewer are returned when the input ends early, and an odd last byte is left in the
    // span for the next reader.
    const std::size_t count = input[0] % 12;
    input = input.subspan(1);
    for (std::size_t index = 0; index < count && input.size() >= 2; ++index) {
        // A byte of 0xFF becomes -1 here, and 0x80 becomes -128.
        const auto size = static_cast<std::int8_t>(input[1]);  // negative widths included
        // The index wraps around the 17 names, so byte 17 picks "timestamp" again. Nothing stops
        // one name from appearing several times in a layout.
        fields.push_back(Field(NAMES[input[0] % NAMES.size()], size));
        input = input.subspan(2);
    }
    return fields;
}

// Records holding an earlier message, to decode into.
Network::Data::DeltaUpdateData StaleUpdate() {
    // Three filled players let a decode that yields fewer of them show whether the surplus is
    // dropped, and the filled fields show whether those absent from the layout are reset.
    Network::Data::DeltaUpdateData update;
    update.timestamp = 5;
    update.players.emplace(3);
    for (auto& player : *update.players) {
        player.user_id = "an-earlier-player-with-a-long-id";
        player.sequence_number = 9;
        player.position = {1, 2};
        player.velocity = {3, 4};
        player.is_running = player.is_attacking = player.is_using = player.is_working = true;
        player.server_time = 5;
    }
    return update;
}

// The snapshot counterpart of StaleUpdate. It also fills match_id, game_state, tick, username and
// weapon_type, which no entry of NAMES covers, so only a reset by the decoder can bring them into
// line with a fresh record.
Network::Data::WorldSnapshotData StaleSnapshot() {
    Network::Data::WorldSnapshotData snapshot;
    snapshot.match_id = "match";
    snapshot.game_state = "state";
    snapshot.tick = 4;
    snapshot.timestamp = 5;
    snapshot.players.emplace(3);
    for (auto& player : *snapshot.players) {
        player.user_id = "an-earlier-player-with-a-long-id";
        player.username = "name";
        player.position = {1, 2};
        player.health = 3;
        player.weapon_type = 2;
        player.is_running = player.is_attacking = player.is_using = player.is_working = true;
    }
    return snapshot;
}

// The front of the input becomes the layout and whatever is left becomes the body, which both
// parsers then read. The layout goes into BinaryProtocol's shared state, so it has to be replaced
// again before the next input.
void FuzzLayout(std::span<const std::uint8_t> input) {
    BinaryProtocolSpec spec;
    MessageSpec message;
    message.fields = ReadFields(input);
    // This byte is only peeked at: when it is odd its upper seven bits give an explicit message
    // size, and ReadFields then takes the same byte as the player field count. With 11, the size
    // is 5 and up to 11 player fields follow. The shift leaves 0 to 127, so the size is never
    // negative here.
    if (!input.empty() && (input[0] & 1) != 0) {
        message.size = static_cast<std::int8_t>(input[0] >> 1);
    }
    message.playerFields = ReadFields(input);
    // One layout serves all three messages, so the writer and both readers meet the same odd names
    // and widths.
    spec.clientInput = message;
    spec.deltaUpdate = message;
    spec.worldSnapshot = message;
    BinaryProtocol::Initialize(spec);
    // Each codec call group has its own try block, so a refusal in one doesn't keep the later ones
    // from running.
    try {
        Network::Data::ClientInputData clientInput;
        clientInput.sequence_number = 7;
        clientInput.is_using = true;
        BinaryProtocol::SerializeClientInput(clientInput);
    } catch (const std::exception&) {
    }
    try {
        // The fresh decode goes first and sets the reference. If it throws, the reuse check is
        // skipped, since there is nothing to compare with.
        const auto fresh = BinaryProtocol::ParseDeltaUpdate(input);
        Network::Data::DeltaUpdateData reused = StaleUpdate();
        BinaryProtocol::ParseDeltaUpdateInto(input, reused);
        if (fresh->ToJson() != reused.ToJson()) {
            // Aborting, unlike throwing, gets past the catch below and so reaches the fuzzer as a
            // crash.
            std::abort();  // a decode into a used record kept something of the old one
        }
    } catch (const std::exception&) {
    }
    try {
        const auto fresh = BinaryProtocol::ParseWorldSnapshot(input);
        Network::Data::WorldSnapshotData reused = StaleSnapshot();
        BinaryProtocol::ParseWorldSnapshotInto(input, reused);
        if (fresh->ToJson() != reused.ToJson()) {
            std::abort();
        }
    } catch (const std::exception&) {
    }
    // Puts the fixed layout back, so that the next input isn't decoded with this one's layout and
    // a finding doesn't depend on the inputs before it. The handlers above let a refused body
    // reach this line too.
    BinaryProtocol::Initialize(FixedSpec());
}

// Catches for itself so that a caller can give one text to two readers in a row; a refusal by the
// first would otherwise skip the second.
template <typename T>
void FuzzJson(std::string_view text) {
    try {
        Network::ReadJsonBody<T>(text);
    } catch (const std::exception&) {
    }
}

}  // namespace

// The first byte picks the decoder and the remaining bytes are its input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once, on the first call. The empty sink drops console output, and the fixed layout must
    // be in place before any binary decoder is chosen.
    static const bool initialized = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        BinaryProtocol::Initialize(FixedSpec());
        return true;
    }();
    (void)initialized;
    // Without this, data[0] would read past the end and size - 1 would wrap around.
    if (size == 0) {
        return 0;
    }
    const std::uint8_t selector = data[0];
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    // Views the same bytes as body without copying them. It carries a length and no terminating
    // zero.
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    try {
        // A selector of 14, for instance, gives 2 and runs FuzzLayout.
        switch (selector % 12) {
            case 0:
                BinaryProtocol::ParseDeltaUpdate(body);
                break;
            case 1:
                BinaryProtocol::ParseWorldSnapshot(body);
                break;
            case 2:
                FuzzLayout(body);
                break;
            case 3:
                FuzzJson<Network::Data::DeltaUpdateData>(text);
                break;
            case 4:
                FuzzJson<Network::Data::WorldSnapshotData>(text);
                break;
            case 5:
                FuzzJson<Network::Data::ClientInputData>(text);
                break;
            case 6:
                FuzzJson<Network::MatchEvents::PlayerJoinedData>(text);
                FuzzJson<Network::MatchEvents::PlayerLeftData>(text);
                break;
            case 7:
                FuzzJson<Network::MatchEvents::PlayerAttackedData>(text);
                FuzzJson<Network::MatchEvents::PlayerDiedData>(text);
                break;
            case 8:
                FuzzJson<Network::MatchEvents::MatchStartedData>(text);
                FuzzJson<Network::MatchEvents::MatchEndedData>(text);
                break;
            case 9:
                Network::MatchData::FromJson(text);  // catches for itself
                break;
            case 10: {
                // A record that reads must write and read back.
                if (const auto update = Network::ReadJsonBody<Network::Data::DeltaUpdateData>(text)) {
                    Network::ReadJsonBody<Network::Data::DeltaUpdateData>(update->ToJson());
                }
                break;
            }
            // Only remainder 11 arrives here. It crosses the two formats: a snapshot decoded from
            // binary is written as JSON and handed to the JSON reader.
            default: {
                if (const auto snapshot = BinaryProtocol::ParseWorldSnapshot(body)) {
                    Network::ReadJsonBody<Network::Data::WorldSnapshotData>(snapshot->ToJson());
                }
                break;
            }
        }
    } catch (const std::exception&) {
        // a refused input
    }
    // Refused inputs return zero as well, so libFuzzer may still keep them in its corpus.
    return 0;
}
