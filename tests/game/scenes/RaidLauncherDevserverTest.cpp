/*
 * Runs the raid launcher over real HTTP against an in-process development metaserver, with only
 * the join to the match faked. The fixture starts the server, points the backend environment at it
 * and loads a Hub scene; the test then signs in as a guest, launches and checks the result. It
 * compares what each side saw: the status texts, the join, the shared RaidSessionContext and the
 * server's own request log.
 */
#include "game/scenes/RaidLauncher/RaidLauncher.h"

#include "devserver/metaserver/Metaserver.h"
#include "engine/net/HttpClient.h"
#include "game/backend/Services/MetaserverService.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "tests/game/backend/BackendTestEnvironment.h"
#include "tests/support/FakeMatchmakingService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Async::Task;
using Services::RaidSessionContext;

// Takes the join the launcher asks for and reports it as made.

Devserver::Meta::MetaserverOptions Options() {
    Devserver::Meta::MetaserverOptions options;
    options.contentDir = SCENES_TEST_CONTENT_DIR;
    // With 1, the first poll still finds the ticket waiting and the second finds it ready. The
    // test below therefore expects two status requests and one "(2с)" text.
    options.readyAfterPolls = 1;
    options.matchId = "devserver-raid-match";
    return options;
}

class RaidLauncherDevserverTest : public BackendTests::BackendEnvironment, public ::testing::Test {
protected:
    // The order matters: the server is started before its origin is handed to the environment, and
    // both scenes are registered before Hub is loaded.
    RaidLauncherDevserverTest() : server(Options()) {
        server.Start();
        UseMetaserver(server.Origin());
        RaidSessionContext::Reset();
        for (const char* scene : {"Hub", "Raid"}) {
            Harness().Scenes().RegisterScene(scene, [](Engine::Scene::Scene&) {});
        }
        Harness().LoadScene("Hub");
    }
    // The context is static, so values from a launch would otherwise carry over into the next
    // test.
    ~RaidLauncherDevserverTest() override { RaidSessionContext::Reset(); }

    Devserver::Meta::Metaserver server;
    std::shared_ptr<Services::MetaserverService> metaserver =
        std::make_shared<Services::MetaserverService>(std::make_shared<Engine::Net::HttpClient>());
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
};

TEST_F(RaidLauncherDevserverTest, QueueTurnsReadyIsAcceptedAndTheMatchIsJoined) {
    ASSERT_TRUE(Await(metaserver->GuestAsync()).Success);
    Services::RaidLauncher launcher(metaserver, matchmaking);
    std::vector<std::string> statuses;

    const bool launched = Await(launcher.LaunchRaidAsync(
        "birch_grove", [&statuses](const std::string& text) { statuses.push_back(text); }));
    // The launch only requests the scene load; this extra frame carries it out, so ActiveScene is
    // read afterwards.
    Harness().Step();

    EXPECT_TRUE(launched);
    EXPECT_EQ(Harness().Scenes().ActiveScene().Name(), "Raid");
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Поиск локации...", "Постановка в очередь...", "В очереди... (2с)",
                                        "Подключение к матчу...", "Переход в рейд..."}));
    ASSERT_EQ(matchmaking->joins.size(), 1U);
    const auto& join = matchmaking->joins.back();
    EXPECT_EQ(join.matchId, "devserver-raid-match");
    // Stops the test here if there is no metadata, because the at() calls below need it.
    ASSERT_TRUE(join.metadata.has_value());
    // The metadata is the accepted session's: the game server's check of it passes.
    EXPECT_TRUE(server.FindSession(join.metadata->at("session_id"), join.metadata->at("session_token")));
    EXPECT_EQ(RaidSessionContext::LocationSlug, "birch_grove");
    EXPECT_EQ(RaidSessionContext::LocationType, "raid");
    EXPECT_EQ(RaidSessionContext::NakamaMatchId, "devserver-raid-match");

    std::vector<std::string> paths;
    for (const auto& request : server.Requests()) {
        paths.push_back(request.method + " " + request.path);
    }
    // The whole list is compared, so an extra poll, a repeated accept or a cancel would fail the
    // test.
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /auth/guest", "GET /locations",
                                               "POST /matchmaking/queue", "GET /matchmaking/status",
                                               "GET /matchmaking/status", "POST /matchmaking/accept"}));
}

}  // namespace
