// Binary against JSON decoding of a DELTA_UPDATE with several players, beside a memcpy of the same
// binary body as the floor, and the two encodings of CLIENT_INPUT. Measures only; the figures that
// matter are the ratios printed at the end of the run.
#include "bench/RatioReporter.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/JsonBody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Configs::BinaryProtocolSpec;
using Configs::MessageSpec;
using Configs::ProtocolField;
using Network::Binary::BinaryProtocol;
using Network::Data::DeltaUpdateData;
using Network::Data::PlayerPositionUpdate;

// Ids written as 8-4-4-4-12 characters with dashes take 36 bytes. Spec() declares the slot with
// this width and Binary() pads to it, so both must use the same constant or every field after the
// id shifts.
constexpr std::int32_t USER_ID_WIDTH = 36;

ProtocolField Field(std::string name, std::int32_t size) {
    ProtocolField field;
    field.name = std::move(name);
    field.size = size;
    return field;
}

// A layout like the server's: a 12-byte header and 61-byte player records.
BinaryProtocolSpec Spec() {
    BinaryProtocolSpec spec;
    spec.version = "bench";
    // The message specs are set before `->` is used on them, which needs a value to be present.
    spec.clientInput = MessageSpec{};
    // Seven fields, 4 + 4 + 4 + 4 × 1 = 16 bytes for one input.
    spec.clientInput->fields = std::vector{
        Field("sequence_number", 4), Field("input_x", 4),  Field("input_y", 4),   Field("is_running", 1),
        Field("is_attacking", 1),    Field("is_using", 1), Field("is_working", 1)};
    spec.deltaUpdate = MessageSpec{};
    spec.deltaUpdate->fields = std::vector{Field("timestamp", 8), Field("player_count", 4)};
    // One record takes 36 + 4 + 4 × 4 + 4 × 1 = 60 bytes, so a body of 32 players is 12 + 32 × 60
    // = 1932 bytes. Binary() writes these fields by hand in this order; a change to order or size
    // here needs the same change there.
    spec.deltaUpdate->playerFields =
        std::vector{Field("user_id", USER_ID_WIDTH), Field("sequence_number", 4), Field("position_x", 4),
                    Field("position_y", 4),          Field("velocity_x", 4),      Field("velocity_y", 4),
                    Field("is_running", 1),          Field("is_attacking", 1),    Field("is_using", 1),
                    Field("is_working", 1)};
    return spec;
}

// Sets the layout once per run (each Initialize writes a console line).
void UseSpec() {
    // The layout is state shared by the codec's cases, so each of them calls this before its timed
    // loop. The static's initializer runs on the first call only, whichever case a filter or
    // interleaving puts first.
    static const bool initialized = [] {
        BinaryProtocol::Initialize(Spec());
        return true;
    }();
    (void)initialized;
}

DeltaUpdateData Update(int playerCount) {
    DeltaUpdateData update;
    update.timestamp = 1717171717171;
    // The list has to exist even for zero players, because Binary() dereferences it without a
    // check.
    update.players.emplace();
    for (int index = 0; index < playerCount; ++index) {
        PlayerPositionUpdate player;
        // The prefix has 24 characters and the number 12 digits, so each id fills its 36-byte slot
        // exactly, and the ids differ from player to player.
        player.user_id = "5f0c7e2a-1b3d-4c8e-9a6f-" + std::to_string(100000000000 + index);
        player.sequence_number = static_cast<std::uint32_t>(1000 + index);
        // Both steps are exact in binary floating point: player 2 stands at (14.375, -15.625).
        player.position = {12.375f + static_cast<float>(index), -7.8125f * static_cast<float>(index)};
        player.velocity = {0.70710677f, -0.70710677f};
        player.is_running = index % 2 == 0;
        player.server_time = update.timestamp;
        update.players->push_back(player);
    }
    return update;
}

void Append32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    // Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04 03 02
    // 01.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The same update in the layout of Spec().
std::vector<std::uint8_t> Binary(const DeltaUpdateData& update) {
    std::vector<std::uint8_t> bytes;
    const auto time = static_cast<std::uint64_t>(update.timestamp);
    // The low half goes first, so the two halves together form one little-endian 64-bit value. For
    // 1717171717171 the low half is 3479766067 and the high half 399.
    Append32(bytes, static_cast<std::uint32_t>(time));
    Append32(bytes, static_cast<std::uint32_t>(time >> 32));
    Append32(bytes, static_cast<std::uint32_t>(update.players->size()));
    for (const PlayerPositionUpdate& player : *update.players) {
        // A player without an id gets a slot of 36 zero bytes, which keeps the record's length
        // unchanged.
        std::string slot(player.user_id ? player.user_id->View() : std::string_view());
        // Resizing pads a short id with zeros and cuts a long one, so the next field starts at the
        // same offset in every record.
        slot.resize(USER_ID_WIDTH, '\0');
        bytes.insert(bytes.end(), slot.begin(), slot.end());
        Append32(bytes, player.sequence_number);
        for (float value : {player.position.x, player.position.y, player.velocity.x, player.velocity.y}) {
            // The float's bits are copied unchanged, with no rounding or conversion to an integer
            // value.
            Append32(bytes, std::bit_cast<std::uint32_t>(value));
        }
        for (bool flag : {player.is_running, player.is_attacking, player.is_using, player.is_working}) {
            bytes.push_back(flag ? 1 : 0);
        }
    }
    return bytes;
}

