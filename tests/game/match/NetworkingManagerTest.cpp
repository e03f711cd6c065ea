/*
 * Checks how NetworkingManager reaches a connection and follows the current match, driven by a
 * fake game server service and a harness that runs frames. The fixture wires the manager to a real
 * event bus and a real matchmaking service, and records each state change twice: from the direct
 * callback and from the bus. Tests put the fake into a condition, start InitializeAsync, run
 * frames until the task ends, then compare states, match id and console lines. Match changes and a
 * lost connection are published on the bus, which the manager listens to once initialized.
 */
#include "game/match/Services/NetworkingManager.h"

#include "game/core/Events/GameServerConnectionLostEvent.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/time/Time.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MatchIdChangedEvent.h"
#include "game/core/Events/NetworkConnectionStateChangedEvent.h"
#include "game/match/Services/MatchmakingService.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MatchTests {
namespace {

using Interfaces::NetworkConnectionState;
using Services::EventHandler;
using Services::NetworkingManager;

class NetworkingManagerTest : public ::testing::Test {
protected:
    // The bindings come first because both Inject calls resolve from this container. The
    // matchmaking service is bound as a finished instance, so it is injected by hand, as is the
    // manager, which is not bound at all.
    NetworkingManagerTest() {
        container.BindInstance<Interfaces::INakamaService>(nakama);
        container.BindInstance<Services::IEventBus>(bus);
        container.BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        matchmaking->Inject(container);
        manager->Inject(container);
        manager->AddOnConnectionStateChanged(
            [this](NetworkConnectionState state) { states.push_back(state); });
        // The same changes also arrive as events, which carry the previous state along with the
        // new one.
        bus->Subscribe(EventHandler<Events::NetworkConnectionStateChangedEvent>(
            this, "OnState", [this](const auto& evt) { published.push_back(evt); }));
    }

    // Runs frames of dt seconds until the task finishes; the real time it took.
    double RunToEnd(const Engine::Async::Task<bool>& task, double dt = 0.05) {
        // Measured on the harness clock. The limit of 5000 frames is 250 s at the default step,
        // well above the longest wait in these tests, about 33 s.
        const double start = harness.Clock().Now();
        EXPECT_TRUE(harness.RunUntil([&task] { return task.IsCompleted(); }, 5000, dt));
        return harness.Clock().Now() - start;
    }

    TestSupport::FrameHarness harness;
    // Declared ahead of the services so that it is already capturing when they are created.
    Engine::ConsoleCapture console;
    Engine::Di::Container container;
    std::shared_ptr<FakeNakamaService> nakama = std::make_shared<FakeNakamaService>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<Services::MatchmakingService> matchmaking =
        std::make_shared<Services::MatchmakingService>();
    std::shared_ptr<NetworkingManager> manager = std::make_shared<NetworkingManager>();
    std::vector<NetworkConnectionState> states;
    std::vector<Events::NetworkConnectionStateChangedEvent> published;
};

TEST_F(NetworkingManagerTest, AuthenticatedServiceConnectsOnTheFirstAttemptWithoutWaiting) {
    nakama->SignIn("user-1");

    const auto task = manager->InitializeAsync();

    // Read without running a single frame: with a session in place nothing in the initialization
    // may wait.
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(states, (std::vector<NetworkConnectionState>{NetworkConnectionState::Connecting,
                                                           NetworkConnectionState::Connected}));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].NewState, NetworkConnectionState::Connected);
    EXPECT_EQ(published[1].PreviousState, NetworkConnectionState::Connecting);
    // The existing session is used as it is; no second sign-in is started.
    EXPECT_EQ(nakama->authenticateCalls, 0);
    EXPECT_EQ(manager->CurrentMatchId(), std::nullopt);
}

TEST_F(NetworkingManagerTest, AuthenticationThatNeverFinishesTimesOutThreeTimesThenFails) {
    // The fake's sign-in never completes, so the manager's own time-out is the only thing that can
    // end an attempt.
    nakama->authenticationHangs = true;

    const auto task = manager->InitializeAsync();
    const double elapsed = RunToEnd(task);

    EXPECT_FALSE(task.Result());
    // Three time-outs of 10 s with pauses of 1 s and 2 s between them.
    EXPECT_GE(elapsed, 33.0);
    // Each of the five waits ends on a frame boundary and may run over by a frame of 0.05 s, about
    // 0.25 s in all, so half a second is enough slack.
    EXPECT_LT(elapsed, 33.5);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Each attempt number must be logged exactly once, which shows that the counter moves on
        // and that no attempt is reported twice.
        EXPECT_EQ(console.Count("Ошибка инициализации (попытка " + std::to_string(attempt) +
                                "/3): Таймаут авторизации"),
                  1u);
    }
    EXPECT_EQ(console.Count("Таймаут авторизации (10с)"), 3u);
    EXPECT_TRUE(console.Contains("Превышено максимальное количество попыток инициализации"));
    EXPECT_TRUE(console.Contains("Не авторизован. IsAuthenticated=False, SessionIsNull=True, IsExpired=n/a"));
    EXPECT_EQ(nakama->authenticateCalls, 3);
    // A retried attempt stays in Connecting.
    EXPECT_EQ(states, (std::vector<NetworkConnectionState>{NetworkConnectionState::Connecting,
                                                           NetworkConnectionState::Error}));
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::Error);
}

