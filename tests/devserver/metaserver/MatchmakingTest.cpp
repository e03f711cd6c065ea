/*
 * Walks a player through matchmaking over HTTP: queue for a location, poll the status until the
 * ticket is ready, accept it for a match and a session, and later read the raid's result. Tickets
 * belong to the account behind the bearer token, so the tests use a second guest to show that
 * players do not see each other's state. Some tests start a second server with changed options;
 * they sign in after that, so the token comes from the server it is used on.
 */
#include "tests/devserver/metaserver/MetaserverFixture.h"

#include <set>

namespace Devserver::Meta::Testing {
namespace {

using Matchmaking = MetaserverFixture;

// The nested braces build an object: nlohmann::json reads a list of pairs that begin with a string
// as keys and values.
nlohmann::json QueueBody(const std::string& slug) {
    return {{"location_slug", slug}};
}

TEST_F(Matchmaking, LocationsHoldTheShelterThreeRaidsAndAnOfflineRaidWithEveryMember) {
    const auto locations = Json(Get("/locations", GuestToken()))["data"];
    ASSERT_TRUE(locations.is_array());
    // A multiset keeps duplicates, so the locations of a type can be counted. The set of slugs
    // drops them, and its size falls below the number of locations if a slug repeats.
    std::multiset<std::string> types;
    std::set<std::string> slugs;
    for (const auto& location : locations) {
        SCOPED_TRACE(location.dump());
        for (const char* text : {"name", "slug", "description", "type", "subtype", "image_url"}) {
            EXPECT_TRUE(location[text].is_string()) << text;
        }
        for (const char* number : {"id", "min_level", "max_players"}) {
            EXPECT_TRUE(location[number].is_number_integer()) << number;
        }
        EXPECT_TRUE(location["is_available"].is_boolean());
        EXPECT_TRUE(location["is_active"].is_boolean());
        types.insert(location["type"].get<std::string>());
        slugs.insert(location["slug"].get<std::string>());
    }
    EXPECT_EQ(slugs.size(), locations.size()) << "slugs are unique";
    EXPECT_TRUE(slugs.count("shelter"));
    EXPECT_EQ(types.count("shelter"), 1u);
    EXPECT_EQ(types.count("raid"), 3u);
    EXPECT_EQ(types.count("raid_offline"), 1u);

    const auto loadouts = Json(Get("/loadouts", GuestToken()))["data"];
    ASSERT_FALSE(loadouts.empty());
    EXPECT_TRUE(loadouts[0]["id"].is_number_integer());
    EXPECT_TRUE(loadouts[0]["name"].is_string());
    EXPECT_TRUE(loadouts[0]["items"][0]["item"]["is_losable_on_death"].is_boolean());
}

TEST_F(Matchmaking, TicketTurnsReadyAfterTheConfiguredPollsAndAcceptNamesTheLocationsMatch) {
    const std::string token = GuestToken();
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");

    const auto queued = Post("/matchmaking/queue",
                             nlohmann::json{{"location_slug", "dark_forest"}, {"loadout_id", 2}}, token);
    ASSERT_TRUE(queued);
    ASSERT_EQ(queued->status, 200) << queued->body;
    EXPECT_EQ(Json(queued)["data"]["status"], "queued");

    // With READY_AFTER_POLLS at 2, polls one and two still say queued and have no session token;
    // the poll after the loop is the third and says ready.
    for (int poll = 0; poll < READY_AFTER_POLLS; ++poll) {
        const auto status = Json(Get("/matchmaking/status", token))["data"];
        EXPECT_EQ(status["status"], "queued");
        EXPECT_EQ(status["location"], "dark_forest");
        EXPECT_TRUE(status["session_token"].is_null());
    }
    const auto ready = Json(Get("/matchmaking/status", token))["data"];
    ASSERT_EQ(ready["status"], "ready");
    EXPECT_TRUE(ready["session_id"].is_string());

    // Accept has no body; the server finds the ticket by the bearer token alone. The session id
    // and token it returns must be those the ready status already showed.
    const auto accepted = Post("/matchmaking/accept", std::nullopt, token);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(accepted->status, 200) << accepted->body;
    const auto match = Json(accepted)["data"];
    EXPECT_EQ(match["nakama_match_id"], "match-dark_forest");
    EXPECT_EQ(match["session_id"], ready["session_id"]);
    EXPECT_EQ(match["session_token"], ready["session_token"]);
    EXPECT_EQ(match["server_host"], "127.0.0.1");
    EXPECT_EQ(match["nakama_api_port"], GAME_SERVER_PORT);
    EXPECT_EQ(match["nakama_socket_port"], GAME_SERVER_PORT);

    // The game server can check a joining player's session metadata.
    const auto session = server->FindSession(match["session_id"], match["session_token"]);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->locationSlug, "dark_forest");
    EXPECT_EQ(session->loadoutId, 2);
    // The right session id with a wrong token finds nothing: both must match.
    EXPECT_FALSE(server->FindSession(match["session_id"], "forged"));

