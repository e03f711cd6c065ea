/*
 * Tests the raid launcher frame by frame with a scripted metaserver and a fake matchmaking
 * service, so minutes of queueing pass without real waiting. The fixture scripts a launch that
 * succeeds; each test replaces the replies it cares about, calls Launch and then inspects the
 * task, the status texts, the recorded calls and joins, the console and the active scene. Scripts
 * must be set before Launch, which runs frames until the task ends. RaidSessionContext is static
 * and shared by all tests, so the fixture resets it before and after each one.
 */
#include "engine/async/Task.h"
#include "engine/core/Console.h"
#include "engine/time/Time.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/RaidLauncher/RaidLauncher.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeMatchmakingService.h"
#include "tests/support/FakeMetaserver.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Async::Task;
using Interfaces::MetaserverResponse;
using Services::RaidLauncher;
using Services::RaidSessionContext;

MetaserverResponse Ok(const std::string& body) {
    MetaserverResponse response;
    response.Success = true;
    response.StatusCode = 200;
    response.RawJson = body;
    return response;
}

// Success isn't set here and keeps its default. The body is an empty JSON object, so it still
// parses, and the error text is what the launcher is expected to log.
MetaserverResponse Failed(int status, const std::string& error) {
    MetaserverResponse response;
    response.StatusCode = status;
    response.RawJson = "{}";
    response.Error = error;
    return response;
}

// For "queued" this gives {"data":{"status":"queued"}}.
MetaserverResponse Status(const std::string& status) {
    return Ok(nlohmann::json{{"data", {{"status", status}}}}.dump());
}

// One location for each type the tests need: shelter and raid_offline load a scene directly, raid
// goes through matchmaking, and city is turned down as unsupported.
std::string Locations() {
    nlohmann::json data = nlohmann::json::array();
    const std::vector<std::pair<const char*, const char*>> locations = {
        {"shelter", "shelter"}, {"birch_grove", "raid"}, {"training", "raid_offline"}, {"old_town", "city"}};
    for (const auto& [slug, type] : locations) {
        data.push_back({{"slug", slug}, {"type", type}, {"name", slug}});
    }
    return nlohmann::json{{"data", data}}.dump();
}

using FakeMetaserver = TestSupport::FakeMetaserver;

// The metaserver of a launch that goes through: the locations, a queue that turns ready at once, an
// accepted match with its session; anything else is refused.
std::shared_ptr<FakeMetaserver> LaunchingMetaserver() {
    auto metaserver = std::make_shared<FakeMetaserver>();
    // A request that no script covers gets a refusal, so a launcher calling an unexpected route
    // doesn't succeed by accident.
    metaserver->unscripted = FakeMetaserver::Unscripted::Refuse;
    metaserver->SignIn("token", "1");
    metaserver->Script("GET", "/locations", Ok(Locations()));
    // The queue request itself answers "queued"; readiness is learned only from the status route
    // scripted next.
    metaserver->Script("POST", "/matchmaking/queue", Ok(R"({"data":{"status":"queued"}})"));
    metaserver->Script("GET", "/matchmaking/status", Status("ready"));
    metaserver->Script(
        "POST", "/matchmaking/accept",
        Ok(R"({"data":{"nakama_match_id":"match-1","session_token":"tok","session_id":"sess-1","server_host":"h"}})"));
    // Not used by a launch that succeeds. It is here for the queue timeout, which ends with a
    // cancel.
    metaserver->Script("POST", "/matchmaking/cancel", Ok(R"({"data":{"status":"not_queued"}})"));
    return metaserver;
}

// Records each join; answers with `joinResult`, or throws when `joinThrows`.
using FakeMatchmaking = TestSupport::FakeMatchmakingService;

class RaidLauncherTest : public ::testing::Test {
protected:
    // Registers and loads Hub alone, giving the failure tests a known scene to remain in. The
    // location scenes wait for SetUp, which a derived fixture can override; a virtual call made
    // from this constructor would not reach such an override.
    RaidLauncherTest() {
        RaidSessionContext::Reset();
        harness.Scenes().RegisterScene("Hub", [](Engine::Scene::Scene&) {});
        EXPECT_TRUE(harness.LoadScene("Hub"));
    }
    // The stand-ins of the location scenes.
    void SetUp() override {
        for (const char* scene : {"Raid", "RaidOffline", "Shelter"}) {
            harness.Scenes().RegisterScene(scene, [](Engine::Scene::Scene&) {});
        }
    }
    // The body runs while the members still exist, so the harness is torn down before the launcher
    // and the fakes are destroyed.
    ~RaidLauncherTest() override {
        harness.Teardown();
        RaidSessionContext::Reset();
    }

