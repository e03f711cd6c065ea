/*
 * Checks the binary match protocol, which encodes client input and decodes delta updates and world
 * snapshots by a field layout supplied at run time. A test usually takes ExampleSpec, changes a
 * part of it, installs it with BinaryProtocol::Initialize and then compares bytes or decoded
 * records; Body writes the incoming messages by hand. The installed layout is shared by the
 * protocol's static calls, so it must be set before the call it should affect. Two kinds of
 * failure are kept apart: no layout, or no buffer size to be had, writes a console error and gives
 * an empty result, while a layout or body that cannot be walked throws BinaryProtocolError.
 */
#include "game/match/Protocol/Binary/BinaryProtocol.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Configs::BinaryProtocolSpec;
using Configs::MessageSpec;
using Configs::ProtocolField;
using Network::Binary::BinaryProtocol;
using Network::Binary::BinaryProtocolError;
using Network::Data::ClientInputData;
using Bytes = std::vector<std::uint8_t>;

// Takes the size as given, zero and negative included, since several tests need such broken
// layouts.
ProtocolField Field(std::string name, std::int32_t size) {
    ProtocolField field;
    field.name = std::move(name);
    field.size = size;
    return field;
}

// Little-endian body writer for the tests' messages.
class Body {
public:
    // Emits the lowest byte first: 0x01020304 becomes 04 03 02 01. Like the other writers it
    // returns the body itself, so calls chain in the order of the fields.
    Body& U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        return *this;
    }
    Body& I64(std::int64_t value) {
        // Made unsigned before shifting, which keeps the two's complement bits of a negative
        // value: -5 becomes FB followed by seven FF bytes.
        const auto bits = static_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
        return *this;
    }
    // Writes the bit pattern, not a converted number, so 1.0f gives 00 00 80 3F and the sign of
    // -0.0f survives.
    Body& F32(float value) { return U32(std::bit_cast<std::uint32_t>(value)); }
    // Takes a byte and not a bool, so tests can send flag values such as 2 or 0xFF.
    Body& Flag(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    // text in a slot of width bytes, padded with zeros.
    Body& Slot(const std::string& text, std::size_t width) {
        // Text that fills the slot leaves no terminating zero, and longer text is cut at the
        // width, possibly within a UTF-8 character.
        Bytes slot(width, 0);
        std::copy_n(text.begin(), std::min(text.size(), width), slot.begin());
        bytes.insert(bytes.end(), slot.begin(), slot.end());
        return *this;
    }
    Body& Raw(const Bytes& raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    Bytes bytes;
};

// The illustrative CLIENT_INPUT layout: 16 bytes, no explicit size.
std::vector<ProtocolField> ExampleInputFields() {
    // The offsets follow from the order: the number at 0, the direction at 4 and 8, the flags at
    // 12 to 15.
    return {Field("sequence_number", 4), Field("input_x", 4),  Field("input_y", 4),   Field("is_running", 1),
            Field("is_attacking", 1),    Field("is_using", 1), Field("is_working", 1)};
}

// One player takes 36 + 5 × 4 + 4 × 1 = 60 bytes.
std::vector<ProtocolField> DeltaPlayerFields() {
    return {Field("user_id", 36),   Field("sequence_number", 4), Field("position_x", 4),
            Field("position_y", 4), Field("velocity_x", 4),      Field("velocity_y", 4),
            Field("is_running", 1), Field("is_attacking", 1),    Field("is_using", 1),
            Field("is_working", 1)};
}

// Also 60 bytes a player, but health follows the position and there is no sequence number, so the
// two records cannot be swapped.
std::vector<ProtocolField> SnapshotPlayerFields() {
    return {Field("user_id", 36),   Field("position_x", 4), Field("position_y", 4), Field("health", 4),
            Field("velocity_x", 4), Field("velocity_y", 4), Field("is_running", 1), Field("is_attacking", 1),
            Field("is_using", 1),   Field("is_working", 1)};
}

BinaryProtocolSpec ExampleSpec() {
    BinaryProtocolSpec spec;
    spec.version = "1.0";
    // No explicit size is set, so the encoder has to add up the field sizes.
    spec.clientInput = MessageSpec{};
    spec.clientInput->fields = ExampleInputFields();
    spec.deltaUpdate = MessageSpec{};
    // Time and count make a 12-byte header, and the player records start right after it.
    spec.deltaUpdate->fields = std::vector{Field("timestamp", 8), Field("player_count", 4)};
    spec.deltaUpdate->playerFields = DeltaPlayerFields();
    spec.worldSnapshot = MessageSpec{};
    spec.worldSnapshot->fields = std::vector{Field("server_time", 8), Field("player_count", 4)};
    spec.worldSnapshot->playerFields = SnapshotPlayerFields();
    return spec;
}

// The remaining flags keep their defaults; tests that need them set them afterwards.
ClientInputData Input(std::uint32_t sequence, Engine::Vector2 direction, bool running) {
    ClientInputData input;
    input.sequence_number = sequence;
    input.input = direction;
    input.is_running = running;
    return input;
}

// A delta player record in the layout of DeltaPlayerFields.
Body& DeltaPlayer(Body& body, const std::string& id, std::uint32_t sequence, Engine::Vector2 position,
                  Engine::Vector2 velocity, std::array<std::uint8_t, 4> flags) {
    // The order of the calls is the layout, so a change to DeltaPlayerFields has to be repeated
    // here. The flags follow as running, attacking, using, working.
    body.Slot(id, 36).U32(sequence).F32(position.x).F32(position.y).F32(velocity.x).F32(velocity.y);
    for (std::uint8_t flag : flags) {
        body.Flag(flag);
    }
    return body;
}

TEST(BinaryProtocolWithoutSpec, EveryOperationWritesTheErrorAndGivesNull) {
    // A layout is installed first, so the null below shows that the new runtime hides it and not
    // that none was ever set.
    BinaryProtocol::Initialize(ExampleSpec());
    const Engine::Runtime fresh;  // a new runtime starts without the layout set in the one before
    EXPECT_EQ(BinaryProtocol::ProtocolSpec(), nullptr);
    // Started after Initialize, whose own log line would otherwise be counted.
    Engine::ConsoleCapture console;
    const Bytes body = Body().I64(1).U32(0).bytes;

    EXPECT_FALSE(BinaryProtocol::SerializeClientInput(Input(1, {0, 1}, true)).has_value());
    EXPECT_FALSE(BinaryProtocol::ParseDeltaUpdate(body).has_value());
    EXPECT_FALSE(BinaryProtocol::ParseWorldSnapshot(body).has_value());

    const std::string error = "[BinaryProtocol] Протокол не инициализирован! Вызовите Initialize()";
    // One error for each of the three calls; the loop then shows that the console holds no other
    // line.
    EXPECT_EQ(console.Count(error), 3u);
    for (const Engine::ConsoleLine& line : console.Lines()) {
        EXPECT_EQ(line.level, Engine::ConsoleLevel::Error);
        EXPECT_EQ(line.text, error);
    }
}

// Installs the example layout before each test, so a layout changed by one test does not reach the
// next.
class BinaryProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { BinaryProtocol::Initialize(ExampleSpec()); }

    static void Use(const BinaryProtocolSpec& spec) { BinaryProtocol::Initialize(spec); }
};