TEST_F(NetworkingManagerTest, FailedSignInIsRetriedAfterAPauseOfOneSecond) {
    // Here the sign-in ends with a failure instead of hanging, so the retry comes after the pause
    // alone and not after a time-out.
    nakama->authenticationSucceeds = false;

    const auto task = manager->InitializeAsync();
    harness.Step(10, 0.05);  // half a second: still waiting for the second attempt
    EXPECT_EQ(nakama->authenticateCalls, 1);
    // Switched during the pause, so only the second attempt sees a sign-in that works.
    nakama->authenticationSucceeds = true;
    RunToEnd(task);

    EXPECT_TRUE(task.Result());
    EXPECT_EQ(nakama->authenticateCalls, 2);
    EXPECT_TRUE(console.Contains(
        "Ошибка инициализации (попытка 1/3): NakamaService не авторизован после повторной попытки"));
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::Connected);
}

TEST_F(NetworkingManagerTest, WithoutGameServerServiceFailsAtOnce) {
    // Neither injected nor wired to the fixture, so it has no service to ask. That cannot improve
    // by waiting, hence no retry: the task is complete before any frame runs.
    NetworkingManager bare;

    const auto task = bare.InitializeAsync();

    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result());
    EXPECT_TRUE(console.Contains("NakamaService не инжектирован"));
    EXPECT_EQ(bare.ConnectionState(), NetworkConnectionState::Error);
}

TEST_F(NetworkingManagerTest, AdoptsTheMatchJoinedBeforeInitialization) {
    nakama->SignIn("user-1");
    // Joined before the manager is initialized, so the manager has to ask the matchmaking service
    // for the running match instead of relying on the event that announced it.
    const auto join = matchmaking->JoinMatchAsync(std::string("m1"), std::map<std::string, std::string>{});
    ASSERT_TRUE(harness.RunUntil([&join] { return join.IsCompleted(); }, 10));
    ASSERT_TRUE(join.Result());

    const auto task = manager->InitializeAsync();
    RunToEnd(task);

    EXPECT_TRUE(task.Result());
    EXPECT_EQ(manager->CurrentMatchId(), "m1");
    // The state ends at InMatch, not at Connected, because the adopted id counts like one that
    // arrives later.
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::InMatch);
    EXPECT_TRUE(console.Contains("Синхронизируем CurrentMatchId с уже активным матчем: m1"));
}

TEST_F(NetworkingManagerTest, FollowsMatchIdChangesWhileInitializedOnly) {
    nakama->SignIn("user-1");
    RunToEnd(manager->InitializeAsync());

    // The new id comes first and the previous one second; with no new id, as in the next event,
    // the manager drops back to Connected.
    bus->Publish(Events::MatchIdChangedEvent{std::string("m2"), std::nullopt});
    EXPECT_EQ(manager->CurrentMatchId(), "m2");
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::InMatch);

    bus->Publish(Events::MatchIdChangedEvent{std::nullopt, std::string("m2")});
    EXPECT_EQ(manager->CurrentMatchId(), std::nullopt);
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::Connected);

    manager->Dispose();
    // Emptied so that anything recorded after the dispose would stand out.
    states.clear();
    bus->Publish(Events::MatchIdChangedEvent{std::string("m3"), std::nullopt});
    EXPECT_EQ(manager->CurrentMatchId(), std::nullopt);
    // Setting the id directly still changes the state after the dispose; it is only no longer
    // reported.
    manager->SetCurrentMatchId(std::string("m4"));
    EXPECT_TRUE(states.empty());  // the state-change subscribers went with the dispose
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::InMatch);
}

TEST_F(NetworkingManagerTest, ALostConnectionEndsTheMatchAndLeavesItDisconnected) {
    nakama->SignIn("user-1");
    RunToEnd(manager->InitializeAsync());
    bus->Publish(Events::MatchIdChangedEvent{std::string("m2"), std::nullopt});
    // Clears the changes from connecting and joining, leaving only what the loss causes.
    states.clear();

    bus->Publish(Events::GameServerConnectionLostEvent{1006, "", std::string("m2")});

    EXPECT_EQ(manager->CurrentMatchId(), std::nullopt);
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::Disconnected);
    // Exactly one change: clearing the match id on a loss must not report Connected on the way to
    // Disconnected.
    EXPECT_EQ(states, std::vector<NetworkConnectionState>{NetworkConnectionState::Disconnected});
    EXPECT_TRUE(console.Contains("Соединение с игровым сервером потеряно: 1006"));

    // The next join brings it back.
    bus->Publish(Events::MatchIdChangedEvent{std::string("m3"), std::nullopt});
    // No second InitializeAsync is needed, since the manager stays subscribed to match changes
    // after a loss.
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::InMatch);
}

TEST_F(NetworkingManagerTest, SecondInitializationReturnsAtOnce) {
    nakama->SignIn("user-1");
    RunToEnd(manager->InitializeAsync());
    // With the list emptied, a repeated run through Connecting would show up below.
    states.clear();

    const auto second = manager->InitializeAsync();

    ASSERT_TRUE(second.IsCompleted());
    EXPECT_TRUE(second.Result());
    EXPECT_TRUE(states.empty());
}

TEST_F(NetworkingManagerTest, EmptyMatchIdMeansConnected) {
    // Works without InitializeAsync, as the state here follows from the id alone.
    manager->SetCurrentMatchId(std::string("m1"));
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::InMatch);
    // An empty id is treated like no id at all, so callers may pass either to leave the match.
    manager->SetCurrentMatchId(std::string());
    EXPECT_EQ(manager->ConnectionState(), NetworkConnectionState::Connected);
}

}  // namespace
}  // namespace MatchTests