void DeltaUpdateBinary(benchmark::State& state) {
    UseSpec();
    // Built before the loop, so neither making the update nor encoding it is timed.
    const std::vector<std::uint8_t> body = Binary(Update(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BinaryProtocol::ParseDeltaUpdate(body));
    }
    // Iterations are read after the loop, when their count is final; the total gives the
    // bytes-per-second column.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

// The same body decoded every time into one record: the client's form, as the match event
// processors decode each message into the record of the one before.
void DeltaUpdateBinaryReused(benchmark::State& state) {
    UseSpec();
    const std::vector<std::uint8_t> body = Binary(Update(static_cast<int>(state.range(0))));
    // Declared outside the loop so that what one decode leaves in the record is there for the
    // next.
    DeltaUpdateData update;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BinaryProtocol::ParseDeltaUpdateInto(body, update));
        // Makes the compiler treat the writes into the record as observed, so they can't be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The floor: copying the body's bytes, which any decoder must at least read.
void DeltaUpdateMemcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> body = Binary(Update(static_cast<int>(state.range(0))));
    // Allocated once, outside the loop, so the floor holds only the copy and no allocation.
    std::vector<std::uint8_t> copy(body.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void DeltaUpdateJson(benchmark::State& state) {
    const std::string body = Update(static_cast<int>(state.range(0))).ToJson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Network::ReadJsonBody<DeltaUpdateData>(std::string_view(body)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    // The text has its own length, so its bytes per second don't compare directly with the binary
    // cases; the ratios use time per message instead.
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

Network::Data::ClientInputData Input() {
    Network::Data::ClientInputData input;
    input.sequence_number = 4242;
    // A direction of length 1: 0.36 + 0.64 = 1.
    input.input = {0.6f, -0.8f};
    input.is_running = true;
    return input;
}

void ClientInputBinary(benchmark::State& state) {
    UseSpec();
    const auto input = Input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BinaryProtocol::SerializeClientInput(input));
    }
}

void ClientInputJson(benchmark::State& state) {
    const auto input = Input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(input.ToJson());
    }
}

// The argument becomes part of the case's name, such as "DeltaUpdateBinary/32". Main builds its
// ratio names from the same counts, so a count changed here must change there too.
BENCHMARK(DeltaUpdateBinary)->Arg(1)->Arg(32)->Arg(100);
BENCHMARK(DeltaUpdateBinaryReused)->Arg(1)->Arg(32)->Arg(100);
BENCHMARK(DeltaUpdateJson)->Arg(1)->Arg(32)->Arg(100);
BENCHMARK(DeltaUpdateMemcpy)->Arg(1)->Arg(32)->Arg(100);
BENCHMARK(ClientInputBinary);
BENCHMARK(ClientInputJson);

}  // namespace

int main(int argc, char** argv) {
    // The codec's cases are short, and the ratios against the memcpy floor move with the machine's
    // load: unless told otherwise, each case runs five times, interleaved, and a ratio is of medians.
    std::vector<char*> args(argv, argv + argc);
    // Matching the start of the argument also finds the form with a value, such as
    // "--benchmark_repetitions=10". When it is given, interleaving isn't added either.
    const bool repetitionsGiven = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::string_view(arg).starts_with("--benchmark_repetitions");
    });
    // Named strings, because args keeps bare pointers into their buffers, which must stay valid
    // until the run ends.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven) {
        // Position 1 keeps the program's name first and puts the defaults ahead of the caller's
        // own arguments.
        args.insert(args.begin() + 1, {repetitions.data(), interleaving.data()});
    }
    // Counted before the null is appended, so the terminator isn't taken for an argument: a run
    // without arguments gives 3.
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);  // argv[argc], as main's own
    argv = args.data();

    std::vector<Bench::Ratio> ratios;
    // Four ratios for each of three counts, and one for the input, make 13. The reporter skips a
    // pair when either name has no timing, so a misspelled name prints nothing and raises no
    // error.
    for (const char* players : {"1", "32", "100"}) {
        const std::string suffix = std::string("/") + players;
        ratios.push_back({"DeltaUpdateJson" + suffix, "DeltaUpdateBinary" + suffix});
        ratios.push_back({"DeltaUpdateJson" + suffix, "DeltaUpdateBinaryReused" + suffix});
        ratios.push_back({"DeltaUpdateBinary" + suffix, "DeltaUpdateMemcpy" + suffix});
        ratios.push_back({"DeltaUpdateBinaryReused" + suffix, "DeltaUpdateMemcpy" + suffix});
    }
    // These cases take no argument, so their names have no suffix.
    ratios.push_back({"ClientInputJson", "ClientInputBinary"});
    return Bench::RunWithRatios(argc, argv, std::move(ratios));
}
