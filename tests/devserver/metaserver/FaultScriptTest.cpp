/*
 * Scripts faults on a running metaserver and checks what the client then sees, and also checks the
 * server's request log. A fault is registered for a method and a path without the /api/v1 prefix,
 * and matching requests use it up until its count is spent. Tests that need a bearer token sign in
 * before they script the fault or clear the log, so that the sign-in does not disturb what they
 * measure.
 */
#include "tests/devserver/metaserver/MetaserverFixture.h"

#include <chrono>

namespace Devserver::Meta::Testing {
namespace {

using Faults = MetaserverFixture;
using std::chrono_literals::operator""ms;

TEST_F(Faults, StatusFaultAnswersTheNextRequestsThenTheEndpointIsBack) {
    const std::string token = GuestToken();
    server->ScriptFault("GET", "/locations",
                        Fault{.status = 503, .message = "Технические работы", .count = 2});

    for (int i = 0; i < 2; ++i) {
        const auto reply = Get("/locations", token);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 503);
        EXPECT_EQ(Json(reply)["message"], "Технические работы");
    }
    EXPECT_EQ(Get("/locations", token)->status, 200);
    EXPECT_EQ(Get("/loadouts", token)->status, 200) << "other endpoints are not touched";
}

// The 500 replaces the endpoint's work and not just its reply: no ticket exists afterwards. The
// fault has no count, and the default covers one request.
TEST_F(Faults, StatusFaultSkipsTheEndpointSoItsStateDoesNotChange) {
    const std::string token = GuestToken();
    server->ScriptFault("POST", "/matchmaking/queue", Fault{.status = 500});
    EXPECT_EQ(Post("/matchmaking/queue", nlohmann::json{{"location_slug", "dark_forest"}}, token)->status,
              500);
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");
}

TEST_F(Faults, AlwaysFaultStaysUntilCleared) {
    // The trailing * makes the pattern cover /auth/guest. GuestToken cannot be used while this
    // fault stands, so the test posts directly.
    server->ScriptFault("POST", "/auth/*", Fault{.status = 401, .count = Fault::ALWAYS});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Post("/auth/guest")->status, 401);
    }
    server->ClearFaults();
    EXPECT_EQ(Post("/auth/guest")->status, 201);
}

TEST_F(Faults, BodyFaultsReplaceTheEndpointsBodyAndKeepItsStatus) {
    const std::string token = GuestToken();
    // Two faults on one endpoint are used in the order they were scripted: the first request gets
    // Malformed, the second Empty, and the third the real body.
    server->ScriptFault("GET", "/matchmaking/status", Fault{.body = FaultBody::Malformed});
    server->ScriptFault("GET", "/matchmaking/status", Fault{.body = FaultBody::Empty});

    const auto malformed = Get("/matchmaking/status", token);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 200);
    EXPECT_FALSE(malformed->body.empty());
    // With exceptions turned off, parse marks bad text as discarded instead of throwing.
    EXPECT_TRUE(nlohmann::json::parse(malformed->body, nullptr, false).is_discarded());

    const auto empty = Get("/matchmaking/status", token);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());

    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");
}

TEST_F(Faults, DelayHoldsTheReplyBack) {
    server->ScriptFault("GET", "/ui-theme", Fault{.delay = 300ms});
    const auto start = std::chrono::steady_clock::now();
    const auto reply = Get("/ui-theme");
    // Only a lower bound is checked, as the measured time also includes the request itself. The
    // delay stays far below the client's read timeout of 5 s.
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_GE(waited, 300ms);
}

TEST_F(Faults, DroppedConnectionGivesTheClientNoCompleteReply) {
    server->ScriptFault("POST", "/auth/guest", Fault{.body = FaultBody::Drop});
    EXPECT_FALSE(Post("/auth/guest")) << "the transfer fails";
    EXPECT_EQ(Post("/auth/guest")->status, 201);
}

TEST_F(Faults, StopEndsAScriptedDelayAtOnce) {
    server->ScriptFault("GET", "/ui-theme", Fault{.delay = std::chrono::milliseconds(60000)});
    // The request needs its own thread, since its reply is held back while this thread calls Stop.
    std::thread request([this] { Get("/ui-theme"); });
    // The request is logged before its delay ends, so a log that is no longer empty means the
    // server has it in hand.
    while (server->Requests().empty()) {
        std::this_thread::yield();
    }
    const auto start = std::chrono::steady_clock::now();
    server->Stop();
    request.join();
    // The limit of 10 s is far below the scripted 60 s, so passing means that Stop did not sit out
    // the delay.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(Faults, RequestLogKeepsMethodPathHeadersAndBodyInArrivalOrder) {
    const std::string token = GuestToken();
    server->ClearRequests();
    Get("/locations", token);
    Post("/matchmaking/queue", nlohmann::json{{"location_slug", "birch_grove"}}, token);
    client->Get("/favicon.ico");

    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/locations");
    // Header finds names without regard to letter case, and gives an empty result for a header
    // that was not sent, as the next check shows.
    EXPECT_EQ(requests[0].Header("authorization"), "Bearer " + token);
    EXPECT_FALSE(requests[0].Header("Content-Type"));
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/matchmaking/queue");
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(requests[1].body), (nlohmann::json{{"location_slug", "birch_grove"}}));
    // A path outside /api/v1 is logged as it came, while the two before it are logged without the
    // prefix.
    EXPECT_EQ(requests[2].path, "/favicon.ico");
}

}  // namespace
}  // namespace Devserver::Meta::Testing
