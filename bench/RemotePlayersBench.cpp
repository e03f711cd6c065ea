// Remote players: (a) one frame of a raid with 50 remote players moving (the delta update's processing,
// the copies' blends, jitter buffers, state machines and animators, a HUD's layout; nothing drawn), and
// (b) how far a copy is from the server's true path under 100 ms ± 30 ms of latency: mean, 99th
// percentile and largest distance, and the teleports, as counters.
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/VisualElement.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/Player/RemotePlayerController.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Services/ConfigService.h"
#include "game/match/MatchEvents/Processors/DeltaUpdateEventProcessor.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "tests/game/characters/Player/PlayerScene.h"
#include "tests/game/match/MatchTestFakes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Engine::Vector2;
using Network::Data::PlayerPositionUpdate;

// In units per second. It drives both server paths and equals the playerWalkingSpeed in the
// configs below; keep them in step.
constexpr float WALKING = 3.0f;
constexpr const char* APP_CONFIG = R"({"network": {"interpolationDelay": 0.1}, "clientInterpolation": {}})";

// Where player i of n is at time t on its own circle.
Vector2 CirclePosition(int i, double t) {
    // On a circle of radius 2, an angular speed of 3 / 2 = 1.5 radians a second gives a speed of
    // 3. Adding i puts each player at a different phase.
    const double angle = t * WALKING / 2.0 + i;
    // Centres lie 5 units apart in rows of ten, by integer division: player 23 circles (15, 10).
    // With radius 2, neighbouring circles stay 1 unit apart.
    return {static_cast<float>((i % 10) * 5 + 2.0 * std::cos(angle)),
            static_cast<float>((i / 10) * 5 + 2.0 * std::sin(angle))};
}

void RaidFrameWithRemotePlayers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TestSupport::FrameHarness harness(CharactersTest::PlayerSceneHooks());
    auto config = CharactersTest::LoadedConfig(R"({"playerWalkingSpeed": 3, "playerRunningSpeed": 5.5})");
    config->LoadAppConfig(APP_CONFIG);
    CharactersTest::PreparePlayerScene(harness, config);
    auto nakama = std::make_shared<MatchTests::FakeNakamaService>();
    // The signed-in id is one that none of the "remote-N" entries carries.
    nakama->SignIn("local");
    auto gate = std::make_shared<MatchTests::FakeMapReadyGate>();
    // The gate is marked ready before the first update is sent.
    gate->MarkReady();
    auto& project = harness.Project();
    project.BindInstance<Interfaces::INakamaService>(nakama);
    project.BindInstance<Interfaces::IMapReadyGate>(gate);
    project.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
    project.Resolve<Interfaces::INetworkingManager>()->SetCurrentMatchId("match");
    auto& spawner = Engine::Scene::GameObject::Create("Spawner").AddComponent<Network::PlayerSpawnManager>();
    spawner.SetPlayerPrefab(Characters::PLAYER_TEMPLATE_NAME);
    // Injected by hand, after the bindings above have been made in the project container.
    spawner.Inject(project);
    auto provider = std::make_shared<MatchTests::FixedSpawnManagerProvider>();
    // The provider holds a plain pointer to a component of the scene, so the processor mustn't be
    // used after the harness is torn down.
    provider->manager = &spawner;
    Network::MatchEvents::DeltaUpdateEventProcessor processor(nakama, provider, config);

    // A HUD's worth of UI: a few rows of labels, laid out every frame as the screen does.
    Engine::Ui::Panel panel;
    auto hud = std::make_shared<Engine::Ui::VisualElement>();
    for (int i = 0; i < 12; ++i) {
        hud->Add(std::make_shared<Engine::Ui::Label>("Игрок " + std::to_string(i)));
    }
    panel.AddDocumentRoot(hud, 0);

    double serverTime = 0.0;
    std::int64_t frame = 0;
    const auto sendUpdate = [&] {
        Network::Data::DeltaUpdateData update;
        update.players.emplace();
        for (int i = 0; i < count; ++i) {
            PlayerPositionUpdate entry;
            entry.user_id = "remote-" + std::to_string(i);
            entry.position = CirclePosition(i, serverTime);
            // A difference over 0.05 s times 20 gives units per second. It follows the chord, not
            // the tangent, so its length is about 2.9993, not exactly 3.
            entry.velocity = (CirclePosition(i, serverTime + 0.05) - entry.position) * 20.0f;
            update.players->push_back(entry);
        }
        const std::string body = update.ToJson();
        // The span only views the text's bytes; body stays alive until Process returns. Building
        // the update and its JSON is part of the timed frame on which it is sent.
        processor.Process(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        serverTime += 0.05;
    };
    // The first update and three frames run before timing starts, so the first appearance of the
    // players is kept out of the figure.
    sendUpdate();
    harness.Step(3);
    for (auto _ : state) {
        // Sends fall on frames 0, 3, 6 and so on; three frames of 1/60 s match the 0.05 s that
        // serverTime advances per send.
        if (frame++ % 3 == 0) {  // 20 updates a second at 60 frames a second
            sendUpdate();
        }
        harness.Step();
        panel.Update(1280, 720);
    }
    // Read before the teardown. It should equal the argument; a lower figure means the frame was
    // timed with fewer players than asked for.
    state.counters["remote_players"] = static_cast<double>(spawner.GetAllSpawnedPlayerIds().size());
    harness.Teardown();
}

BENCHMARK(RaidFrameWithRemotePlayers)->Arg(50)->Unit(benchmark::kMicrosecond);

