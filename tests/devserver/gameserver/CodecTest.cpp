/*
 * Pins the wire format byte by byte, with layouts and bodies made by hand instead of the shipped
 * documents. The two MatchCodec tests cover opposite directions, decoding a client input and
 * encoding a delta update, and the last test covers the verdicts on the JSON envelope around such
 * bodies. They share no state and need no server.
 */
#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/MatchCodec.h"
#include "devserver/gameserver/RealtimeEnvelope.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace Devserver::Nakama;

TEST(MatchCodec, BinaryInputWalkTakesValueWidthsForKnownNamesAndDeclaredSizesForOthers) {
    MessageLayout layout;
    // sequence_number declares 8 bytes but the body holds 4. Following the declaration would
    // swallow the 3 reserved bytes and the first byte of input_x, and the later values would be
    // off.
    layout.fields = {
        {"sequence_number", 8}, {"reserved", 3}, {"input_x", 4}, {"input_y", 4}, {"is_running", 1}};
    std::string body;
    // Little-endian: 42 becomes 2A 00 00 00.
    auto u32 = [&body](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            body += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    u32(42);                                   // sequence_number: 4 bytes, whatever is declared
    body += std::string(3, '\x7f');            // reserved: skipped by its declared size
    u32(std::bit_cast<std::uint32_t>(0.6f));   // input_x
    u32(std::bit_cast<std::uint32_t>(-0.8f));  // input_y
    body += '\x02';                            // any non-zero flag byte is true
    const auto input = MatchCodec::DecodeClientInputBinary(body, layout);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->sequenceNumber, 42u);
    EXPECT_FLOAT_EQ(static_cast<float>(input->x), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(input->y), -0.8f);
    EXPECT_TRUE(input->isRunning);

    EXPECT_FALSE(MatchCodec::DecodeClientInputBinary(body.substr(0, body.size() - 1), layout))
        << "a body that ends before the walk does is refused";
}

TEST(MatchCodec, BinaryDeltaWritesFixedWidthIdsAndZeroesUnknownFields) {
    MessageLayout layout;
    layout.fields = {{"timestamp", 8}, {"player_count", 4}};
    layout.playerFields = {{"user_id", 5}, {"padding", 2}, {"sequence_number", 4}, {"is_working", 1}};
    PlayerView player;
    player.userId = "abc";
    player.sequenceNumber = 7;
    player.isWorking = true;
    const auto body = MatchCodec::EncodeDeltaUpdateBinary(0x0102030405060708, {player}, layout);
    ASSERT_TRUE(body);
    // The lengths are passed because the literals contain zero bytes, which would otherwise end
    // them. The id abc is filled up to its 5 bytes with zeros, so the next field starts at a fixed
    // offset.
    const std::string expected = std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                                 std::string("\x01\0\0\0", 4) + std::string("abc\0\0", 5) +
                                 std::string(2, '\0') + std::string("\x07\0\0\0", 4) + "\x01";
    EXPECT_EQ(*body, expected);
}

TEST(RealtimeEnvelope, ReadsOpCodesAsStringsOrIntegersAndNothingElse) {
    // The op code is 2^53 + 1, which a double cannot hold; a detour through one would end in 992
    // instead of 993.
    const auto asString =
        ReadClientEnvelope(R"({"match_data_send":{"match_id":"a.b","op_code":"9007199254740993"}})");
    ASSERT_EQ(asString.verdict, EnvelopeVerdict::Accepted);
    EXPECT_EQ(asString.envelope.opCode, 9007199254740993LL);
    EXPECT_EQ(ReadClientEnvelope(R"({"match_data_send":{"match_id":"a.b","op_code":7}})").envelope.opCode, 7);
    EXPECT_EQ(ReadClientEnvelope(R"({"match_data_send":{"match_id":"a.b","op_code":7.5}})").verdict,
              EnvelopeVerdict::Malformed);
    // A well-formed envelope with a message that is not handled gets a verdict of its own, apart
    // from Malformed.
    EXPECT_EQ(ReadClientEnvelope(R"({"cid":"1","channel_join":{}})").verdict, EnvelopeVerdict::Unsupported);
}

}  // namespace
