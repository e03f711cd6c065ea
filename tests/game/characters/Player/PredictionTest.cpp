#include "game/characters/Player/PlayerController.h"

#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/time/Time.h"
#include "game/match/Services/NetworkingManager.h"
#include "tests/game/characters/Player/PlayerScene.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace CharactersTest {
namespace {

using Characters::Player::PlayerController;
using Engine::Vector2;
using Engine::Input::InputSystem;
using Engine::Input::Key;
using Network::Data::ClientInputData;
using Network::Data::PlayerPositionUpdate;

constexpr float WALKING = 3.0f;
constexpr float RUNNING = 5.5f;
constexpr float PLAYER_RADIUS = 0.3f;

// An authoritative server on the test's clock with the devserver's rules: an input reaches it after
// the one-way latency (plus jitter; order kept, as over one socket), each tick of 1/20 s applies the
// newest input that has arrived (unit direction, walking or running speed), and each tick's update
// reaches the client after the latency again. A wall at wallX that only the server knows stops it.
class ScriptedServer {
public:
    ScriptedServer(double latencySeconds, double jitterSeconds, std::optional<float> wall)
        : latency(latencySeconds), jitter(jitterSeconds), wallX(wall) {}

    void Receive(double now, const ClientInputData& input) {
        inputArrival = std::max(inputArrival, now + Delay());
        inFlight.emplace_back(inputArrival, input);
    }

    // Runs the ticks due by now and hands the client the updates that have reached it.
    void Advance(double now, PlayerController& player) {
        while (nextTick <= now) {
            Tick();
        }
        while (!toClient.empty() && toClient.front().first <= now) {
            player.OnServerUpdate(toClient.front().second);
            toClient.pop_front();
        }
    }

    Vector2 Position() const { return position; }

private:
    double Delay() { return latency + std::uniform_real_distribution<double>(-jitter, jitter)(random); }

    void Tick() {
        while (!inFlight.empty() && inFlight.front().first <= nextTick) {
            current = inFlight.front().second;
            inFlight.pop_front();
        }
        if (current.input.SqrMagnitude() > 0.01f) {
            position += current.input.Normalized() * ((current.is_running ? RUNNING : WALKING) / 20.0f);
            if (wallX) {
                position.x = std::min(position.x, *wallX - PLAYER_RADIUS);
            }
        }
        PlayerPositionUpdate update;
        update.user_id = "local";
        update.sequence_number = current.sequence_number;
        update.position = position;
        updateArrival = std::max(updateArrival, nextTick + Delay());
        toClient.emplace_back(updateArrival, update);
        nextTick += 0.05;
    }

    double latency;
    double jitter;
    std::optional<float> wallX;
    std::mt19937 random{12};
    std::deque<std::pair<double, ClientInputData>> inFlight;
    std::deque<std::pair<double, PlayerPositionUpdate>> toClient;
    double inputArrival = 0.0;
    double updateArrival = 0.0;
    double nextTick = 0.0;
    ClientInputData current;
    Vector2 position;
};

// The local player in a running match, its inputs going to the fake game-server client.
class Prediction : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = LoadedConfig(R"({"playerWalkingSpeed": 3, "playerRunningSpeed": 5.5})");
        config->LoadAppConfig(AppConfigText());
        PreparePlayerScene(harness, config);
        harness.Project().BindInstance<Interfaces::INakamaService>(nakama);
        harness.Project().Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
        harness.Project().Resolve<Interfaces::INetworkingManager>()->SetCurrentMatchId("match-1");
        player = SpawnLocalPlayer(harness, Engine::Vector3{});
        ASSERT_NE(player, nullptr);
        harness.Step(3);
        ASSERT_GT(player->WalkingSpeed(), 0.0f);
    }
    void TearDown() override { TearDownPlayerScene(harness); }

    // The shipped send interval of 0.1 s.
    virtual std::string AppConfigText() const { return R"({"clientInterpolation": {"sendInterval": 0.1}})"; }

    static double Now() { return Engine::Time::Time::GameTime(); }
    // Frames of 1/60 s for the given seconds; after each frame the server (when set) runs.
    void Run(double seconds, ScriptedServer* server = nullptr) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0 + 0.5); ++frame) {
            harness.Step(1);
            if (server != nullptr) {
                server->Advance(Now(), *player);
            }
        }
    }
    PlayerPositionUpdate Ack(std::uint32_t sequence, Vector2 position) const {
        PlayerPositionUpdate update;
        update.user_id = "local";
        update.sequence_number = sequence;
        update.position = position;
        return update;
    }

    TestSupport::FrameHarness harness{PlayerSceneHooks()};
    Engine::Input::Keyboard& keyboard = InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    Engine::Input::Gamepad& gamepad = InputSystem::AddDevice<Engine::Input::Gamepad>("Gamepad");
    std::shared_ptr<MatchTests::FakeNakamaService> nakama = std::make_shared<MatchTests::FakeNakamaService>();
    PlayerController* player = nullptr;
};