// One remote copy following a server path that turns every second (walking speed, 20 updates a second,
// a snapshot every second), each message arriving 100 ms ± 30 ms after it was sent, in order. Every
// frame of 1/60 s the copy is compared with where the server has the player at that moment.
void RemotePositionErrorUnderLatency(benchmark::State& state) {
    const double latency = 0.1;
    const double jitter = 0.03;
    const double seconds = 60.0;
    // Kept outside the loop, so the distances of all iterations go into one set of statistics.
    std::vector<float> errors;
    int teleports = 0;
    // One iteration is a whole simulated minute including scene setup, so the reported time says
    // little; the counters carry the result.
    for (auto _ : state) {
        TestSupport::FrameHarness harness(CharactersTest::PlayerSceneHooks());
        auto config = CharactersTest::LoadedConfig(R"({"playerWalkingSpeed": 3, "playerRunningSpeed": 5.5})");
        config->LoadAppConfig(APP_CONFIG);
        CharactersTest::PreparePlayerScene(harness, config);
        auto* object = harness.Scenes().Instantiate(Characters::PLAYER_TEMPLATE_NAME, Engine::Vector3{});
        for (auto* component : object->GetComponentsInChildren<Engine::Scene::Component>(true)) {
            component->Inject(harness.Project());
        }
        Characters::SetPlayerControllersEnabled(*object, false, true);
        auto* copy = object->GetComponent<Characters::Player::RemotePlayerController>();
        harness.Step(2);

        // Seeded anew in each iteration, which repeats the same turns and delays. Headings and
        // delays draw from this one generator, so an added draw changes every later value.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> delay(latency - jitter, latency + jitter);
        std::uniform_real_distribution<double> heading(0.0, 2.0 * 3.14159265358979);
        struct InFlight {
            double arrival;
            PlayerPositionUpdate update;
            bool snapshot;
        };
        std::deque<InFlight> inFlight;
        double lastArrival = 0.0;
        Vector2 server;
        Vector2 direction(1.0f, 0.0f);
        double nextTick = 0.0;
        double nextTurn = 1.0;
        double nextSnapshot = 1.0;
        // Times count from here, after the setup frames, so the first tick at 0 is due straight
        // away.
        const double start = Engine::Time::Time::RealtimeSinceStartupAsDouble();
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            harness.Step(1);
            const double now = Engine::Time::Time::RealtimeSinceStartupAsDouble() - start;
            // A loop and not a condition, so a frame that spans several ticks runs them all.
            while (nextTick <= now) {
                if (nextTick >= nextTurn) {
                    const double angle = heading(random);
                    direction = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
                    nextTurn += 1.0;
                }
                // The server moves 3 × 0.05 = 0.15 units a tick, before the message is filled, so
                // the message carries the position after the move.
                server += direction * (WALKING * 0.05f);
                PlayerPositionUpdate update;
                update.user_id = "remote";
                update.position = server;
                update.velocity = direction * WALKING;
                // Keeps arrivals in order. A message sent at 0.00 with a delay of 0.13 arrives at
                // 0.13; one sent at 0.05 with a delay of 0.07 would arrive at 0.12 and is held
                // until 0.13.
                lastArrival = std::max(lastArrival, nextTick + delay(random));
                const bool snapshot = nextTick >= nextSnapshot;
                if (snapshot) {
                    nextSnapshot += 1.0;
                }
                inFlight.push_back({lastArrival, update, snapshot});
                nextTick += 0.05;
            }
            // Arrival times never decrease along the queue, so the first message not yet due ends
            // the search.
            while (!inFlight.empty() && inFlight.front().arrival <= now) {
                // A reference into the queue, valid only until pop_front at the end of the pass.
                const InFlight& message = inFlight.front();
                copy->OnPositionUpdate(message.update);
                // A snapshot message reaches the copy twice, first as a position update and then
                // as a full state with the same position.
                if (message.snapshot) {
                    copy->SyncState(message.update.position, 100.0f, Common::Items::WeaponTypes::None, false,
                                    false, false, false);
                }
                inFlight.pop_front();
            }
            // The first second is left out, as nothing arrives for at least 0.07 s and the copy
            // has yet to catch up.
            if (now > 1.0) {
                // Latency counts as error here: on a straight path, a copy showing just the last
                // position received would trail by about 3 × 0.1 = 0.3 units.
                errors.push_back(Vector2::Distance(copy->Position(), server));  // where the server has it now
            }
        }
        // A sum over the iterations, not a mean, and read before the teardown while the copy still
        // exists.
        teleports += copy->Mover()->TeleportCount();
        harness.Teardown();
    }
    // Both the percentile and the maximum below read by position, so they need the sorted order.
    std::sort(errors.begin(), errors.end());
    const double mean = errors.empty() ? 0.0
                                       : std::accumulate(errors.begin(), errors.end(), 0.0) /
                                             static_cast<double>(errors.size());
    state.counters["error_mean"] = mean;
    // Multiplying before dividing keeps the integer index exact enough: 10000 samples give index
    // 9900. It stays below the size for any non-empty list.
    state.counters["error_p99"] = errors.empty() ? 0.0 : errors[errors.size() * 99 / 100];
    state.counters["error_max"] = errors.empty() ? 0.0 : errors.back();
    state.counters["teleports"] = teleports;
}

// A fixed count keeps the library from choosing its own, on which the teleport total would then
// depend.
BENCHMARK(RemotePositionErrorUnderLatency)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