    // Starts a launch and runs frames until it ends (the clock advances 1/60 s per frame), then runs
    // the frame that carries out a requested load.
    Task<bool> Launch(const std::string& slug, int maxFrames = 60 * 200) {
        // The callback appends to the fixture's list, so a second launch in the same test adds to
        // the texts of the first. The default limit of 60 * 200 = 12000 frames is 200 seconds of
        // game time, well above the 120 seconds a queue may last.
        Task<bool> task =
            launcher->LaunchRaidAsync(slug, [this](const std::string& text) { statuses.push_back(text); });
        harness.RunUntil([&task] { return task.IsCompleted(); }, maxFrames);
        // Reports a launch that was still running at the frame limit, which the callers' later
        // checks would otherwise show less clearly.
        EXPECT_TRUE(task.IsCompleted());
        harness.Step();
        return task;
    }

    std::string ActiveScene() { return harness.Scenes().ActiveScene().Name(); }

    // Declared first, so it is built before the harness and the launcher and destroyed after them.
    Engine::ConsoleCapture console;
    TestSupport::FrameHarness harness;
    std::shared_ptr<FakeMetaserver> metaserver = LaunchingMetaserver();
    std::shared_ptr<FakeMatchmaking> matchmaking = std::make_shared<FakeMatchmaking>();
    // Must stay below metaserver and matchmaking: members are initialized in declaration order,
    // and this initializer reads both.
    std::shared_ptr<RaidLauncher> launcher = std::make_shared<RaidLauncher>(metaserver, matchmaking);
    std::vector<std::string> statuses;
};

// A location with the type it has in Locations() and the scene it must load.
struct OfflineCase {
    const char* slug;
    const char* type;
    const char* scene;
};

class RaidLauncherOfflineTest : public RaidLauncherTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(RaidLauncherOfflineTest, OfflineLocationLoadsItsSceneWithoutMatchmaking) {
    const OfflineCase& c = GetParam();
    const Task<bool> task = Launch(c.slug);

    EXPECT_TRUE(task.Result());
    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Поиск локации...", "Загрузка карты..."}));
    // The single call is the location lookup; an offline launch sends nothing to the matchmaking
    // routes.
    EXPECT_EQ(metaserver->calls.size(), 1U);
    EXPECT_TRUE(matchmaking->joins.empty());
    EXPECT_EQ(RaidSessionContext::LocationSlug, c.slug);
    EXPECT_EQ(RaidSessionContext::LocationType, c.type);
    // An offline launch still records the slug and type but has no match to name.
    EXPECT_EQ(RaidSessionContext::NakamaMatchId, std::nullopt);
    EXPECT_TRUE(
        console.Contains(std::string("Offline-вход в локацию '") + c.slug + "' (type=" + c.type + ")"));
}

INSTANTIATE_TEST_SUITE_P(Types, RaidLauncherOfflineTest,
                         ::testing::Values(OfflineCase{"shelter", "shelter", "Shelter"},
                                           OfflineCase{"training", "raid_offline", "RaidOffline"}),
                         [](const auto& testCase) { return TestSupport::CaseName(testCase.param.slug); });

