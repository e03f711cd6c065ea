/*
 * Tests the development game server over HTTP, from device sign-in and token refresh to remote
 * calls, matches, the request log and scripted faults. Most call tests first sign in a device for
 * a bearer token, then send a request and compare status and JSON. Tokens are opened and their
 * signature recomputed here, so the claims are checked apart from the server's own reading of
 * them. Function results arrive as a JSON string in the "payload" field, so structured ones are
 * parsed twice. Refusals come in several body shapes, and the tests pin which one each kind of
 * failure uses.
 */
#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/SessionTokens.h"
#include "engine/core/Base64.h"
#include "engine/core/Uuid.h"
#include "tests/devserver/gameserver/GameServerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace DevserverTests {
namespace {

using Devserver::Nakama::Encoding::HmacSha256;
using Devserver::Nakama::Encoding::NowUnixSeconds;

// Returns the claims, the middle of a token's three dot-separated parts. For "aa.bbb.cc" the dots
// are at 2 and 6, so three characters from index 3 are decoded. The signature is not checked. Text
// that does not decode gives a null value, and text that is not JSON gives a discarded one instead
// of an exception.
nlohmann::json TokenPayload(const std::string& token) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    const auto text = Engine::Base64::DecodeToString(token.substr(first + 1, second - first - 1));
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

// Returns the file's text unparsed, so a comparison with a payload also covers spacing and key
// order. A file that cannot be opened gives an empty string.
std::string ReadConfig(const std::string& name) {
    std::ifstream file(Devserver::GameServerSettings::DefaultConfigDirectory() / (name + ".json"));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using DeviceAuthentication = GameServerFixture;

TEST_F(DeviceAuthentication, CreatesTheAccountOnceAndLogsInAfterwards) {
    const auto first = AuthenticateDevice("device-0001-abcdef", "?create=true&username=alice");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Json().value("created", false), true);
    EXPECT_EQ(first.headers.at("cache-control"), "no-store, no-cache, must-revalidate");

    // The second call asks for another name on the same device id, so an equal "uid" and the old
    // name together show that the account was found and not changed.
    const auto second = AuthenticateDevice("device-0001-abcdef", "?username=someone_else");
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_FALSE(second.Json().contains("created")) << "a default-valued field is left out";
    const auto firstClaims = TokenPayload(first.Json()["token"]);
    const auto secondClaims = TokenPayload(second.Json()["token"]);
    EXPECT_EQ(firstClaims["uid"], secondClaims["uid"]);
    EXPECT_EQ(secondClaims["usn"], "alice") << "the username only counts when the account is made";
}

TEST_F(DeviceAuthentication, SessionTokenCarriesTheClaimsAndTheServerSignature) {
    const auto reply = AuthenticateDevice("device-claims-0001", "?create=true&username=bob");
    ASSERT_EQ(reply.status, 200);
    const std::string token = reply.Json()["token"];
    const auto claims = TokenPayload(token);
    EXPECT_TRUE(Engine::Uuid::IsValid(claims.value("uid", "")));
    EXPECT_TRUE(Engine::Uuid::IsValid(claims.value("tid", "")));
    EXPECT_EQ(claims["usn"], "bob");
    EXPECT_FALSE(claims.contains("vrs"));
    // The expiry should lie one hour ahead. The five seconds of tolerance cover the time between
    // issuing the token and reading the clock here.
    const std::int64_t exp = claims["exp"];
    EXPECT_NEAR(static_cast<double>(exp - NowUnixSeconds()), 3600.0, 5.0);
    EXPECT_NEAR(static_cast<double>(claims["iat"].get<std::int64_t>()), static_cast<double>(NowUnixSeconds()),
                5.0);

    // The signature covers everything before the last dot, the header and the claims together with
    // the dot between them. It is recomputed with the fixture's secret and must match in the URL
    // form of Base64.
    const auto lastDot = token.rfind('.');
    EXPECT_EQ(token.substr(lastDot + 1),
              Engine::Base64::UrlEncode(HmacSha256(SESSION_SECRET, token.substr(0, lastDot))));
    // Both tokens of a pair share one "tid", and the refresh token must outlive the session token
    // it renews.
    const auto refreshClaims = TokenPayload(reply.Json()["refresh_token"]);
    EXPECT_EQ(refreshClaims["tid"], claims["tid"]);
    EXPECT_GT(refreshClaims["exp"].get<std::int64_t>(), exp);
}

// One refused sign-in: what is sent and the exact answer expected. An empty authorization sends no
// header at all, which the server words differently from a wrong key.
struct AuthFailureCase {
    const char* name;
    std::string deviceId;
    std::string query;
    std::optional<std::string> authorization;
    int status;
    int code;
    std::string message;
};

class DeviceAuthenticationFailure : public GameServerFixture,
                                    public ::testing::WithParamInterface<AuthFailureCase> {};

TEST_P(DeviceAuthenticationFailure, AnswersWithTheServersStatusAndBody) {
    // An account named "taken" exists for the name clash case.
    ASSERT_EQ(AuthenticateDevice("device-owner-of-taken", "?username=taken").status, 200);
    const auto& c = GetParam();
    std::map<std::string, std::string> headers;
    if (c.authorization) {
        headers["Authorization"] = *c.authorization;
    }
    // The request is built by hand because the cases need control over the Authorization header,
    // including leaving it out.
    const auto reply = Request(port, "POST", "/v2/account/authenticate/device" + c.query,
                               nlohmann::json{{"id", c.deviceId}}.dump(), headers);
    EXPECT_EQ(reply.status, c.status);
    // Comparing the whole body also fails on an additional field, such as the "error" that refused
    // remote calls carry.
    EXPECT_EQ(reply.Json(), (nlohmann::json{{"code", c.code}, {"message", c.message}})) << reply.body;
}

// Each case breaks one thing only. "short" has 5 bytes, under the minimum of 10, while the id with
// spaces has 18, so its length is fine and the spaces are what gets it refused. Status and code go
// in pairs: 401 with 16, 400 with 3, 404 with 5 and 409 with 6. The case name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAuthenticationFailure,
    ::testing::Values(AuthFailureCase{"WrongKey", "device-0002-abcdef", "", BasicAuth("gs_20240101_kez"), 401,
                                      16, "Server key invalid"},
                      AuthFailureCase{"NoKey", "device-0002-abcdef", "", std::nullopt, 401, 16,
                                      "Server key required"},
                      AuthFailureCase{"BearerInsteadOfKey", "device-0002-abcdef", "", "Bearer abc", 401, 16,
                                      "Server key invalid"},
                      AuthFailureCase{"ShortDeviceId", "short", "", BasicAuth(SERVER_KEY), 400, 3,
                                      "Device ID invalid, must be 10-128 bytes."},
                      AuthFailureCase{"DeviceIdWithSpace", "device 0002 abcdef", "", BasicAuth(SERVER_KEY),
                                      400, 3, "Device ID invalid, must be 10-128 bytes."},
                      AuthFailureCase{"UnknownDeviceWithoutCreate", "device-0003-abcdef", "?create=false",
                                      BasicAuth(SERVER_KEY), 404, 5, "User account not found."},
                      AuthFailureCase{"UsernameTaken", "device-0004-abcdef", "?username=taken",
                                      BasicAuth(SERVER_KEY), 409, 6, "Username is already in use."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The same device id is refused and then accepted, so the hook alone decides the outcome.
TEST_F(DeviceAuthentication, RefusesEveryoneWhileTheHookIsSet) {
    server->RefuseAuthentication(true);
    EXPECT_EQ(AuthenticateDevice("device-0005-abcdef").status, 401);
    server->RefuseAuthentication(false);
    EXPECT_EQ(AuthenticateDevice("device-0005-abcdef").status, 200);
}

TEST_F(DeviceAuthentication, RefreshGivesANewPairAndRejectsASessionToken) {
    const auto login = AuthenticateDevice("device-refresh-01").Json();
    const auto refreshed = Request(port, "POST", "/v2/account/session/refresh",
                                   nlohmann::json{{"token", login["refresh_token"]}}.dump(),
                                   {{"Authorization", BasicAuth(SERVER_KEY)}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_TRUE(refreshed.Json().contains("refresh_token"));
    // A refresh continues the login: the new session token keeps the "tid" of the old one.
    EXPECT_EQ(TokenPayload(refreshed.Json()["token"])["tid"], TokenPayload(login["token"])["tid"]);

    // The session token comes from the same server and login and has not expired, so it is refused
    // for its kind alone.
    const auto withSessionToken =
        Request(port, "POST", "/v2/account/session/refresh", nlohmann::json{{"token", login["token"]}}.dump(),
                {{"Authorization", BasicAuth(SERVER_KEY)}});
    EXPECT_EQ(withSessionToken.status, 401);
    EXPECT_EQ(withSessionToken.Json()["message"], "Refresh token invalid or expired.");
}

using GameServerRpc = GameServerFixture;

// Payloads are compared with the files as text, so the server must pass a document on without
// reformatting it.
TEST_F(GameServerRpc, GetConfigReadsTheDoubleEncodedNameAndAnswersTheDocumentAsPayload) {
    const std::string token = SignIn("device-rpc-00001");
    for (const std::string name :
         {"some_config", "app_config", "enemy_config", "player_config", "maps_config"}) {
        const auto reply = Rpc(token, "get_config", name);
        ASSERT_EQ(reply.status, 200) << name << ": " << reply.body;
        const auto json = reply.Json();
        EXPECT_EQ(json.size(), 1u) << "the reply holds the payload only";
        EXPECT_EQ(json.value("payload", ""), ReadConfig(name));
    }
    // The id is lower-cased by the server.
    EXPECT_EQ(Rpc(token, "GET_CONFIG", "app_config").status, 200);
}

// The body is valid JSON but an object, while the call takes a JSON string holding the payload.
// The error text is repeated under "error" and "message".
TEST_F(GameServerRpc, BodyThatIsNotAJsonStringIsRejected) {
    const std::string token = SignIn("device-rpc-00002");
    const auto reply = Request(port, "POST", "/v2/rpc/get_config", R"({"a":1})", Bearer(token));
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.Json(),
              (nlohmann::json{{"error", "json: cannot unmarshal object into Go value of type string"},
                              {"message", "json: cannot unmarshal object into Go value of type string"},
                              {"code", 3}}));
}

// Errors raised inside a function carry an object under "error", where the server's own refusals
// carry a string. A name that looks like a path is answered as an unknown document with 404, while
// an empty name is a bad argument with 400.
TEST_F(GameServerRpc, FunctionErrorsUseTheFunctionErrorShape) {
    const std::string token = SignIn("device-rpc-00003");
    const auto unknownDocument = Rpc(token, "get_config", "../secrets");
    EXPECT_EQ(unknownDocument.status, 404);
    EXPECT_EQ(unknownDocument.Json()["code"], 5);
    EXPECT_TRUE(unknownDocument.Json()["error"].is_object());

    // An empty body is an empty payload, which names no document.
    const auto empty = Request(port, "POST", "/v2/rpc/get_config", "", Bearer(token));
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(empty.Json()["code"], 3);
}

// One way of authorizing a call. The message is compared only when the status is not 200, so the
// accepted cases leave it empty.
struct RpcAuthCase {
    const char* name;
    std::string target;
    std::map<std::string, std::string> headers;
    int status;
    std::string message;
};

class RpcAuthentication : public GameServerFixture, public ::testing::WithParamInterface<RpcAuthCase> {};

TEST_P(RpcAuthentication, AnswersWithTheHandWrittenErrorShape) {
    const auto& c = GetParam();
    const auto reply = Request(port, "POST", c.target, "\"app_config\"", c.headers);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    // Refusals share code 16 and repeat the message in both text fields; an accepted call must
    // return the document itself, not just the status.
    if (c.status != 200) {
        EXPECT_EQ(reply.Json(), (nlohmann::json{{"error", c.message}, {"message", c.message}, {"code", 16}}));
    } else {
        EXPECT_EQ(reply.Json()["payload"], ReadConfig("app_config"));
    }
}

// Without a session token, the HTTP key is accepted either in the query or in a Basic header. A
// missing credential, a bad token and a wrong key each have their own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RpcAuthentication,
    ::testing::Values(
        RpcAuthCase{"NoAuth", "/v2/rpc/get_config", {}, 401, "Auth token or HTTP key required"},
        RpcAuthCase{
            "BadToken", "/v2/rpc/get_config", {{"Authorization", "Bearer x.y.z"}}, 401, "Auth token invalid"},
        RpcAuthCase{"WrongHttpKey", "/v2/rpc/get_config?http_key=nope", {}, 401, "HTTP key invalid"},
        RpcAuthCase{"HttpKeyQuery", "/v2/rpc/get_config?http_key=defaulthttpkey", {}, 200, ""},
        RpcAuthCase{
            "HttpKeyBasic", "/v2/rpc/get_config", {{"Authorization", BasicAuth("defaulthttpkey")}}, 200, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The sign-in is valid, so the 404 comes from the function's name and not from authorization.
TEST_F(GameServerRpc, UnknownFunctionIsNotFound) {
    const auto reply = Rpc(SignIn("device-rpc-00004"), "no_such_rpc", "");
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.Json(),
              (nlohmann::json{
                  {"error", "RPC function not found"}, {"message", "RPC function not found"}, {"code", 5}}));
}

// Each token has one fault. The first is within its lifetime but signed with another secret; the
// second has the right secret but a lifetime of -10 seconds, so it had expired when it was issued.
TEST_F(GameServerRpc, TokenSignedWithAnotherSecretOrExpiredIsRejected) {
    const Devserver::Nakama::SessionTokens otherServer("another-secret", "r", 3600, 3600);
    const Devserver::Nakama::SessionTokens expiredIssuer(SESSION_SECRET, "r", -10, 3600);
    for (const auto& token : {otherServer.Issue("6f1c3c2a-0000-4000-8000-000000000001", "x", {}).token,
                              expiredIssuer.Issue("6f1c3c2a-0000-4000-8000-000000000001", "x", {}).token}) {
        EXPECT_EQ(Rpc(token, "get_config", "app_config").status, 401);
    }
}

TEST_F(GameServerRpc, JoinMatchPicksOrNamesAMatchAndLeaveMatchAnswersSuccess) {
    const std::string token = SignIn("device-rpc-00005");
    const auto& maps = ContentFacts::Get().mapIds;
    const std::string first = server->MatchIdFor(maps.at(0));

    // The payload is itself JSON text, hence the second parse. An empty object names no match and
    // leaves the choice to the server.
    const auto picked =
        nlohmann::json::parse(Rpc(token, "join_match", "{}").Json()["payload"].get<std::string>());
    EXPECT_EQ(picked["success"], true);
    EXPECT_EQ(picked["match_data"]["match_id"], first)
        << "with every match empty the first location is chosen";
    EXPECT_EQ(picked["match_data"]["map_name"], maps.at(0));
    EXPECT_EQ(picked["match_data"]["max_players"], 4);
    EXPECT_EQ(picked["player_count"], 0);

    // Asking for the second map's match shows that a given id overrides the automatic choice,
    // which would be the first.
    const auto named = nlohmann::json::parse(
        Rpc(token, "join_match", nlohmann::json{{"match_id", server->MatchIdFor(maps.at(1))}}.dump())
            .Json()["payload"]
            .get<std::string>());
    EXPECT_EQ(named["match_data"]["match_id"], server->MatchIdFor(maps.at(1)));

    // This id has the usual form but belongs to no match, and the failure is told inside the
    // payload by "success" and "error".
    const auto unknown = nlohmann::json::parse(
        Rpc(token, "join_match", R"({"match_id":"00000000-0000-4000-8000-000000000000.nakama"})")
            .Json()["payload"]
            .get<std::string>());
    EXPECT_EQ(unknown["success"], false);
    EXPECT_EQ(unknown["error"], "Match not found");

    const auto left =
        nlohmann::json::parse(Rpc(token, "leave_match", nlohmann::json{{"match_id", first}}.dump())
                                  .Json()["payload"]
                                  .get<std::string>());
    EXPECT_EQ(left, (nlohmann::json{{"success", true}}));
}

TEST_F(GameServerRpc, AvailableMatchesListEveryLocation) {
    const auto reply = Rpc(SignIn("device-rpc-00006"), "get_available_matches", "");
    const auto matches = nlohmann::json::parse(reply.Json()["payload"].get<std::string>())["matches"];
    const auto& maps = ContentFacts::Get().mapIds;
    ASSERT_EQ(matches.size(), maps.size());
    // The list must follow the order of the map ids, not just hold the same matches.
    for (std::size_t i = 0; i < maps.size(); ++i) {
        EXPECT_EQ(matches[i]["match_id"], server->MatchIdFor(maps[i]));
    }
    // A match id is a 36-character UUID, a dot and the node name, so the name starts at index 37.
    EXPECT_EQ(server->MatchIdFor(maps[0]).substr(37), "nakama");
    // A location without a map of its own gets a match when first asked for.
    const std::string extra = server->MatchIdFor("not_in_maps_config");
    // Asking again must return the same id, so the first request created the match and later ones
    // find it. The new location joins the end of the raid locations.
    EXPECT_EQ(server->MatchIdFor("not_in_maps_config"), extra);
    EXPECT_EQ(server->RaidLocations().back(), "not_in_maps_config");
}

// The sign-in is logged too, which makes three entries for two calls. The last call carries its
// key in the query, and the logged path must stop before the question mark.
TEST_F(GameServerRpc, RequestLogNamesPathsWithoutTheirQuery) {
    Rpc(SignIn("device-rpc-00007"), "get_config", "app_config");
    Request(port, "POST", "/v2/rpc/get_config?http_key=defaulthttpkey", "\"app_config\"");
    const auto log = server->RequestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/v2/account/authenticate/device");
    EXPECT_EQ(log[1].path, "/v2/rpc/get_config");
    EXPECT_EQ(log[2].path, "/v2/rpc/get_config");
    EXPECT_EQ(log[2].status, 200);
}

TEST_F(GameServerRpc, OversizedBodyIsRefusedAndUnknownRoutesAreNotFound) {
    const std::string token = SignIn("device-rpc-00009");
    // With its quotes the body is 300002 bytes long. The refusal has only "code" and "message",
    // without the "error" field of other failed calls.
    const auto large =
        Request(port, "POST", "/v2/rpc/get_config", "\"" + std::string(300000, 'a') + "\"", Bearer(token));
    EXPECT_EQ(large.status, 400);
    EXPECT_EQ(large.Json(), (nlohmann::json{{"code", 3}, {"message", "http: request body too large"}}));
    const auto unknown = Request(port, "GET", "/v2/nothing", "");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.Json(), (nlohmann::json{{"code", 5}, {"message", "Not Found"}}));
    EXPECT_EQ(Request(port, "GET", "/healthcheck", "").body, "{}");
}

// The token is valid throughout, so the 503 can only come from the fault, and clearing it brings
// the normal answer back.
TEST_F(GameServerRpc, ScriptedFaultReplacesTheAnswer) {
    const std::string token = SignIn("device-rpc-00008");
    server->SetFault("/v2/rpc/get_config", 503, R"({"code":14,"message":"down"})");
    EXPECT_EQ(Rpc(token, "get_config", "app_config").status, 503);
    server->ClearFaults();
    EXPECT_EQ(Rpc(token, "get_config", "app_config").status, 200);
}

TEST_F(GameServerRpc, DroppedRequestIsClosedUnanswered) {
    const std::string token = SignIn("device-rpc-00009");
    server->DropRequests("/v2/rpc/get_config");
    // The dumped name includes its quotes, 12 bytes for "app_config", and Content-Length must
    // count them.
    const std::string body = nlohmann::json("app_config").dump();
    const std::string request =
        "POST /v2/rpc/get_config HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The request is written out and exchanged raw, so an empty result means that not even a
    // status line came back. ClearFaults also ends the dropping, as the last call shows.
    EXPECT_EQ(Exchange(port, request), "");
    server->ClearFaults();
    EXPECT_EQ(Rpc(token, "get_config", "app_config").status, 200);
}

}  // namespace
}  // namespace DevserverTests