TEST_F(Prediction, SendsRisingSequenceNumbersAtMostTenPerSecondWithUnitDirections) {
    gamepad.QueueValue("leftStick", Vector2(0.5f, 0.0f));
    Run(1.0);
    gamepad.QueueValue("leftStick", Vector2(0.05f, 0.05f));  // inside the dead zone: the player stands
    Run(0.5);

    const auto& sent = nakama->sentInputs;
    ASSERT_GE(sent.size(), 13u);
    EXPECT_LE(sent.size(), 16u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].data.sequence_number, i + 1);
        EXPECT_EQ(sent[i].matchId, "match-1");
        EXPECT_FALSE(sent[i].useBinaryProtocol);
    }
    EXPECT_EQ(sent[3].data.input, Vector2(1.0f, 0.0f));  // a half-pushed stick is sent as a unit direction
    // What the server gets for a push the client ignores is no direction, or the server would walk.
    EXPECT_EQ(sent.back().data.input, Vector2(0.0f, 0.0f));
    EXPECT_EQ(player->InputHistory().size(), sent.size());
}

TEST_F(Prediction, SendsNothingWithoutAMatchAndKeepsItsSequenceAcrossMatches) {
    harness.Project().Resolve<Interfaces::INetworkingManager>()->SetCurrentMatchId(std::nullopt);
    const std::uint32_t sequence = player->CurrentSequenceNumber();
    nakama->sentInputs.clear();
    Run(0.5);
    EXPECT_TRUE(nakama->sentInputs.empty());
    EXPECT_EQ(player->CurrentSequenceNumber(), sequence);
    harness.Project().Resolve<Interfaces::INetworkingManager>()->SetCurrentMatchId("match-2");
    Run(0.25);
    ASSERT_FALSE(nakama->sentInputs.empty());
    EXPECT_EQ(nakama->sentInputs.front().data.sequence_number, sequence + 1);
    EXPECT_EQ(nakama->sentInputs.front().matchId, "match-2");
}

// Updates handed straight to the player: which ones move it, and what they leave in the history.
TEST_F(Prediction, AnUpdateMovesThePlayerOnlyWhenTheAcknowledgedPathIsOffByMoreThanTheThreshold) {
    keyboard.QueueKey(Key::D, true);
    Run(1.0);
    keyboard.QueueKey(Key::D, false);
    Run(0.3);
    const auto history = player->InputHistory();
    ASSERT_GE(history.size(), 12u);
    const Vector2 here = player->Position();

    // Not in the history: nothing changes.
    player->OnServerUpdate(Ack(999, {50.0f, 0.0f}));
    EXPECT_EQ(player->Position(), here);
    EXPECT_EQ(player->InputHistory().size(), history.size());

    // On the path of the acknowledged input, however far behind the current position: no correction.
    const auto& third = history[2];
    player->OnServerUpdate(Ack(third.sequenceNumber, third.position + Vector2(0.1f, 0.0f)));
    EXPECT_EQ(player->Position(), here);
    EXPECT_EQ(player->CorrectionCount(), 0);
    EXPECT_EQ(player->InputHistory().front().sequenceNumber, third.sequenceNumber + 1);

    // Exactly the threshold off that path: still none.
    const auto& fifth = history[4];
    player->OnServerUpdate(Ack(fifth.sequenceNumber, history[5].position + Vector2(0.0f, 1.0f)));
    EXPECT_EQ(player->CorrectionCount(), 0);

    // Off by more: the player goes to the server's position plus what it has moved since.
    const auto& sixth = history[5];
    const Vector2 since = here - history[6].position;
    player->OnServerUpdate(Ack(sixth.sequenceNumber, history[6].position + Vector2(0.0f, -2.0f)));
    EXPECT_EQ(player->CorrectionCount(), 1);
    EXPECT_NEAR(player->Position().x, history[6].position.x + since.x, 1e-4f);
    EXPECT_NEAR(player->Position().y, history[6].position.y - 2.0f + since.y, 1e-4f);
    EXPECT_EQ(player->InputHistory().front().sequenceNumber, sixth.sequenceNumber + 1);

    // The newest entry acknowledged while the player stands: it goes to the server's position.
    const auto newest = player->InputHistory().back();
    player->OnServerUpdate(Ack(newest.sequenceNumber, {4.0f, 4.0f}));
    EXPECT_EQ(player->Position(), Vector2(4.0f, 4.0f));
    EXPECT_TRUE(player->InputHistory().empty());
    Run(0.1);
    EXPECT_NEAR(player->Position().x, 4.0f, 1e-3f);  // the body took the new place, it did not pull back
}