TEST_F(BinaryProtocolTest, InitializeLogsTheVersionAndReplacesTheLayout) {
    // The fixture has already logged its own Initialize, so the capture holds just the line from
    // Use below.
    Engine::ConsoleCapture console;
    BinaryProtocolSpec spec = ExampleSpec();
    spec.version = "2.7";
    // The flag now comes first, and the direction has no field at all, which makes a message of 1
    // + 4 = 5 bytes.
    spec.clientInput->fields = std::vector{Field("is_working", 1), Field("sequence_number", 4)};
    Use(spec);

    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, Engine::ConsoleLevel::Log);
    EXPECT_EQ(console.Lines()[0].text, "[BinaryProtocol] Инициализирован протокол версии 2.7");

    ClientInputData input = Input(0x01020304, {}, false);
    input.is_working = true;
    // First the flag byte, then 0x01020304 with its lowest byte first.
    EXPECT_EQ(BinaryProtocol::SerializeClientInput(input), (Bytes{0x01, 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(BinaryProtocolTest, InitializeWithoutVersionLogsAnEmptyVersion) {
    Engine::ConsoleCapture console;
    BinaryProtocolSpec spec = ExampleSpec();
    // A missing version is no error: the line simply ends after its last space.
    spec.version.reset();
    Use(spec);
    EXPECT_EQ(console.Texts(), std::vector<std::string>{"[BinaryProtocol] Инициализирован протокол версии "});
}

TEST_F(BinaryProtocolTest, WorkedExampleEncodesSixteenBytes) {
    const auto bytes = BinaryProtocol::SerializeClientInput(Input(1, {0.0f, 1.0f}, true));
    // Sequence 1 fills bytes 0 to 3, x = 0 the next four, y = 1.0f is 00 00 80 3F at 8 to 11, and
    // the running flag is byte 12.
    const Bytes expected{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
}

TEST_F(BinaryProtocolTest, WiderDeclaredSizeLengthensTheBufferNotTheValue) {
    BinaryProtocolSpec spec = ExampleSpec();
    (*spec.clientInput->fields)[0].size = 8;
    Use(spec);
    const auto bytes = BinaryProtocol::SerializeClientInput(Input(1, {0.0f, 1.0f}, true));
    // The sizes add up to 8 + 12 = 20 bytes, but the number still advances the position by its own
    // 4. So x starts at byte 4, not 8, and the four spare bytes end up as zeros at the end.
    const Bytes expected{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x80, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
}

TEST_F(BinaryProtocolTest, AllFourFlagsSetWriteOnesInTheLastFourBytes) {
    ClientInputData input = Input(7, {0.6f, -0.8f}, true);
    input.is_attacking = input.is_using = input.is_working = true;
    const auto bytes = BinaryProtocol::SerializeClientInput(input);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 16u);
    EXPECT_THAT(Bytes(bytes->begin() + 12, bytes->end()), ::testing::ElementsAre(1, 1, 1, 1));
    // Skips the sequence number; each read moves the offset on by 4, so the second call finds y.
    std::size_t offset = 4;
    EXPECT_EQ(BinaryProtocol::ReadFloat32(*bytes, offset), 0.6f);
    EXPECT_EQ(BinaryProtocol::ReadFloat32(*bytes, offset), -0.8f);
}

TEST_F(BinaryProtocolTest, ExplicitSizeSetsTheBufferAndUnknownFieldsStayZero) {
    BinaryProtocolSpec spec = ExampleSpec();
    spec.clientInput->size = 24;
    // The unknown field skips 2 bytes, the number takes 2 to 5 and the flag is byte 6. The 17
    // bytes left up to the explicit size of 24 stay zero.
    spec.clientInput->fields =
        std::vector{Field("reserved", 2), Field("sequence_number", 4), Field("is_using", 1)};
    Use(spec);
    ClientInputData input = Input(0xAABBCCDD, {}, false);
    input.is_using = true;
    const Bytes expected{0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA, 0x01, 0, 0, 0, 0, 0,
                         0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0};
    EXPECT_EQ(BinaryProtocol::SerializeClientInput(input), expected);
}

TEST_F(BinaryProtocolTest, BufferWithoutAnySizeIsRefusedWithItsError) {
    // Three ways to have no size: no field list, an empty one, and one whose sizes add up to 0.
    // Each gives an empty result and an error line, not an exception.
    for (const auto& fields :
         {std::optional<std::vector<ProtocolField>>{}, std::optional{std::vector<ProtocolField>{}},
          std::optional{std::vector{Field("sequence_number", 0), Field("input_x", 0)}}}) {
        BinaryProtocolSpec spec = ExampleSpec();
        spec.clientInput->size = 0;  // zero counts as no size
        spec.clientInput->fields = fields;
        Use(spec);
        // Opened after Use, so that the line Initialize logs is not among the texts compared.
        Engine::ConsoleCapture console;
        EXPECT_FALSE(BinaryProtocol::SerializeClientInput(Input(1, {}, false)).has_value());
        EXPECT_EQ(console.Texts(),
                  std::vector<std::string>{
                      "[BinaryProtocol] Не удалось определить размер буфера для CLIENT_INPUT"});
    }
}

// Layouts whose CLIENT_INPUT cannot be written: the encoder fails as a whole.
TEST_F(BinaryProtocolTest, EncodingFailsWhenTheLayoutCannotHoldTheValues) {
    // Each entry spoils a fresh example layout in one way. Unlike a size of 0, which counts as no
    // size, a negative or an oversized one throws, and so does a missing section.
    const std::vector<std::function<void(BinaryProtocolSpec&)>> layouts{
        // declared sizes smaller than the values: 14 bytes for 16 bytes of values
        [](BinaryProtocolSpec& spec) { (*spec.clientInput->fields)[0].size = 2; },
        // an explicit size that is too small
        [](BinaryProtocolSpec& spec) { spec.clientInput->size = 15; },
        // an unknown field pushing the last flag past an explicit size
        [](BinaryProtocolSpec& spec) {
            // With the pad the fields need 17 bytes, so the last flag would land at offset 16, one
            // past the end.
            spec.clientInput->size = 16;
            spec.clientInput->fields->insert(spec.clientInput->fields->begin(), Field("pad", 1));
        },
        [](BinaryProtocolSpec& spec) { spec.clientInput->size = -16; },
        [](BinaryProtocolSpec& spec) { spec.clientInput->fields->push_back(Field("pad", -1)); },
        [](BinaryProtocolSpec& spec) { spec.clientInput->size = 1 << 30; },
        [](BinaryProtocolSpec& spec) { spec.clientInput.reset(); },
        // an explicit size without a field list to walk
        [](BinaryProtocolSpec& spec) {
            // The size alone would be enough to make a buffer, so the missing field list has to be
            // noticed separately.
            spec.clientInput->size = 16;
            spec.clientInput->fields.reset();
        },
    };
    for (std::size_t index = 0; index < layouts.size(); ++index) {
        BinaryProtocolSpec spec = ExampleSpec();
        layouts[index](spec);
        Use(spec);
        EXPECT_THROW(BinaryProtocol::SerializeClientInput(Input(1, {0, 1}, true)), BinaryProtocolError)
            << "layout " << index;
    }
}

TEST_F(BinaryProtocolTest, DeltaUpdateWithoutPlayersKeepsItsTimeStamp) {
    const auto update = BinaryProtocol::ParseDeltaUpdate(Body().I64(1234567890123).U32(0).bytes);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->timestamp, 1234567890123);
    // The list is present but empty: a count of 0 is not the same as having no list.
    ASSERT_TRUE(update->players.has_value());
    EXPECT_TRUE(update->players->empty());
}

TEST_F(BinaryProtocolTest, DeltaUpdateDecodesEveryPlayerWithTheHeaderTime) {
    Body body;
    // A negative time shows that all 64 bits are read as a signed value.
    body.I64(-5).U32(2);
    DeltaPlayer(body, "alpha", 41, {1.5f, -2.25f}, {3.0f, 0.0f}, {1, 0, 0, 0});
    // Edge values: the largest sequence number, a negative zero, a very large float, and flag
    // bytes other than 0 and 1.
    DeltaPlayer(body, "beta", 0xFFFFFFFF, {-0.0f, 1e30f}, {0.0f, -4.0f}, {0, 2, 0xFF, 1});
    body.Raw({0xDE, 0xAD});  // trailing bytes are ignored

    const auto update = BinaryProtocol::ParseDeltaUpdate(body.bytes);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->timestamp, -5);
    ASSERT_TRUE(update->players.has_value());
    ASSERT_EQ(update->players->size(), 2u);

    const auto& alpha = (*update->players)[0];
    EXPECT_EQ(alpha.user_id, "alpha");
    EXPECT_EQ(alpha.sequence_number, 41u);
    EXPECT_EQ(alpha.position, Engine::Vector2(1.5f, -2.25f));
    EXPECT_EQ(alpha.velocity, Engine::Vector2(3.0f, 0.0f));
    EXPECT_TRUE(alpha.is_running);
    EXPECT_FALSE(alpha.is_attacking || alpha.is_using || alpha.is_working);
    // The record has no time of its own, so each player is given the one from the header.
    EXPECT_EQ(alpha.server_time, -5);

    const auto& beta = (*update->players)[1];
    EXPECT_EQ(beta.user_id, "beta");
    EXPECT_EQ(beta.sequence_number, 0xFFFFFFFFu);
    // -0.0f compares equal to 0.0f, so the sign bit has to be checked directly.
    EXPECT_TRUE(std::signbit(beta.position.x));
    EXPECT_EQ(beta.position.y, 1e30f);
    EXPECT_FALSE(beta.is_running);
    EXPECT_TRUE(beta.is_attacking && beta.is_using && beta.is_working);  // any non-zero byte is true
    EXPECT_EQ(beta.server_time, -5);
}

TEST_F(BinaryProtocolTest, FieldsMissingFromTheLayoutKeepTheirDefaults) {
    BinaryProtocolSpec spec = ExampleSpec();
    // The header shrinks to the 4-byte count and a player to one float, so the whole body is 8
    // bytes.
    spec.deltaUpdate->fields = std::vector{Field("player_count", 4)};
    spec.deltaUpdate->playerFields = std::vector{Field("position_y", 4)};
    Use(spec);
    const auto update = BinaryProtocol::ParseDeltaUpdate(Body().U32(1).F32(9.0f).bytes);
    ASSERT_TRUE(update && update->players && update->players->size() == 1);
    const auto& player = update->players->front();
    EXPECT_EQ(update->timestamp, 0);
    EXPECT_FALSE(player.user_id.has_value());
    EXPECT_EQ(player.sequence_number, 0u);
    EXPECT_EQ(player.position, Engine::Vector2(0.0f, 9.0f));
    EXPECT_EQ(player.velocity, Engine::Vector2());

    // The player layout still has position_y, and the body still carries a float for it, which is
    // left unread because no count announces a player.
    spec.deltaUpdate->fields = std::vector{Field("timestamp", 8)};
    Use(spec);
    const auto noCount = BinaryProtocol::ParseDeltaUpdate(Body().I64(3).F32(9.0f).bytes);
    ASSERT_TRUE(noCount && noCount->players);
    EXPECT_TRUE(noCount->players->empty());  // without "player_count" there are no players
}

TEST_F(BinaryProtocolTest, UnknownFieldShiftsTheFollowingFields) {
    BinaryProtocolSpec spec = ExampleSpec();
    // The unknown field takes 3 bytes, so y starts at 4 + 3 = 7 in a record of 11 bytes. The
    // sevens would spoil y if the skip were wrong.
    spec.deltaUpdate->playerFields =
        std::vector{Field("position_x", 4), Field("reserved", 3), Field("position_y", 4)};
    Use(spec);
    const auto update =
        BinaryProtocol::ParseDeltaUpdate(Body().I64(0).U32(1).F32(1.0f).Raw({7, 7, 7}).F32(2.0f).bytes);
    ASSERT_TRUE(update && update->players && update->players->size() == 1);
    EXPECT_EQ(update->players->front().position, Engine::Vector2(1.0f, 2.0f));
}

// A name known in one message part is unknown in another and skips its declared size there.
TEST_F(BinaryProtocolTest, NamesOfOtherPartsAreSkippedBySize) {
    BinaryProtocolSpec spec = ExampleSpec();
    // Health is read as a value in snapshots but skipped in delta players, here by its declared 2
    // bytes.
    spec.deltaUpdate->playerFields = std::vector{Field("health", 2), Field("position_x", 4)};
    // The snapshot's time is named server_time, so the 3-byte timestamp in front of it is skipped
    // and the time starts at byte 3.
    spec.worldSnapshot->fields =
        std::vector{Field("timestamp", 3), Field("server_time", 8), Field("player_count", 4)};
    // A sequence number normally takes 4 bytes; here it is unknown, so the declared size of 1
    // counts.
    spec.worldSnapshot->playerFields = std::vector{Field("sequence_number", 1), Field("position_x", 4)};
    Use(spec);

    const auto update = BinaryProtocol::ParseDeltaUpdate(Body().I64(0).U32(1).Raw({9, 9}).F32(5.0f).bytes);
    ASSERT_TRUE(update && update->players && update->players->size() == 1);
    EXPECT_EQ(update->players->front().position.x, 5.0f);

    const auto snapshot =
        BinaryProtocol::ParseWorldSnapshot(Body().Raw({1, 2, 3}).I64(77).U32(1).Raw({9}).F32(6.0f).bytes);
    ASSERT_TRUE(snapshot && snapshot->players && snapshot->players->size() == 1);
    EXPECT_EQ(snapshot->timestamp, 77);
    EXPECT_EQ(snapshot->players->front().position.x, 6.0f);
}

// The layout has no name, weapon, tick, match id or game state, so the decoder supplies fixed
// values for them, such as weapon type 1 and an empty but present name.
TEST_F(BinaryProtocolTest, WorldSnapshotFillsTheFieldsTheBinaryFormLacks) {
    Body body;
    body.I64(99).U32(2);
    body.Slot("one", 36).F32(1.0f).F32(2.0f).F32(55.5f).F32(8.0f).F32(9.0f).Flag(0).Flag(1).Flag(0).Flag(1);
    body.Slot("two", 36).F32(3.0f).F32(4.0f).F32(0.0f).F32(8.0f).F32(9.0f).Flag(1).Flag(0).Flag(1).Flag(0);

    const auto snapshot = BinaryProtocol::ParseWorldSnapshot(body.bytes);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->timestamp, 99);
    EXPECT_EQ(snapshot->player_count, 2);
    EXPECT_EQ(snapshot->tick, 0);
    EXPECT_FALSE(snapshot->match_id.has_value());
    EXPECT_FALSE(snapshot->game_state.has_value());
    ASSERT_TRUE(snapshot->players && snapshot->players->size() == 2);
    const auto& one = (*snapshot->players)[0];
    EXPECT_EQ(one.user_id, "one");
    EXPECT_EQ(one.username, "");
    EXPECT_EQ(one.weapon_type, 1);
    EXPECT_EQ(one.position, Engine::Vector2(1.0f, 2.0f));
    EXPECT_EQ(one.health, 55.5f);
    EXPECT_TRUE(!one.is_running && one.is_attacking && !one.is_using && one.is_working);
    const auto& two = (*snapshot->players)[1];
    EXPECT_EQ(two.user_id, "two");
    // A health of 0 that was sent stays 0; the default applies when the layout has no health
    // field, as the next test shows.
    EXPECT_EQ(two.health, 0.0f);
    EXPECT_TRUE(two.is_running && !two.is_attacking && two.is_using && !two.is_working);
}

TEST_F(BinaryProtocolTest, SnapshotWithoutHealthGivesFullHealth) {
    BinaryProtocolSpec spec = ExampleSpec();
    // A player takes 4 + 4 = 8 bytes and the body holds three of them.
    spec.worldSnapshot->playerFields = std::vector{Field("user_id", 4), Field("position_x", 4)};
    Use(spec);
    const auto snapshot = BinaryProtocol::ParseWorldSnapshot(
        Body().I64(1).U32(3).Slot("a", 4).F32(1).Slot("b", 4).F32(2).Slot("c", 4).F32(3).bytes);
    ASSERT_TRUE(snapshot && snapshot->players && snapshot->players->size() == 3);
    for (const auto& player : *snapshot->players) {
        // All three are checked, so the default has to be set for each record and not just for the
        // first.
        EXPECT_EQ(player.health, 100.0f);
        EXPECT_EQ(player.weapon_type, 1);
        EXPECT_EQ(player.username, "");
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct SlotCase {
    std::string name;
    Bytes slot;
    std::string expected;
};

class FixedStringTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(FixedStringTest, ReadsTheSlotAndAdvancesByItsWidth) {
    const SlotCase& slotCase = GetParam();
    Bytes data = slotCase.slot;
    // Sits directly behind the slot: a read that runs too far would show it as a trailing Z in the
    // text.
    data.push_back(0x5A);  // the byte after the slot
    std::size_t offset = 0;
    const std::string text =
        BinaryProtocol::ReadFixedString(data, offset, static_cast<std::int32_t>(slotCase.slot.size()));
    EXPECT_EQ(text, slotCase.expected);
    // The offset moves by the full width even if the text ended earlier at a zero, since the next
    // field starts after the padding.
    EXPECT_EQ(offset, slotCase.slot.size());
}

// A user id slot of the same bytes reads as the same text, whatever its width (a whole id of up to
// the inline capacity takes a faster path than the others).
TEST_P(FixedStringTest, AsAUserIdSlotReadsAsTheSameText) {
    const SlotCase& slotCase = GetParam();
    BinaryProtocolSpec spec = ExampleSpec();
    // The unknown field after the id keeps more bytes behind the slot, so reading beyond the id's
    // width would pick up 0x5A bytes. A slot of width 0 works as well, as the record still has 4
    // bytes.
    spec.deltaUpdate->playerFields =
        std::vector{Field("user_id", static_cast<std::int32_t>(slotCase.slot.size())), Field("after", 4)};
    BinaryProtocol::Initialize(spec);
    const Bytes body = Body().I64(1).U32(1).Raw(slotCase.slot).U32(0x5A5A5A5A).bytes;

    Network::Data::DeltaUpdateData update;
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(body, update));
    EXPECT_EQ(update.players->front().user_id, slotCase.expected);
    // The second decode writes over an id that already holds text, which must give the same result
    // as a fresh one.
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(body, update));  // into the id it gave
    EXPECT_EQ(update.players->front().user_id, slotCase.expected);
}

Bytes Padded(const std::string& text, std::size_t width) {
    return Body().Slot(text, width).bytes;
}

// An id of width bytes: '0'..'9' repeated.
std::string Digits(std::size_t width) {
    std::string text;
    for (std::size_t index = 0; index < width; ++index) {
        // Neighbouring bytes differ, so a block copied to the wrong place shows up in the text.
        text.push_back(static_cast<char>('0' + index % 10));
    }
    return text;
}

// text with byte at index.
Bytes With(std::string text, std::size_t index, std::uint8_t byte) {
    // The index must lie inside the text. The byte may be above 0x7F or zero, to make invalid
    // UTF-8 or an early end.
    text[index] = static_cast<char>(byte);
    return Bytes(text.begin(), text.end());
}

// The expected rules: text ends at the first zero, unless the slot starts with one; then the whole
// slot is kept, zeros included. Bytes after the end are not looked at, so 'a', 'b', 0, 0xFF gives
// "ab" without a replacement character. Within the text, invalid UTF-8 turns into U+FFFD: the cut
// sequence E2 82 gives one, the surrogate ED A0 80 gives three. Widths on both sides of 16, 32 and
// 36 are included because the user id is read differently there.
INSTANTIATE_TEST_SUITE_P(
    Slots, FixedStringTest,
    ::testing::Values(
        SlotCase{"TextThenZeros", Padded("abc", 36), "abc"},
        SlotCase{"NoZeroKeepsTheWholeSlot", Bytes(36, 'x'), std::string(36, 'x')},
        SlotCase{"AllZerosKeepTheirNuls", Bytes(36, 0), std::string(36, '\0')},
        SlotCase{"LeadingZeroKeepsTheWholeSlot", Bytes{0, 'a', 0, 'b'}, std::string("\0a\0b", 4)},
        SlotCase{"EmptySlot", Bytes{}, ""}, SlotCase{"Utf8IsKept", Padded("Игрок", 16), "Игрок"},
        SlotCase{"ZeroInALaterWord", Padded("0123456789a", 36), "0123456789a"},
        SlotCase{"ZeroInTheLastBytes", Padded("0123456789", 11), "0123456789"},
        SlotCase{"BytesAfterTheZeroAreNotText", Bytes{'a', 'b', 0, 0xFF, 0xFE, 'c', 'd', 'e', 'f', 0xC3},
                 "ab"},
        SlotCase{"Utf8AfterAsciiWords", Padded("abcdefghijЖ", 36), "abcdefghijЖ"},
        SlotCase{"InvalidUtf8BecomesReplacement", Bytes{'a', 0xFF, 0xC3, 'b'},
                 "a\xEF\xBF\xBD\xEF\xBF\xBD"
                 "b"},
        SlotCase{"TruncatedSequenceIsOneReplacement", Bytes{0xE2, 0x82}, "\xEF\xBF\xBD"},
        SlotCase{"SurrogateIsReplaced", Bytes{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Whole ids around the widths the user id's fast path handles in 16-byte steps.
        SlotCase{"Whole15", Padded(Digits(15), 15), Digits(15)},
        SlotCase{"Whole16", Padded(Digits(16), 16), Digits(16)},
        SlotCase{"Whole17", Padded(Digits(17), 17), Digits(17)},
        SlotCase{"Whole32", Padded(Digits(32), 32), Digits(32)},
        SlotCase{"Whole33", Padded(Digits(33), 33), Digits(33)},
        SlotCase{"WholeUuid", Padded("5f0c7e2a-1b3d-4c8e-9a6f-100000000000", 36),
                 "5f0c7e2a-1b3d-4c8e-9a6f-100000000000"},
        SlotCase{"LongerThanTheInlineCapacity", Padded(Digits(37), 37), Digits(37)},
        SlotCase{"WideSlotWithAWholeLongId", Padded(Digits(64), 64), Digits(64)},
        SlotCase{"WideSlotWithAShortId", Padded("abc", 64), "abc"},
        SlotCase{"ZeroInTheLastByteOfAUuidSlot", Padded(Digits(35), 36), Digits(35)},
        SlotCase{"ZeroInTheMiddleStep", Padded(Digits(20), 36), Digits(20)},
        SlotCase{"HighByteInTheLastByte", With(Digits(36), 35, 0xC3), Digits(35) + "\xEF\xBF\xBD"},
        SlotCase{"HighByteInTheMiddleStep", With(Digits(36), 17, 0xFF),
                 Digits(17) + "\xEF\xBF\xBD" + Digits(36).substr(18)},
        SlotCase{"LeadingZeroOfAUuidSlotKeepsItWhole", With(Digits(36), 0, 0),
                 std::string(1, '\0') + Digits(36).substr(1)}),
    [](const ::testing::TestParamInfo<SlotCase>& paramInfo) { return paramInfo.param.name; });

TEST(BinaryProtocolHelpers, ValuesAreLittleEndianWhateverTheHost) {
    Bytes buffer(8, 0);
    std::size_t offset = 0;
    BinaryProtocol::WriteUInt32(buffer, offset, 0x11223344);
    BinaryProtocol::WriteFloat32(buffer, offset, -2.0f);
    // -2.0f has the bits 0xC0000000, so its only non-zero byte comes last. The shared offset
    // places it right after the integer.
    EXPECT_EQ(buffer, (Bytes{0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0xC0}));
    EXPECT_EQ(offset, 8u);

    // 0xFE followed by seven 0xFF bytes is -2 in two's complement.
    const Bytes negative{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    offset = 0;
    EXPECT_EQ(BinaryProtocol::ReadInt64(negative, offset), -2);
    EXPECT_EQ(offset, 8u);
}

// The offset staying put matters to callers: after a failed call it still points at the start of
// the value that did not fit.
TEST(BinaryProtocolHelpers, ReadsAndWritesPastTheEndThrowAndKeepTheOffset) {
    Bytes buffer(3, 0);
    std::size_t offset = 0;
    EXPECT_THROW(BinaryProtocol::WriteUInt32(buffer, offset, 1), BinaryProtocolError);
    EXPECT_THROW(BinaryProtocol::ReadUInt32(buffer, offset), BinaryProtocolError);
    // One byte short of the 8 that are needed.
    EXPECT_THROW(BinaryProtocol::ReadInt64(Bytes(7, 0), offset), BinaryProtocolError);
    EXPECT_THROW(BinaryProtocol::ReadFixedString(buffer, offset, 4), BinaryProtocolError);
    EXPECT_THROW(BinaryProtocol::ReadFixedString(buffer, offset, -1), BinaryProtocolError);
    EXPECT_EQ(offset, 0u);
    offset = 3;
    // A width of 0 at the very end is allowed, since nothing is read; a float at the same offset
    // is refused.
    EXPECT_EQ(BinaryProtocol::ReadFixedString(buffer, offset, 0), "");
    EXPECT_THROW(BinaryProtocol::ReadFloat32(buffer, offset), BinaryProtocolError);
    EXPECT_EQ(offset, 3u);
}

// Bodies and layouts that cannot be walked: each decode fails as a whole, for both messages.
struct MalformedCase {
    std::string name;
    // Null keeps the shared layout, for cases where the body alone is at fault.
    std::function<void(MessageSpec&)> layout;  // applied to the message's section
    Bytes body;
    std::string reason;  // part of the error's message
};

enum class Message { DeltaUpdate, WorldSnapshot };

// Each case runs against both messages, which shows that they check their input alike.
class MalformedBodyTest : public ::testing::TestWithParam<std::tuple<Message, MalformedCase>> {};

TEST_P(MalformedBodyTest, DecodeFailsAsAWhole) {
    const auto& [message, malformed] = GetParam();
    BinaryProtocolSpec spec = ExampleSpec();
    // Both messages share one test layout: an i64 time, a u32 count, then the player fields.
    spec.worldSnapshot->fields = std::vector{Field("server_time", 8), Field("player_count", 4)};
    // Both sections get the same widths, a 12-byte header and 8 bytes a player, so one body fits
    // either message.
    spec.deltaUpdate->fields = std::vector{Field("timestamp", 8), Field("player_count", 4)};
    spec.deltaUpdate->playerFields = std::vector{Field("user_id", 4), Field("position_x", 4)};
    spec.worldSnapshot->playerFields = std::vector{Field("user_id", 4), Field("position_x", 4)};
    // A reference into spec, so the change made by the case is in place when Initialize is called
    // below.
    MessageSpec& section = message == Message::DeltaUpdate ? *spec.deltaUpdate : *spec.worldSnapshot;
    if (malformed.layout) {
        malformed.layout(section);
    }
    BinaryProtocol::Initialize(spec);
    // Caught by hand because the message is checked as well as the type. Any other exception
    // leaves the handler and fails the test.
    try {
        if (message == Message::DeltaUpdate) {
            BinaryProtocol::ParseDeltaUpdate(malformed.body);
        } else {
            BinaryProtocol::ParseWorldSnapshot(malformed.body);
        }
        ADD_FAILURE() << "decoded without an error";
    } catch (const BinaryProtocolError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(malformed.reason));
    }
}

// One player of the shared layout: a 4-byte id slot and x.
Bytes Header(std::uint32_t count) {
    // The time is a fixed 1; the count can claim more players than the body holds.
    return Body().I64(1).U32(count).bytes;
}
// 8 bytes: four letters that fill the id slot without a zero, then one float.
Bytes OnePlayer() {
    return Body().Slot("abcd", 4).F32(1.0f).bytes;
}

std::vector<MalformedCase> MalformedCases() {
    // Being constexpr, it can be used in the lambda below without a capture.
    constexpr std::int32_t HUGE_WIDTH = std::numeric_limits<std::int32_t>::max();
    std::vector<MalformedCase> cases;
    cases.push_back({"EmptyBody", nullptr, {}, "needs 8 bytes at offset 0"});
    // The time is complete, so the error names offset 8, where two of the count's four bytes are
    // there.
    cases.push_back(
        {"HeaderCutInTheCount", nullptr, Body().I64(1).Raw({1, 0}).bytes, "needs 4 bytes at offset 8"});
    // Two players need 16 bytes, but 8 + 3 = 11 are left.
    cases.push_back({"SecondPlayerCutShort", nullptr,
                     Body().Raw(Header(2)).Raw(OnePlayer()).Raw({1, 2, 3}).bytes,
                     "player count 2 does not fit"});
    // The largest count there is, with a single player behind it: it has to be refused from the
    // sizes, before room is made for that many records.
    cases.push_back({"CountLargerThanTheBody", nullptr, Body().Raw(Header(0xFFFFFFFF)).Raw(OnePlayer()).bytes,
                     "player count 4294967295 does not fit"});
    // The slot wants 64 bytes where 8 are left after the header.
    cases.push_back({"StringSlotPastTheEnd",
                     [](MessageSpec& section) { section.playerFields = std::vector{Field("user_id", 64)}; },
                     Body().Raw(Header(1)).Raw(OnePlayer()).bytes, "longer than the body"});
    cases.push_back({"NegativeStringWidth",
                     [](MessageSpec& section) { section.playerFields = std::vector{Field("user_id", -4)}; },
                     Body().Raw(Header(1)).Raw(OnePlayer()).bytes, "negative size -4"});
    // A negative skip would move the reading position back before the start of the body.
    cases.push_back(
        {"NegativeUnknownFieldInTheHeader",
         [](MessageSpec& section) { section.fields->insert(section.fields->begin(), Field("reserved", -8)); },
         Header(0), "negative size -8"});
    // The 12 header bytes are used up by the time and the count, so nothing is left for the extra
    // field.
    cases.push_back({"UnknownHeaderFieldPastTheEnd",
                     [](MessageSpec& section) { section.fields->push_back(Field("reserved", 100)); },
                     Header(0), "\"reserved\" needs 100 bytes"});
    // Players of width 0 need no bytes, so a million of them would pass a plain size comparison.
    // The count must still be refused, or 12 bytes would produce a million records.
    cases.push_back({"PlayersOfNoWidth",
                     [](MessageSpec& section) { section.playerFields = std::vector<ProtocolField>{}; },
                     Header(1000000), "player count 1000000 does not fit"});
    cases.push_back({"PlayersWithoutAFieldList", [](MessageSpec& section) { section.playerFields.reset(); },
                     Body().Raw(Header(1)).Raw(OnePlayer()).bytes, "has no playerFields"});
    cases.push_back({"HeaderWithoutAFieldList", [](MessageSpec& section) { section.fields.reset(); },
                     Header(0), "has no fields"});
    // The two widths add up to 4294967294, which does not fit in 32 signed bits and would wrap to
    // -2 there. The sum has to be made in a wider type for the check to hold.
    cases.push_back({"HugePlayerFieldWidths",
                     [](MessageSpec& section) {
                         section.playerFields = std::vector{Field("a", HUGE_WIDTH), Field("b", HUGE_WIDTH)};
                     },
                     Body().Raw(Header(2)).Raw(OnePlayer()).bytes, "longer than the body"});
    return cases;
}

// Combines both messages with the whole case list. The name function puts the message in front, as
// the case names repeat for the second message.
INSTANTIATE_TEST_SUITE_P(Bodies, MalformedBodyTest,
                         ::testing::Combine(::testing::Values(Message::DeltaUpdate, Message::WorldSnapshot),
                                            ::testing::ValuesIn(MalformedCases())),
                         [](const ::testing::TestParamInfo<std::tuple<Message, MalformedCase>>& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param) == Message::DeltaUpdate
                                                    ? "DeltaUpdate"
                                                    : "WorldSnapshot") +
                                    std::get<1>(paramInfo.param).name;
                         });

TEST_F(BinaryProtocolTest, MissingSectionFailsTheDecode) {
    BinaryProtocolSpec spec = ExampleSpec();
    spec.deltaUpdate.reset();
    spec.worldSnapshot.reset();
    Use(spec);
    // A valid message without players, so the missing section is the one thing that can fail. This
    // throws, while having no layout at all gives an empty result.
    const Bytes body = Header(0);
    EXPECT_THROW(BinaryProtocol::ParseDeltaUpdate(body), BinaryProtocolError);
    EXPECT_THROW(BinaryProtocol::ParseWorldSnapshot(body), BinaryProtocolError);
}

// Decoding into a record that holds an earlier message leaves nothing of that message behind.
TEST_F(BinaryProtocolTest, DecodingIntoAnEarlierRecordGivesWhatAFreshDecodeGives) {
    Body first;
    first.I64(1).U32(3);
    for (const char* id : {"first-player-with-a-long-id-0000001", "b", "c"}) {
        // Flags and numbers are all non-zero, so anything left over from this message would be
        // visible later.
        DeltaPlayer(first, id, 9, {1, 2}, {3, 4}, {1, 1, 1, 1});
    }
    Network::Data::DeltaUpdateData update;
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(first.bytes, update));
    ASSERT_EQ(update.players->size(), 3u);

    Body sameLengths;  // ids as long as the ones they replace, and one longer
    // Two players after three, so the list has to shrink as well.
    sameLengths.I64(2).U32(2);
    DeltaPlayer(sameLengths, "other-player-with-a-long-id-0000002", 1, {}, {}, {0, 0, 0, 0});
    DeltaPlayer(sameLengths, "bbbbbbbbbbbbbbbbbbbbbbbbb", 1, {}, {}, {0, 0, 0, 0});
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(sameLengths.bytes, update));
    // ToJson is used to compare the records in one go, with a fresh decode as the reference.
    EXPECT_EQ(update.ToJson(), BinaryProtocol::ParseDeltaUpdate(sameLengths.bytes)->ToJson());

    BinaryProtocolSpec spec = ExampleSpec();
    // The new layout has neither id nor flags, so the decoder writes none of them and has to put
    // them back to their defaults itself.
    spec.deltaUpdate->playerFields = std::vector{Field("position_y", 4)};
    Use(spec);
    const Bytes second = Body().I64(2).U32(1).F32(5.0f).bytes;
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(second, update));
    EXPECT_EQ(update.ToJson(), BinaryProtocol::ParseDeltaUpdate(second)->ToJson());
    ASSERT_EQ(update.players->size(), 1u);
    EXPECT_FALSE(update.players->front().user_id.has_value());
    EXPECT_FALSE(update.players->front().is_running);

    // The same check for snapshots: match id and tick have no field in the layout, so the old
    // values vanish only if the decoder resets them.
    Network::Data::WorldSnapshotData snapshot;
    snapshot.match_id = "old";
    snapshot.tick = 12;
    // Two earlier players, while the message below brings one.
    snapshot.players.emplace(2);
    (*snapshot.players)[0].user_id = "old";
    (*snapshot.players)[0].health = 3.0f;
    Body body;
    body.I64(7).U32(1).Slot("one", 36).F32(1).F32(2).F32(50).F32(0).F32(0).Flag(1).Flag(0).Flag(0).Flag(0);
    ASSERT_TRUE(BinaryProtocol::ParseWorldSnapshotInto(body.bytes, snapshot));
    EXPECT_EQ(snapshot.ToJson(), BinaryProtocol::ParseWorldSnapshot(body.bytes)->ToJson());
}