TEST_F(RaidLauncherTest, OnlineLaunchQueuesPollsAcceptsJoinsAndLoadsRaid) {
    // Replies given as a list are served in order, one per request. Polls at about 2 and 4 seconds
    // find the ticket queued, and the one at about 6 seconds finds it ready.
    metaserver->Script("GET", "/matchmaking/status",
                       std::vector{Status("queued"), Status("queued"), Status("ready")});
    // A leftover from an earlier match, which the new launch has to overwrite.
    RaidSessionContext::NakamaMatchId = "stale";

    const Task<bool> task = Launch("birch_grove");

    EXPECT_TRUE(task.Result());
    EXPECT_EQ(ActiveScene(), "Raid");
    // Only the two "queued" replies produce a waiting text, with the seconds waited so far; the
    // third poll goes straight on to the join.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Поиск локации...", "Постановка в очередь...", "В очереди... (2с)",
                                        "В очереди... (4с)", "Подключение к матчу...", "Переход в рейд..."}));
    // The calls are the locations at index 0, the queue at 1, three polls at 2 to 4 and the accept
    // at 5. Asserting the count first keeps the indexing below in range.
    ASSERT_EQ(metaserver->calls.size(), 6U);
    EXPECT_EQ(metaserver->calls[1].path, "/matchmaking/queue");
    EXPECT_EQ(metaserver->calls[1].body->dump(), R"({"location_slug":"birch_grove"})");
    // Each status request comes 2 seconds (to the frame) after the one before it.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(metaserver->calls[i].path, "/matchmaking/status");
        // For i = 2 this measures from the queue request, so the first poll waits as well. The
        // margin is two frames because the launcher can resume only on a frame.
        EXPECT_NEAR(metaserver->calls[i].at - metaserver->calls[i - 1].at, 2.0,
                    2 * TestSupport::FrameHarness::FRAME);
    }
    EXPECT_EQ(metaserver->calls[5].path, "/matchmaking/accept");
    EXPECT_FALSE(metaserver->calls[5].body.has_value());

    ASSERT_EQ(matchmaking->joins.size(), 1U);
    EXPECT_EQ(matchmaking->joins[0].matchId, "match-1");
    // Just the token and the session id are passed on; server_host from the accept reply is not.
    EXPECT_EQ(matchmaking->joins[0].metadata,
              (std::map<std::string, std::string>{{"session_token", "tok"}, {"session_id", "sess-1"}}));
    EXPECT_EQ(RaidSessionContext::LocationSlug, "birch_grove");
    EXPECT_EQ(RaidSessionContext::LocationType, "raid");
    EXPECT_EQ(RaidSessionContext::NakamaMatchId, "match-1");
    EXPECT_TRUE(console.Contains("Запуск локации 'birch_grove', type='raid'"));
}

TEST_F(RaidLauncherTest, ReadyOnFirstPollMakesOneStatusRequestAfterTwoSeconds) {
    const Task<bool> task = Launch("birch_grove");

    EXPECT_TRUE(task.Result());
    ASSERT_EQ(metaserver->CountOf("GET", "/matchmaking/status"), 1U);
    // Index 1 is the queue request and index 2 the only poll. Even a ticket that is ready at once
    // is noticed only after the first wait.
    EXPECT_NEAR(metaserver->calls[2].at - metaserver->calls[1].at, 2.0, 2 * TestSupport::FrameHarness::FRAME);
    for (const std::string& text : statuses) {
        EXPECT_EQ(text.find("В очереди"), std::string::npos) << text;
    }
}

// An accept reply and the join metadata it must lead to; nullopt means the join carries none at
// all.
struct MetadataCase {
    const char* name;
    const char* accept;
    std::optional<std::map<std::string, std::string>> metadata;
};

class RaidLauncherMetadataTest : public RaidLauncherTest,
                                 public ::testing::WithParamInterface<MetadataCase> {};

TEST_P(RaidLauncherMetadataTest, JoinMetadataFollowsTheSessionToken) {
    // Replaces the reply the fixture had scripted for the same route.
    metaserver->Script("POST", "/matchmaking/accept", Ok(GetParam().accept));
    const Task<bool> task = Launch("birch_grove");

    EXPECT_TRUE(task.Result());
    ASSERT_EQ(matchmaking->joins.size(), 1U);
    EXPECT_EQ(matchmaking->joins[0].matchId, "m");
    EXPECT_EQ(matchmaking->joins[0].metadata, GetParam().metadata);
}

// The token decides. When it is missing or empty there is no metadata, even if a session id such
// as "s" came with it. When it is present, a null session id is passed on as an empty string and
// the key is kept.
INSTANTIATE_TEST_SUITE_P(
    Accept, RaidLauncherMetadataTest,
    ::testing::Values(
        MetadataCase{"NoSessionToken", R"({"data":{"nakama_match_id":"m"}})", std::nullopt},
        MetadataCase{"EmptySessionToken",
                     R"({"data":{"nakama_match_id":"m","session_token":"","session_id":"s"}})", std::nullopt},
        MetadataCase{"TokenWithNullSessionId",
                     R"({"data":{"nakama_match_id":"m","session_token":"t","session_id":null}})",
                     std::map<std::string, std::string>{{"session_token", "t"}, {"session_id", ""}}}),
    TestSupport::ByName{});