class SmallHistory : public Prediction {
    std::string AppConfigText() const override { return R"({"network": {"maxInputQueueSize": 5}})"; }
};

TEST_F(SmallHistory, KeepsOnlyTheNewestEntries) {
    Run(1.0);
    const auto& history = player->InputHistory();
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history.back().sequenceNumber, player->CurrentSequenceNumber());
    EXPECT_EQ(history.front().sequenceNumber, player->CurrentSequenceNumber() - 4);
}

class BinaryInputs : public Prediction {
    std::string AppConfigText() const override {
        return R"({"network": {"useBinaryProtocol": true}, "clientInterpolation": {"sendInterval": 0.1}})";
    }
};

TEST_F(BinaryInputs, AreHandedOverForTheBinaryLayout) {
    Run(0.5);
    ASSERT_FALSE(nakama->sentInputs.empty());
    for (const auto& sent : nakama->sentInputs) {
        EXPECT_TRUE(sent.useBinaryProtocol);
    }
}

class BrokenTickRate : public Prediction {
    // No send interval of its own: the interval comes from the tick rate.
    std::string AppConfigText() const override { return R"({"network": {"tickRate": 0}})"; }
};

TEST_F(BrokenTickRate, SendsAtTheDefaultRate) {
    Run(1.0);
    EXPECT_GE(nakama->sentInputs.size(), 15u);  // 1 / 20 s apart
    EXPECT_LE(nakama->sentInputs.size(), 21u);
}

// A walk with the server's rules under latency and jitter, then a stop; in the wall case the server
// knows a wall in the path that the client does not.
struct LatencyCase {
    std::string name;
    double latency;
    double jitter;
    bool running;
    std::optional<float> serverWall;
};

class PredictionUnderLatency : public Prediction, public ::testing::WithParamInterface<LatencyCase> {};

TEST_P(PredictionUnderLatency, CorrectsOnlyWhereTheRulesDisagreeAndEndsAtTheServersPosition) {
    const LatencyCase& scenario = GetParam();
    ScriptedServer server(scenario.latency, scenario.jitter, scenario.serverWall);
    nakama->onClientInput = [&](const auto& sent) { server.Receive(Now(), sent.data); };

    if (scenario.running) {
        keyboard.QueueKey(Key::LeftShift, true);
    }
    keyboard.QueueKey(Key::D, true);
    Run(1.0, &server);
    keyboard.QueueKey(Key::D, false);
    keyboard.QueueKey(Key::W, true);
    Run(1.0, &server);
    const int correctionsWhileMoving = player->CorrectionCount();
    keyboard.QueueKey(Key::W, false);
    keyboard.QueueKey(Key::LeftShift, false);
    Run(1.0, &server);

    if (scenario.serverWall) {
        EXPECT_GE(correctionsWhileMoving, 1);
        EXPECT_LE(player->Position().x, *scenario.serverWall);
    } else {
        EXPECT_EQ(correctionsWhileMoving, 0);
        EXPECT_LE(player->CorrectionCount(), 1);  // at most the stop, which the send interval rounds
        EXPECT_GT(player->Position().x, 2.0f);
    }
    EXPECT_LT(Vector2::Distance(player->Position(), server.Position()), 0.05f)
        << "client " << player->Position().x << "," << player->Position().y << " server "
        << server.Position().x << "," << server.Position().y;
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, PredictionUnderLatency,
    ::testing::Values(LatencyCase{"Walking100ms", 0.1, 0.0, false, std::nullopt},
                      LatencyCase{"Running100msJitter30ms", 0.1, 0.03, true, std::nullopt},
                      LatencyCase{"Running250msJitter30ms", 0.25, 0.03, true, std::nullopt},
                      LatencyCase{"ServerOnlyWall100msJitter30ms", 0.1, 0.03, false, 1.5f}),
    TestSupport::ByName());

}  // namespace
}  // namespace CharactersTest