    // Accept consumed the ticket.
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");
    // An account without a ticket gets 404, whereas a ticket that is still waiting gets 409, as
    // the next test shows.
    EXPECT_EQ(Post("/matchmaking/accept", std::nullopt, token)->status, 404);
}

TEST_F(Matchmaking, AcceptBeforeReadyIsRefusedAndCancelLeavesTheQueue) {
    const std::string token = GuestToken();
    const std::string other = GuestToken();
    ASSERT_EQ(Post("/matchmaking/queue", QueueBody("birch_grove"), token)->status, 200);

    // No poll has been made yet, so the ticket is still waiting.
    EXPECT_EQ(Post("/matchmaking/accept", std::nullopt, token)->status, 409);
    EXPECT_EQ(Json(Get("/matchmaking/status", other))["data"]["status"], "not_queued")
        << "tickets are per account";

    EXPECT_EQ(Post("/matchmaking/cancel", std::nullopt, token)->status, 200);
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");
    EXPECT_EQ(Post("/matchmaking/cancel", std::nullopt, token)->status, 200) << "cancel without a ticket";
}

TEST_F(Matchmaking, QueueingAgainReplacesTheTicketAndStartsTheWaitAnew) {
    const std::string token = GuestToken();
    ASSERT_EQ(Post("/matchmaking/queue", QueueBody("birch_grove"), token)->status, 200);
    // The <= makes three polls, enough to turn the first ticket ready. The new ticket must still
    // say queued on its first poll, so neither the ready state nor the poll count carries over.
    for (int poll = 0; poll <= READY_AFTER_POLLS; ++poll) {
        Get("/matchmaking/status", token);
    }
    ASSERT_EQ(Post("/matchmaking/queue", QueueBody("abandoned_mine"), token)->status, 200);
    const auto status = Json(Get("/matchmaking/status", token))["data"];
    EXPECT_EQ(status["status"], "queued");
    EXPECT_EQ(status["location"], "abandoned_mine");
}

TEST_F(Matchmaking, QueueRefusesWhatCannotBeMatched) {
    const std::string token = GuestToken();
    struct Case {
        nlohmann::json body;
        int status;
    };
    // An unknown slug or loadout gives 404. A body without a slug, a loadout id of the wrong type,
    // or a location that is not matched gives 400; the id "2" fails as text although the number 2
    // is a valid loadout.
    const Case cases[] = {
        {QueueBody("nowhere"), 404},
        {QueueBody("shelter"), 400},  // offline locations are entered without matchmaking
        {QueueBody("raid_field"), 400},
        {nlohmann::json::object(), 400},
        {nlohmann::json{{"location_slug", "dark_forest"}, {"loadout_id", 999}}, 404},
        {nlohmann::json{{"location_slug", "dark_forest"}, {"loadout_id", "2"}}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const auto reply = Post("/matchmaking/queue", c.body, token);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_TRUE(Json(reply)["message"].is_string());
    }
    // The cases share one account, so this shows that none of the refused requests left a ticket
    // behind.
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "not_queued");
}

TEST_F(Matchmaking, AcceptWithoutAMatchFromTheGameServerFailsAndKeepsTheTicket) {
    MetaserverOptions options = DefaultOptions();
    // Zero makes the first poll report ready, which shortens the way to accept.
    options.readyAfterPolls = 0;
    // An empty id stands for a game server that has no match to offer.
    options.matchIdForLocation = [](const std::string&) { return std::string(); };
    StartServer(std::move(options));
    const std::string token = GuestToken();
    ASSERT_EQ(Post("/matchmaking/queue", QueueBody("dark_forest"), token)->status, 200);
    ASSERT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "ready");

    EXPECT_EQ(Post("/matchmaking/accept", std::nullopt, token)->status, 503);
    // The ticket survives the 503, so the player can accept again without queueing anew.
    EXPECT_EQ(Json(Get("/matchmaking/status", token))["data"]["status"], "ready");
}

TEST_F(Matchmaking, ConfiguredMatchIdIsAnsweredWithoutAProvider) {
    MetaserverOptions options = DefaultOptions();
    options.readyAfterPolls = 0;
    // Without a provider function, accept falls back to the fixed matchId, whatever the location.
    options.matchIdForLocation = nullptr;
    options.matchId = "fixed-match";
    StartServer(std::move(options));
    const std::string token = GuestToken();
    Post("/matchmaking/queue", QueueBody("birch_grove"), token);
    Get("/matchmaking/status", token);
    EXPECT_EQ(Json(Post("/matchmaking/accept", std::nullopt, token))["data"]["nakama_match_id"],
              "fixed-match");
}

TEST_F(Matchmaking, RaidResultIsShownToItsOwnPlayerOnceRecorded) {
    MetaserverOptions options = DefaultOptions();
    options.readyAfterPolls = 0;
    StartServer(std::move(options));
    const std::string token = GuestToken();
    Post("/matchmaking/queue", QueueBody("abandoned_mine"), token);
    Get("/matchmaking/status", token);
    // The session id comes from accept, and the result is later recorded and fetched under it.
    const std::string sessionId =
        Json(Post("/matchmaking/accept", std::nullopt, token))["data"]["session_id"];

    EXPECT_EQ(Get("/results/" + sessionId, token)->status, 404) << "not finished yet";
    // Recording for a session the server never issued returns false and leaves nothing to fetch,
    // as the last check confirms.
    EXPECT_FALSE(server->RecordRaidResult("ses_unknown", {{"outcome", "died"}}));
    ASSERT_TRUE(server->RecordRaidResult(sessionId, {{"outcome", "extracted"},
                                                     {"kills", 2},
                                                     {"xp_gained", 40},
                                                     {"coins_gained", 150},
                                                     {"loot_gained", nlohmann::json::array()},
                                                     {"items_lost", nlohmann::json::array()}}));

    const auto result = Json(Get("/results/" + sessionId, token))["data"];
    EXPECT_EQ(result["session_id"], sessionId);
    EXPECT_EQ(result["outcome"], "extracted");
    EXPECT_EQ(result["coins_gained"], 150);
    // Another player's session answers 404, the same as an unknown one, so the reply does not tell
    // whether the session exists.
    EXPECT_EQ(Get("/results/" + sessionId, GuestToken())->status, 404) << "another player's session";
    EXPECT_EQ(Get("/results/ses_unknown", token)->status, 404);
}

}  // namespace
}  // namespace Devserver::Meta::Testing