// The limit is 60 polls at 2 seconds each, which makes the 120 seconds of the last waiting text.
// After it the launcher cancels its ticket and doesn't accept or join.
TEST_F(RaidLauncherTest, SixtyQueuedRepliesTimeOutAndCancel) {
    // A single scripted reply serves all sixty polls, because the last one in a list keeps being
    // repeated.
    metaserver->Script("GET", "/matchmaking/status", std::vector{Status("queued")});
    const Task<bool> task = Launch("birch_grove");

    EXPECT_FALSE(task.Result());
    EXPECT_EQ(ActiveScene(), "Hub");
    EXPECT_EQ(metaserver->CountOf("GET", "/matchmaking/status"), 60U);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/cancel"), 1U);
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/accept"), 0U);
    EXPECT_EQ(metaserver->calls.back().path, "/matchmaking/cancel");
    // Two texts come before the queue, then one per poll, then the timeout, 63 in all. Poll n is
    // at index n + 1, so index 61 belongs to poll 60 and reads 60 * 2 = 120 seconds.
    ASSERT_EQ(statuses.size(), 2U + 60U + 1U);
    EXPECT_EQ(statuses[2], "В очереди... (2с)");
    EXPECT_EQ(statuses[61], "В очереди... (120с)");
    EXPECT_EQ(statuses.back(), "Таймаут очереди");
    EXPECT_TRUE(console.Contains("Таймаут очереди (2 мин)"));
    EXPECT_TRUE(matchmaking->joins.empty());
}

// A server error, a null data object and an unknown status all leave the launch polling, and none
// adds a waiting text. The fourth reply is "ready", so the launch still succeeds.
TEST_F(RaidLauncherTest, FailedAndUnknownStatusRepliesCountAsSilentAttempts) {
    metaserver->Script(
        "GET", "/matchmaking/status",
        std::vector{Failed(500, "boom"), Ok(R"({"data":null})"), Status("matching"), Status("ready")});
    const Task<bool> task = Launch("birch_grove");

    EXPECT_TRUE(task.Result());
    EXPECT_EQ(metaserver->CountOf("GET", "/matchmaking/status"), 4U);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Поиск локации...", "Постановка в очередь...",
                                                  "Подключение к матчу...", "Переход в рейд..."}));
}

// How one launch goes wrong: setup changes the scripted success before the launch, and the other
// fields say what the player and the console must be told.
struct FailureCase {
    const char* name;
    const char* slug;
    std::function<void(FakeMetaserver&, FakeMatchmaking&)> setup;
    const char* status;  // the last status text; null: none at all
    // Text the console must contain exactly once.
    const char* line;
};

class RaidLauncherFailureTest : public RaidLauncherTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RaidLauncherFailureTest, FailureEndsFalseWithItsStatusAndLineAndKeepsTheScene) {
    const FailureCase& c = GetParam();
    // A marker from an earlier session. A failed launch must leave it alone, which shows that the
    // context is written only once a launch gets through.
    RaidSessionContext::LocationSlug = "previous";
    c.setup(*metaserver, *matchmaking);

    const Task<bool> task = Launch(c.slug);

    EXPECT_FALSE(task.Result());
    EXPECT_EQ(ActiveScene(), "Hub");
    // The active scene alone could hide a load that was requested but not yet carried out.
    EXPECT_FALSE(harness.Scenes().IsLoadPending());
    EXPECT_EQ(RaidSessionContext::LocationSlug, "previous");
    if (c.status != nullptr) {
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), c.status);
    } else {
        // An empty slug is turned down before the first progress text, so the callback isn't
        // called at all.
        EXPECT_TRUE(statuses.empty());
    }
    // Counting, where Contains would do for presence, also catches a failure that is logged twice.
    EXPECT_EQ(console.Count(c.line), 1U) << c.line;
}

// For cases where the slug alone causes the failure and the default scripts can stay.
const auto NOTHING = [](FakeMetaserver&, FakeMatchmaking&) {};

