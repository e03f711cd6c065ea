#pragma once
#include "game/core/Configs/BinaryProtocolSpec.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Network::Binary {

// A binary body or layout that the codec cannot walk: a read past the end of the body, a negative
// width, a player count the body cannot hold, a layout without the list it needs, or a write past
// the end of the CLIENT_INPUT buffer. The operation that throws it has applied nothing.
class BinaryProtocolError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The compact form of CLIENT_INPUT, DELTA_UPDATE and WORLD_SNAPSHOT. The layout is not compiled
// in: the server's configuration lists, per message, the fields in order with their sizes. Known
// names read or write a value of a fixed width (u32 and f32 4 bytes, i64 8 bytes, a flag 1 byte, a
// string its declared size) whatever size they declare; any other name skips its declared size.
// All values are little-endian. Player records follow the header directly, each walking the same
// list. Bytes left after the walk are ignored.
//
// Initialize resolves each list into a plan once (where each known value sits, how wide a record
// is); a decode then checks the body against the plan and reads the records without a name lookup.
//
// Main thread only. The layout belongs to the current engine runtime (a fresh runtime has none) and is
// replaced as a whole by Initialize, never changed in place.
class BinaryProtocol final {
public:
    BinaryProtocol() = delete;

    // The largest CLIENT_INPUT buffer the codec makes; a layout asking for more is refused.
    static constexpr std::size_t MAX_CLIENT_INPUT_SIZE = 64 * 1024;

    // Takes spec as the layout of every later message, replacing any earlier one.
    static void Initialize(Configs::BinaryProtocolSpec spec);
    // The current layout, or null before the first Initialize.
    static std::shared_ptr<const Configs::BinaryProtocolSpec> ProtocolSpec();

    // The binary body of input. Without a layout, or when the layout gives no buffer size, writes a
    // console error and returns null. Throws BinaryProtocolError when the values do not fit the
    // buffer or the layout has no clientInput section.
    static std::optional<std::vector<std::uint8_t>> SerializeClientInput(const Data::ClientInputData& input);

    // The record of a binary body; null (with a console error) without a layout. Throws
    // BinaryProtocolError for a body or layout that cannot be walked. Every player's server_time is
    // the header's time stamp.
    static std::optional<Data::DeltaUpdateData> ParseDeltaUpdate(std::span<const std::uint8_t> data);
    // As ParseDeltaUpdate, decoding into update and reusing its player list and their ids' storage,
    // so that a caller decoding every tick into the same record allocates nothing once it has grown.
    // False (with the console error) without a layout; a throw leaves update as it was.
    static bool ParseDeltaUpdateInto(std::span<const std::uint8_t> data, Data::DeltaUpdateData& update);

    // As ParseDeltaUpdate. A player's health is 100 unless the layout carries it, username is ""
    // and weapon_type is 1 (Rifle); velocities are read and dropped; match_id and game_state are
    // null and tick is 0.
    static std::optional<Data::WorldSnapshotData> ParseWorldSnapshot(std::span<const std::uint8_t> data);
    // As ParseDeltaUpdateInto, for a snapshot; match_id and game_state are cleared and tick set to 0.
    static bool ParseWorldSnapshotInto(std::span<const std::uint8_t> data, Data::WorldSnapshotData& snapshot);

    // Value helpers. Each checks the bounds first, then reads or writes at offset and advances it
    // by the bytes consumed; out of bounds throws BinaryProtocolError and leaves offset as it was.
    static void WriteUInt32(std::span<std::uint8_t> buffer, std::size_t& offset, std::uint32_t value);
    static void WriteFloat32(std::span<std::uint8_t> buffer, std::size_t& offset, float value);
    static std::int64_t ReadInt64(std::span<const std::uint8_t> data, std::size_t& offset);
    static std::uint32_t ReadUInt32(std::span<const std::uint8_t> data, std::size_t& offset);
    static float ReadFloat32(std::span<const std::uint8_t> data, std::size_t& offset);
    // The UTF-8 text of a fixed slot of length bytes (invalid sequences become U+FFFD): the bytes
    // before the first zero, or the whole slot, zeros included, when it holds no zero or starts
    // with one. A length of 0 gives "". A negative length throws.
    static std::string ReadFixedString(std::span<const std::uint8_t> data, std::size_t& offset,
                                       std::int32_t length);

private:
    // The layout with its resolved plans; defined with the codec.
    struct Layout;
    struct LayoutState;
    // The current runtime's layout; null before its first Initialize.
    static std::shared_ptr<const Layout>& CurrentLayout();
};

}  // namespace Network::Binary
