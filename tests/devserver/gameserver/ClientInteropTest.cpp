// The server's documents and match bodies read with the client's own records and codec, and the client's
// bodies read by the server: both sides of the wire agree.
#include "devserver/gameserver/ConfigDocuments.h"
#include "devserver/gameserver/GameServerSettings.h"
#include "devserver/gameserver/MatchCodec.h"
#include "game/core/Configs/AppConfig.h"
#include "game/core/Configs/MapsConfig.h"
#include "game/core/Configs/PlayerConfig.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using namespace Devserver::Nakama;

// Reads one shipped document by its name without the extension. A missing file leaves the stream
// unreadable, and parse then throws, so the calling test fails instead of going on with an empty
// document.
nlohmann::json Document(const std::string& name) {
    std::ifstream file(Devserver::GameServerSettings::DefaultConfigDirectory() / (name + ".json"));
    return nlohmann::json::parse(file);
}

// The numbers are exact in a 32-bit float (4.25, -1.5, 3.0, 80.0), so narrowing the server's
// doubles on the wire loses nothing. The id has 36 characters, the length of a textual UUID.
// isAttacking is left unset: the binary test expects it to arrive as false next to two flags that
// are true.
PlayerView SamplePlayer() {
    PlayerView player;
    player.userId = "6f1c3c2a-0000-4000-8000-000000000001";
    player.username = "alice";
    player.sequenceNumber = 42;
    player.x = 4.25;
    player.y = -1.5;
    player.velocityX = 3.0;
    player.isRunning = true;
    player.isWorking = true;
    player.health = 80.0;
    return player;
}

class ClientInterop : public ::testing::Test {
protected:
    // Both sides get their settings from the same directory: configs is the server's reading, and
    // the client's codec is given the layouts of app_config as the client parses them. The codec
    // is used through static functions that take no layout, so Initialize has to come before a
    // test serializes or parses. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        configs = std::make_unique<ConfigDocuments>(
            ConfigDocuments::Load(Devserver::GameServerSettings::DefaultConfigDirectory()));
        const auto app = Document("app_config").get<Configs::AppConfig>();
        ASSERT_NE(app.BinaryProtocol(), nullptr);
        Network::Binary::BinaryProtocol::Initialize(*app.BinaryProtocol());
    }

    std::unique_ptr<ConfigDocuments> configs;
};

// Compares two built-in defaults, with no document or running server involved; changing one of
// them alone fails here.
TEST_F(ClientInterop, ServerKeyDefaultIsTheClientsBuiltInKey) {
    EXPECT_EQ(Devserver::GameServerSettings{}.serverKey, Configs::EndpointSettings::Defaults().nakamaKey);
}

// The client hands out these numbers as float and the server as double, so the server's side is
// narrowed before the comparison. For the maps, the number of entries and the first id are
// compared.
TEST_F(ClientInterop, ClientReadsTheConfigurationDocumentsWithTheValuesTheServerObeys) {
    const auto app = Document("app_config").get<Configs::AppConfig>();
    EXPECT_FLOAT_EQ(app.TickRate(), static_cast<float>(configs->TickRate()));
    EXPECT_EQ(app.UseBinaryProtocol(), configs->UseBinaryProtocol());
    EXPECT_EQ(app.MaxInputQueueSize(), configs->MaxInputQueueSize());
    ASSERT_NE(app.ClientInterpolation(), nullptr);
    const auto player = Document("player_config").get<Configs::PlayerConfig>();
    EXPECT_FLOAT_EQ(player.PlayerWalkingSpeed(), static_cast<float>(configs->WalkingSpeed()));
    EXPECT_FLOAT_EQ(player.PlayerRunningSpeed(), static_cast<float>(configs->RunningSpeed()));
    const auto maps = Document("maps_config").get<Configs::MapsConfig>();
    ASSERT_TRUE(maps.Maps());
    ASSERT_EQ(maps.Maps()->size(), configs->MapIds().size());
    EXPECT_EQ(maps.Maps()->at(0).MapId(), configs->MapIds().at(0));
}