TEST_F(BinaryProtocolTest, FailedDecodeIntoARecordLeavesItAsItWas) {
    Body body;
    body.I64(1).U32(1);
    DeltaPlayer(body, "kept", 9, {1, 2}, {3, 4}, {1, 0, 0, 0});
    Network::Data::DeltaUpdateData update;
    ASSERT_TRUE(BinaryProtocol::ParseDeltaUpdateInto(body.bytes, update));
    // Taken before the failing call, as the text to compare the record with afterwards.
    const std::string before = update.ToJson();

    Body cut;  // two players announced, one there
    // Another time and another id than the kept message, so even a partly written header or first
    // player would change the JSON.
    cut.I64(2).U32(2);
    DeltaPlayer(cut, "lost", 1, {}, {}, {0, 0, 0, 0});
    // The players need 2 × 60 = 120 bytes and 60 are there, so the count is refused although the
    // first player is complete.
    EXPECT_THROW(BinaryProtocol::ParseDeltaUpdateInto(cut.bytes, update), BinaryProtocolError);
    EXPECT_EQ(update.ToJson(), before);
}

TEST_F(BinaryProtocolTest, ExactlyFittingPlayersDecode) {
    BinaryProtocolSpec spec = ExampleSpec();
    spec.deltaUpdate->playerFields = std::vector{Field("user_id", 4), Field("position_x", 4)};
    Use(spec);
    // 12 + 2 × 8 = 28 bytes with nothing to spare: the edge at which the fit check must still
    // accept. The malformed case with the second player cut short is the other side of it.
    const auto update =
        BinaryProtocol::ParseDeltaUpdate(Body().Raw(Header(2)).Raw(OnePlayer()).Raw(OnePlayer()).bytes);
    ASSERT_TRUE(update && update->players);
    EXPECT_EQ(update->players->size(), 2u);
}

}  // namespace