// The cases follow the launch from slug check to join, so each one gets past the steps before it.
// "Birch_Grove" fails although "birch_grove" exists, because slugs are compared with their case. A
// missing location list is reported just like an unknown slug, and the error text of a failed
// reply ends up in the console line.
INSTANTIATE_TEST_SUITE_P(
    Failures, RaidLauncherFailureTest,
    ::testing::Values(
        FailureCase{"EmptySlug", "", NOTHING, nullptr, "LaunchRaidAsync: locationSlug пуст"},
        FailureCase{"UnknownSlug", "Birch_Grove", NOTHING, "Локация недоступна",
                    "Локация 'Birch_Grove' не найдена в /v1/locations"},
        FailureCase{"LocationsFailed", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) {
                        // Status 0 stands for a request that got no HTTP answer.
                        m.Script("GET", "/locations", Failed(0, "connection refused"));
                    },
                    "Локация недоступна", "Не удалось получить /locations: connection refused"},
        FailureCase{"NoLocationList", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) { m.Script("GET", "/locations", Ok("{}")); },
                    "Локация недоступна", "Локация 'birch_grove' не найдена в /v1/locations"},
        FailureCase{"CityType", "old_town", NOTHING, "Тип локации не поддерживается",
                    "Тип локации 'city' пока не поддержан в RaidLauncher"},
        FailureCase{"QueueFailed", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) {
                        m.Script("POST", "/matchmaking/queue", Failed(400, "Поле location_slug"));
                    },
                    "Ошибка очереди", "Queue упал: Поле location_slug"},
        FailureCase{
            "QueueCancelled", "birch_grove",
            [](FakeMetaserver& m, FakeMatchmaking&) {
                // The ticket is first seen waiting and then gone. Unlike an unknown status,
                // "not_queued" ends the polling at once.
                m.Script("GET", "/matchmaking/status", std::vector{Status("queued"), Status("not_queued")});
            },
            "Очередь отменена", "Очередь отменена"},
        FailureCase{"AcceptFailed", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) {
                        m.Script("POST", "/matchmaking/accept", Failed(409, "Матч ещё не сформирован"));
                    },
                    "Ошибка accept", "Accept упал: Матч ещё не сформирован"},
        FailureCase{"AcceptWithoutMatchId", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) {
                        // A session token without a match id isn't enough to join, so the launch
                        // stops before matchmaking is asked.
                        m.Script("POST", "/matchmaking/accept", Ok(R"({"data":{"session_token":"t"}})"));
                    },
                    "Сервер не вернул match_id", "Accept не вернул nakama_match_id"},
        FailureCase{"AcceptWithoutData", "birch_grove",
                    [](FakeMetaserver& m, FakeMatchmaking&) {
                        // Null data is treated like a missing match id and ends in false, not in
                        // an exception.
                        m.Script("POST", "/matchmaking/accept", Ok(R"({"data":null})"));
                    },
                    "Сервер не вернул match_id", "Accept не вернул nakama_match_id"},
        FailureCase{"JoinFailed", "birch_grove",
                    [](FakeMetaserver&, FakeMatchmaking& j) { j.joinResult = false; },
                    "Не удалось подключиться к матчу", "JoinMatchAsync вернул false"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// Expected failures end the task with false, but a malformed body or an exception from the join
// passes through and faults it. Callers therefore have to handle both outcomes.
TEST_F(RaidLauncherTest, UnparsableReplyAndThrowingJoinFailTheTask) {
    // The array and the object are never closed, so parsing this body throws.
    metaserver->Script("GET", "/locations", Ok("{\"data\": ["));
    Task<bool> parse = Launch("birch_grove");
    EXPECT_TRUE(parse.IsFaulted());

    // Restores the good locations so that the second launch gets as far as the join.
    metaserver->Script("GET", "/locations", Ok(Locations()));
    matchmaking->joinThrows = true;
    Task<bool> join = Launch("birch_grove");
    ASSERT_TRUE(join.IsFaulted());
    // Reading the result of a faulted task rethrows the stored exception, here the one from the
    // join.
    EXPECT_THROW(join.Result(), std::runtime_error);
    EXPECT_EQ(ActiveScene(), "Hub");
}

// Loading an unregistered scene does nothing but a console line, so the launch must not report it as
// a requested load; an online launch finds out before it takes a queue ticket.
class RaidLauncherWithoutScenesTest : public RaidLauncherTest {
protected:
    // Left empty so that the location scenes stay unregistered; Hub is still there from the base
    // constructor.
    void SetUp() override {}
};

TEST_F(RaidLauncherWithoutScenesTest, UnregisteredSceneFailsTheLaunchBeforeAnyMatchmaking) {
    // One offline and one online location, since both paths have to check their scene.
    for (const char* slug : {"training", "birch_grove"}) {
        const Task<bool> task = Launch(slug);
        EXPECT_FALSE(task.Result()) << slug;
        // Checked inside the loop because both launches add to the same list, and after the loop
        // only the second one's last text would be at the back.
        EXPECT_EQ(statuses.back(), "Сцена недоступна");
    }
    EXPECT_TRUE(console.Contains("Сцена 'RaidOffline' не зарегистрирована"));
    EXPECT_TRUE(console.Contains("Сцена 'Raid' не зарегистрирована"));
    // The online launch would otherwise hold a ticket, or even a match, for a scene it can't show.
    EXPECT_EQ(metaserver->CountOf("POST", "/matchmaking/queue"), 0U);
    EXPECT_TRUE(matchmaking->joins.empty());
    // Still empty after both launches, as the context was reset by the fixture and neither launch
    // got far enough to fill it.
    EXPECT_EQ(RaidSessionContext::LocationSlug, std::nullopt);
    EXPECT_EQ(ActiveScene(), "Hub");
}

}  // namespace
