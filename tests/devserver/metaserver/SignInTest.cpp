/*
 * Checks how accounts and bearer tokens come about and end: registration, login, guest and
 * platform sign-in, refresh and logout. A token counts as working when a protected route accepts
 * it, so the tests try it on /locations instead of judging its text. One test sends hand-written
 * request text over a plain socket, and a parameterised suite runs the same token checks over the
 * protected endpoints.
 */
#include "tests/devserver/metaserver/MetaserverFixture.h"
#include "tests/support/CaseNames.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Devserver::Meta::Testing {
namespace {

using SignIn = MetaserverFixture;

nlohmann::json Credentials(const std::string& email, const std::string& password) {
    return {{"email", email}, {"password", password}};
}

TEST_F(SignIn, RegisteredAccountLogsInWithItsPasswordAndGetsAWorkingToken) {
    const auto registered =
        Post("/auth/register",
             nlohmann::json{{"email", "Ivan@Example.org"}, {"password", "secret1"}, {"username", nullptr}});
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 201);
    const auto registeredData = Json(registered)["data"];
    ASSERT_TRUE(registeredData["token"].is_string());
    ASSERT_TRUE(registeredData["user"]["id"].is_number_integer());

    // The e-mail is matched without regard to letter case; each sign-in issues its own token.
    const auto login = Post("/auth/login", Credentials("ivan@example.org", "secret1"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    const auto loginData = Json(login)["data"];
    EXPECT_EQ(loginData["user"]["id"], registeredData["user"]["id"]);
    EXPECT_NE(loginData["token"], registeredData["token"]);

    const auto locations = Get("/locations", loginData["token"].get<std::string>());
    ASSERT_TRUE(locations);
    EXPECT_EQ(locations->status, 200);
}

// The account registered first is needed by two cases: the taken e-mail and the wrong password.
TEST_F(SignIn, RefusalsAnswerWithAStatusAndAMessage) {
    ASSERT_EQ(Post("/auth/register", Credentials("anna@example.org", "secret1"))->status, 201);

    struct Case {
        const char* path;
        nlohmann::json body;
        int status;
    };
    // "short" has 5 characters and is refused, while "secret1" with 7 is accepted above. A wrong
    // password and an unknown e-mail both give 401, so the status does not tell whether an account
    // exists.
    const Case cases[] = {
        {"/auth/register", Credentials("ANNA@example.org", "another1"), 409},  // e-mail taken
        {"/auth/register", Credentials("not-an-email", "secret1"), 400},
        {"/auth/register", Credentials("new@example.org", "short"), 400},
        {"/auth/login", Credentials("anna@example.org", "wrong-password"), 401},
        {"/auth/login", Credentials("nobody@example.org", "secret1"), 401},
        {"/auth/login", nlohmann::json{{"email", 5}, {"password", "secret1"}}, 400},
        {"/auth/gamepush", nlohmann::json{{"gamepush_token", ""}, {"platform", "web"}}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.dump());
        const auto reply = Post(c.path, c.body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        const auto message = Json(reply)["message"];
        ASSERT_TRUE(message.is_string());
        EXPECT_FALSE(message.get<std::string>().empty());
    }

    // Uses the raw client, because the fixture's Post takes a JSON value and could not send text
    // that is not JSON.
    const auto notJson = client->Post("/api/v1/auth/login", "{oops", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
}

TEST_F(SignIn, GuestGetsANewAccountAndTokenEveryTime) {
    const auto first = Json(Post("/auth/guest"))["data"];
    const auto second = Json(Post("/auth/guest"))["data"];
    EXPECT_NE(first["user"]["id"], second["user"]["id"]);
    EXPECT_NE(first["token"], second["token"]);
    EXPECT_EQ(first["user"]["is_guest"], true);
}

// The platform's token identifies the player: the same one leads to the same account, yet each
// sign-in gives a new bearer token.
TEST_F(SignIn, PlatformTokenSignsInToTheSameAccountEachTime) {
    const nlohmann::json body = {{"gamepush_token", "player-77"}, {"platform", "web"}};
    const auto first = Json(Post("/auth/gamepush", body))["data"];
    const auto second = Json(Post("/auth/gamepush", body))["data"];
    EXPECT_EQ(first["user"]["id"], second["user"]["id"]);
    EXPECT_NE(first["token"], second["token"]);
}

TEST_F(SignIn, RefreshReplacesTheTokenAndLogoutRevokesIt) {
    const std::string token = GuestToken();

    const auto refreshed = Post("/auth/refresh", std::nullopt, token);
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200);
    const std::string newToken = Json(refreshed)["data"]["token"].get<std::string>();
    // The old token stops working as soon as it is refreshed, so a client must switch to the new
    // one at once.
    EXPECT_EQ(Get("/locations", token)->status, 401);
    EXPECT_EQ(Get("/locations", newToken)->status, 200);

    EXPECT_EQ(Post("/auth/logout", std::nullopt, newToken)->status, 200);
    EXPECT_EQ(Get("/locations", newToken)->status, 401);
    // A second logout is refused, since the token it carries is no longer known.
    EXPECT_EQ(Post("/auth/logout", std::nullopt, newToken)->status, 401);
}

// Sends raw request text on a fresh connection and returns everything the server answers until it closes.
std::string RawExchange(int port, const std::string& request) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Port and address go into the structure in network byte order, hence htons and htonl.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // A failed connection or a partial send skips the reading and gives an empty reply, which the
    // caller's checks then report.
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(socket, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // recv gives 0 when the server closes and -1 on an error; both end the loop. The request
        // should ask for Connection: close, or the loop waits for as long as the server keeps the
        // connection open.
        for (ssize_t count; (count = recv(socket, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<std::size_t>(count));
        }
    }
    close(socket);
    return reply;
}

// The request text is written by hand so that it has no Content-Length header. The server must
// treat the body as empty and still create the guest.
TEST_F(SignIn, PostWithoutContentLengthCountsAsAnEmptyBody) {
    const std::string reply = RawExchange(
        server->Port(), "POST /api/v1/auth/guest HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 201")) << reply;
    EXPECT_NE(reply.find("\"token\""), std::string::npos) << reply;
}

struct Endpoint {
    const char* method;
    const char* path;
};

// Joins the fixture with a parameter, so each endpoint runs as a test of its own against a fresh
// server.
class TokenCheck : public MetaserverFixture, public ::testing::WithParamInterface<Endpoint> {};

TEST_P(TokenCheck, EndpointRefusesAMissingOrUnknownTokenWith401AndAMessage) {
    const auto [method, path] = GetParam();
    const std::string url = std::string("/api/v1") + path;
    // Three ways to lack a valid token: no header, a Bearer token the server never issued, and a
    // scheme other than Bearer.
    for (const httplib::Headers& headers : {httplib::Headers{}, Auth("not-a-token"),
                                            httplib::Headers{{"Authorization", "Basic dXNlcjpwYXNz"}}}) {
        // The method is turned into a std::string so that == compares text, not pointers. POST
        // sends "{}", a valid JSON body, so that a refusal is not about unreadable JSON.
        const auto reply = std::string(method) == "GET"
                               ? client->Get(url.c_str(), headers)
                               : client->Post(url.c_str(), headers, "{}", "application/json");
        ASSERT_TRUE(reply);
        // The token is judged before the request itself: /results/ses_1 must give 401, not 404,
        // although no raid was played on this server.
        EXPECT_EQ(reply->status, 401);
        EXPECT_TRUE(Json(reply)["message"].is_string());
    }
}

// A new endpoint that needs a token belongs in this list. Its test name is the method joined to a
// name made from the path; the names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Metaserver, TokenCheck,
    ::testing::Values(Endpoint{"POST", "/auth/refresh"}, Endpoint{"POST", "/auth/logout"},
                      Endpoint{"GET", "/locations"}, Endpoint{"GET", "/loadouts"},
                      Endpoint{"POST", "/matchmaking/queue"}, Endpoint{"GET", "/matchmaking/status"},
                      Endpoint{"POST", "/matchmaking/accept"}, Endpoint{"POST", "/matchmaking/cancel"},
                      Endpoint{"GET", "/results/ses_1"}, Endpoint{"GET", "/content/catalog"}),
    [](const auto& testCase) { return testCase.param.method + TestSupport::CaseName(testCase.param.path); });

}  // namespace
}  // namespace Devserver::Meta::Testing