// The client serializes, and the server decodes with the layout from its own reading of
// app_config. is_attacking stays unset while is_running and is_using are true, so a shifted or
// swapped flag byte shows up as a wrong value.
TEST_F(ClientInterop, BinaryClientInputOfTheClientIsReadByTheServer) {
    Network::Data::ClientInputData input;
    input.sequence_number = 7;
    input.input = {0.6f, -0.8f};
    input.is_running = true;
    input.is_using = true;
    const auto bytes = Network::Binary::BinaryProtocol::SerializeClientInput(input);
    ASSERT_TRUE(bytes);
    const auto read = MatchCodec::DecodeClientInputBinary(std::string(bytes->begin(), bytes->end()),
                                                          *configs->Binary()->clientInput);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sequenceNumber, 7u);
    EXPECT_FLOAT_EQ(static_cast<float>(read->x), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(read->y), -0.8f);
    EXPECT_TRUE(read->isRunning);
    EXPECT_FALSE(read->isAttacking);
    EXPECT_TRUE(read->isUsing);

    // The same input once more as JSON, so both encodings are held to one set of values.
    const auto json = MatchCodec::DecodeClientInputJson(input.ToJson());
    ASSERT_TRUE(json);
    EXPECT_EQ(json->sequenceNumber, 7u);
    EXPECT_FLOAT_EQ(static_cast<float>(json->y), -0.8f);
}

TEST_F(ClientInterop, BinaryDeltaAndSnapshotOfTheServerAreReadByTheClient) {
    const PlayerView player = SamplePlayer();
    // Two equal players, of which the second is checked: it is read correctly only if writer and
    // reader agree on the length of an entry. The timestamp 1234567890123 is larger than 32 bits
    // can hold, so a truncated field would fail too.
    const auto delta =
        MatchCodec::EncodeDeltaUpdateBinary(1234567890123, {player, player}, *configs->Binary()->deltaUpdate);
    ASSERT_TRUE(delta);
    const std::vector<std::uint8_t> deltaBytes(delta->begin(), delta->end());
    const auto update = Network::Binary::BinaryProtocol::ParseDeltaUpdate(deltaBytes);
    ASSERT_TRUE(update && update->players);
    EXPECT_EQ(update->timestamp, 1234567890123);
    ASSERT_EQ(update->players->size(), 2u);
    const auto& entry = update->players->at(1);
    EXPECT_EQ(entry.user_id, player.userId);
    EXPECT_EQ(entry.sequence_number, 42u);
    EXPECT_FLOAT_EQ(entry.position.x, 4.25f);
    EXPECT_FLOAT_EQ(entry.position.y, -1.5f);
    EXPECT_FLOAT_EQ(entry.velocity.x, 3.0f);
    EXPECT_TRUE(entry.is_running);
    EXPECT_TRUE(entry.is_working);
    EXPECT_FALSE(entry.is_attacking);

    const auto snapshot =
        MatchCodec::EncodeWorldSnapshotBinary(99, {player}, *configs->Binary()->worldSnapshot);
    ASSERT_TRUE(snapshot);
    const std::vector<std::uint8_t> snapshotBytes(snapshot->begin(), snapshot->end());
    const auto world = Network::Binary::BinaryProtocol::ParseWorldSnapshot(snapshotBytes);
    ASSERT_TRUE(world && world->players);
    EXPECT_EQ(world->timestamp, 99);
    EXPECT_EQ(world->player_count, 1);
    EXPECT_EQ(world->players->at(0).user_id, player.userId);
    EXPECT_FLOAT_EQ(world->players->at(0).health, 80.0f);
    EXPECT_FLOAT_EQ(world->players->at(0).position.x, 4.25f);
}

TEST_F(ClientInterop, JsonDeltaAndSnapshotOfTheServerAreReadByTheClient) {
    const PlayerView player = SamplePlayer();
    const auto update =
        Network::Data::DeltaUpdateData::FromJson(MatchCodec::EncodeDeltaUpdateJson(5, {player}));
    ASSERT_TRUE(update.players);
    EXPECT_EQ(update.players->at(0).user_id, player.userId);
    EXPECT_EQ(update.players->at(0).sequence_number, 42u);
    EXPECT_FLOAT_EQ(update.players->at(0).position.y, -1.5f);
    // The 5 given for the whole update comes back in the player's entry.
    EXPECT_EQ(update.players->at(0).server_time, 5);

    const auto world = Network::Data::WorldSnapshotData::FromJson(
        MatchCodec::EncodeWorldSnapshotJson("m.nakama", "in_progress", {player}, 20, 5));
    ASSERT_TRUE(world.players);
    EXPECT_EQ(world.match_id, "m.nakama");
    EXPECT_EQ(world.tick, 20);
    EXPECT_EQ(world.players->at(0).username, "alice");
    // SamplePlayer sets no weapon, so 1 is what arrives for a player whose weapon was left alone.
    EXPECT_EQ(world.players->at(0).weapon_type, 1);
}

}  // namespace
