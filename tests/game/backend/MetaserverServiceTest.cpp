/*
 * Checks the metaserver client from both ends: what it puts on the wire and what it holds and
 * stores after each kind of reply. One fixture runs it over real HTTP against a devserver in the
 * same process, which can be told to delay or spoil a reply; the other feeds it canned replies
 * through a scripted transport. Both derive from BackendEnvironment, so the token lands in an
 * in-memory credential store and the user id in preferences inside a temporary folder. Storage has
 * to be seeded before a service is built, since the constructor restores the sign-in from there.
 */
#include "game/backend/Services/MetaserverService.h"

#include "devserver/metaserver/Metaserver.h"
#include "engine/core/Console.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "game/backend/Interfaces/Models/GameLocationInfo.h"
#include "game/backend/Interfaces/Models/LoadoutInfo.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace BackendTests {
namespace {

using Devserver::Meta::Fault;
using Devserver::Meta::FaultBody;
using Devserver::Meta::RecordedRequest;
using Interfaces::MetaserverResponse;
using Services::MetaserverService;

// Looked up on each call, because every BackendEnvironment installs a new shared instance; a
// reference kept between tests would miss it.
Engine::Platform::Preferences& Prefs() {
    return Engine::Platform::Preferences::Shared();
}

// Reads the store directly instead of asking the service, so a test can tell the token held in
// memory from the one that would survive a restart.
std::optional<std::string> StoredToken() {
    return Engine::Platform::CredentialStore::Shared().Get(MetaserverService::TokenPrefsKey);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an exception.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The metaserver client against the devserver's metaserver on loopback.
class MetaserverServiceTest : public ::testing::Test, public BackendEnvironment {
protected:
    // The environment is a base class, so it is complete before the server starts and before the
    // endpoint is pointed at it. Services are made later, in the test bodies, once storage holds
    // what the test wants.
    MetaserverServiceTest() : server(Options()) {
        server.Start();
        UseMetaserver(server.Origin());
    }

    // Static because it runs in the constructor's initializer list, before the fixture's own
    // members exist.
    static Devserver::Meta::MetaserverOptions Options() {
        Devserver::Meta::MetaserverOptions options;
        options.contentDir = BACKEND_TEST_CONTENT_DIR;
        return options;
    }

    // Each call builds a new service over the same shared storage and HTTP client, so a second
    // call in one test stands for a restart of the game.
    std::unique_ptr<MetaserverService> MakeService(
        double timeoutSeconds = MetaserverService::REQUEST_TIMEOUT_SECONDS) {
        return std::make_unique<MetaserverService>(http, timeoutSeconds);
    }

    // The last request the server received.
    RecordedRequest LastRequest() const {
        const auto requests = server.Requests();
        // Calling back() on an empty list is undefined; the exception makes a request that was not
        // sent fail the test with a reason.
        if (requests.empty()) {
            throw std::logic_error("no request reached the server");
        }
        return requests.back();
    }

    // Signs in as a new guest; the reply's token.
    std::string SignInAsGuest(MetaserverService& service) {
        // An EXPECT, because ASSERT returns without a value and so does not compile in a function
        // that returns a string. A failed sign-in is reported here and the test goes on.
        const MetaserverResponse response = Await(service.GuestAsync());
        EXPECT_TRUE(response.Success) << response.Error.value_or("");
        return service.Token();
    }

    // Members are destroyed in reverse order, so the fixture lets go of its HTTP client before the
    // server goes away, and the environment is taken down after both.
    Devserver::Meta::Metaserver server;
    std::shared_ptr<Engine::Net::HttpClient> http = std::make_shared<Engine::Net::HttpClient>();
};

TEST_F(MetaserverServiceTest, AuthenticatedGetSendsBearerAndAcceptWithoutContentType) {
    auto service = MakeService();
    const std::string token = SignInAsGuest(*service);
    ASSERT_FALSE(token.empty());

    const MetaserverResponse response = Await(service->GetAsync("/locations"));

    EXPECT_TRUE(response.Success);
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_FALSE(response.Error.has_value());
    // The sign-in was recorded too; the last entry is the GET because Await has already seen its
    // reply.
    const RecordedRequest request = LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/locations");
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + token);
    EXPECT_EQ(request.Header("Accept"), "application/json");
    // A missing header is an empty optional, which differs from a header sent with an empty value.
    EXPECT_FALSE(request.Header("Content-Type").has_value());
    EXPECT_TRUE(request.body.empty());
}

TEST_F(MetaserverServiceTest, ServerRepliesParseIntoTheRecordsInsideData) {
    auto service = MakeService();
    SignInAsGuest(*service);

    const MetaserverResponse locations = Await(service->GetAsync("/locations"));
    const MetaserverResponse loadouts = Await(service->GetAsync("/loadouts"));

    // Must stop the test on failure, since both RawJson values are dereferenced below.
    ASSERT_TRUE(locations.Success && loadouts.Success);
    const auto list = Models::ModelJson::Parse<Models::LocationListResponse>(*locations.RawJson);
    ASSERT_TRUE(list.data.has_value());
    int raids = 0;
    for (const Models::GameLocationInfo& location : *list.data) {
        EXPECT_FALSE(location.slug.empty());
        // Counts raids among all locations, so entries of other types are allowed. With two raids
        // in the content the check below fails, as 2 is less than 3.
        raids += location.type == "raid" ? 1 : 0;
    }
    EXPECT_GE(raids, 3);
    const auto loadoutList = Models::ModelJson::Parse<Models::LoadoutListResponse>(*loadouts.RawJson);
    ASSERT_TRUE(loadoutList.data.has_value() && !loadoutList.data->empty());
    EXPECT_FALSE(loadoutList.data->front().name.empty());
}

TEST_F(MetaserverServiceTest, PostWithBodySendsCompactJsonAndContentType) {
    auto service = MakeService();
    SignInAsGuest(*service);

    const MetaserverResponse response = Await(
        service->PostAsync("/matchmaking/queue", nlohmann::ordered_json{{"location_slug", "birch_grove"}}));

    EXPECT_TRUE(response.Success) << response.Error.value_or("");
    const RecordedRequest request = LastRequest();
    // Compared byte for byte, so a space after the colon would fail. The ordered JSON type keeps
    // keys in the order they were added, which makes such comparisons stable for longer bodies as
    // well.
    EXPECT_EQ(request.body, R"({"location_slug":"birch_grove"})");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(MetaserverServiceTest, PostWithoutBodySendsNeitherBodyNorContentType) {
    auto service = MakeService();
    SignInAsGuest(*service);

    // The reply is ignored: the test is about the shape of the request, whatever the server makes
    // of the cancel.
    Await(service->PostAsync("/matchmaking/cancel"));

    const RecordedRequest request = LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.body.empty());
    EXPECT_FALSE(request.Header("Content-Type").has_value());
}

TEST_F(MetaserverServiceTest, EveryMethodGoesOutAsNamed) {
    auto service = MakeService();
    SignInAsGuest(*service);

    // The route need not support these methods. The server records a request even when it refuses
    // it, as the 405 for DELETE shows, so the method can be checked regardless of the outcome.
    Await(service->PutAsync("/locations", nlohmann::ordered_json{{"a", 1}}));
    EXPECT_EQ(LastRequest().method, "PUT");
    EXPECT_EQ(LastRequest().body, R"({"a":1})");
    Await(service->PatchAsync("/locations"));
    EXPECT_EQ(LastRequest().method, "PATCH");
    const MetaserverResponse deleted = Await(service->DeleteAsync("/locations"));
    EXPECT_EQ(LastRequest().method, "DELETE");
    EXPECT_TRUE(LastRequest().body.empty());
    EXPECT_FALSE(deleted.Success);
    EXPECT_EQ(deleted.StatusCode, 405);
}

TEST_F(MetaserverServiceTest, CallWhileSignedOutGoesWithoutAuthorization) {
    auto service = MakeService();
    ASSERT_FALSE(service->IsAuthenticated());

    const MetaserverResponse response = Await(service->GetAsync("/locations"));

    EXPECT_FALSE(LastRequest().Header("Authorization").has_value());
    // The refusal comes from the server: the client does not hold back a call for lack of a token,
    // it sends it without the header.
    EXPECT_EQ(response.StatusCode, 401);
}

TEST_F(MetaserverServiceTest, SignInCallsSendTheirBodiesWithoutTheHeldToken) {
    auto service = MakeService();
    // Signed in first so that there is a token to leave out; otherwise the missing Authorization
    // header would prove nothing.
    SignInAsGuest(*service);

    struct Case {
        // Kept as a function so that each request starts in its own turn of the loop. Tasks
        // created while filling the table would overlap, and LastRequest could then belong to
        // another case.
        std::function<Engine::Async::Task<MetaserverResponse>()> call;
        std::string path;
        std::string body;
    };
    // The order matters: the login in the third case uses the account that the first case
    // registers. Bodies are compared as text, so the key order is part of what is expected.
    const std::vector<Case> cases = {
        {[&] { return service->RegisterAsync("ann@example.com", "secret1", "ann"); }, "/auth/register",
         R"({"email":"ann@example.com","password":"secret1","username":"ann"})"},
        // No user name goes out as null, not as an empty name.
        {[&] { return service->RegisterAsync("bob@example.com", "secret1", ""); }, "/auth/register",
         R"({"email":"bob@example.com","password":"secret1","username":null})"},
        {[&] { return service->LoginAsync("ann@example.com", "secret1"); }, "/auth/login",
         R"({"email":"ann@example.com","password":"secret1"})"},
        {[&] { return service->GuestAsync(); }, "/auth/guest", ""},
        {[&] { return service->GamepushAsync("gp-token-1", "android"); }, "/auth/gamepush",
         R"({"gamepush_token":"gp-token-1","platform":"android"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = service->Token();
        const MetaserverResponse response = Await(c.call());
        const RecordedRequest request = LastRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.body, c.body);
        EXPECT_FALSE(request.Header("Authorization").has_value());
        ASSERT_TRUE(response.Success) << response.Error.value_or("");
        // Each sign-in replaces the token of the one before it, even when the service was already
        // signed in.
        EXPECT_NE(service->Token(), before);
        const auto reply = nlohmann::json::parse(*response.RawJson);
        EXPECT_EQ(service->Token(), reply["data"]["token"]);
        // The server sends the id as a number and the service holds it as text, so 42 in the reply
        // is expected as "42".
        EXPECT_EQ(service->UserId(), std::to_string(reply["data"]["user"]["id"].get<int>()));
    }
}

TEST_F(MetaserverServiceTest, RefreshSendsTheHeldTokenAndReplacesIt) {
    auto service = MakeService();
    const std::string first = SignInAsGuest(*service);
    const auto userId = service->UserId();

    const MetaserverResponse response = Await(service->RefreshTokenAsync());

    ASSERT_TRUE(response.Success);
    EXPECT_EQ(LastRequest().path, "/auth/refresh");
    // Unlike the other sign-in calls, a refresh identifies itself with the held token, so the
    // header must carry the old one and not its replacement.
    EXPECT_EQ(LastRequest().Header("Authorization"), "Bearer " + first);
    EXPECT_NE(service->Token(), first);
    EXPECT_EQ(StoredToken(), service->Token());
    EXPECT_EQ(service->UserId(), userId);
}

TEST_F(MetaserverServiceTest, SignInIsKeptAcrossARestartInTheCredentialStoreOnly) {
    std::string token;
    std::optional<std::string> userId;
    {
        // The block ends the first service's life, so the second can know the sign-in only from
        // storage.
        auto service = MakeService();
        token = SignInAsGuest(*service);
        userId = service->UserId();
    }
    ASSERT_TRUE(userId.has_value());

    auto restarted = MakeService();

    EXPECT_TRUE(restarted->IsAuthenticated());
    EXPECT_EQ(restarted->Token(), token);
    EXPECT_EQ(restarted->UserId(), userId);
    EXPECT_EQ(StoredToken(), token);
    // The two halves of a sign-in live apart: the id in preferences, the token in the credential
    // store.
    EXPECT_EQ(Prefs().GetString(MetaserverService::UserIdPrefsKey), *userId);
    // The token never reaches the preferences file.
    EXPECT_EQ(FileText(Prefs().File()).find(token), std::string::npos);
    EXPECT_FALSE(Prefs().HasKey(MetaserverService::TokenPrefsKey));
}

TEST_F(MetaserverServiceTest, UnauthorizedReplySignsOut) {
    // Written straight to storage. The token is well formed, so the constructor takes it without
    // asking the server, and the service counts as signed in until the first reply says otherwise.
    Engine::Platform::CredentialStore::Shared().Set(MetaserverService::TokenPrefsKey, "no-longer-valid");
    Prefs().SetString(MetaserverService::UserIdPrefsKey, "7");
    auto service = MakeService();
    ASSERT_TRUE(service->IsAuthenticated());

    const MetaserverResponse response = Await(service->GetAsync("/matchmaking/status"));

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.StatusCode, 401);
    EXPECT_EQ(response.Error, "Сессия недействительна, войдите снова");
    EXPECT_FALSE(service->IsAuthenticated());
    EXPECT_FALSE(service->UserId().has_value());
    // Memory and storage are both cleared; a token left in the store would sign the next start in
    // again with a value the server has refused.
    EXPECT_FALSE(StoredToken().has_value());
    EXPECT_FALSE(Prefs().HasKey(MetaserverService::UserIdPrefsKey));
}

TEST_F(MetaserverServiceTest, LateUnauthorizedReplyForAnOlderTokenKeepsTheNewerSignIn) {
    auto service = MakeService();
    const std::string older = SignInAsGuest(*service);
    // The 401 is held back for 400 ms, leaving time for a second sign-in to finish before it
    // arrives.
    server.ScriptFault("GET", "/locations", Fault{.status = 401, .delay = std::chrono::milliseconds(400)});

    // Started but not awaited, so this request belongs to the older token while the service moves
    // on to the newer one.
    const auto slow = service->GetAsync("/locations");
    const std::string newer = SignInAsGuest(*service);
    const MetaserverResponse late = Await(slow);

    EXPECT_EQ(late.StatusCode, 401);
    // If both tokens were equal, the checks below could not tell a kept sign-in from an untouched
    // one.
    ASSERT_NE(newer, older);
    // A 401 speaks for the token its request was sent under. That was the older one here, so
    // clearing the sign-in would log out a session the server has not refused.
    EXPECT_EQ(service->Token(), newer);
    EXPECT_EQ(StoredToken(), newer);
    EXPECT_TRUE(service->UserId().has_value());
}

TEST_F(MetaserverServiceTest, ErrorReplyCarriesTheServersMessageAndKeepsTheToken) {
    auto service = MakeService();
    const std::string token = SignInAsGuest(*service);

    const MetaserverResponse response = Await(service->GetAsync("/results/unknown-session"));

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.StatusCode, 404);
    EXPECT_EQ(response.Error, "Сессия рейда не найдена");
    ASSERT_TRUE(response.RawJson.has_value());
    EXPECT_EQ(nlohmann::json::parse(*response.RawJson)["message"], "Сессия рейда не найдена");
    // A 404 says nothing about the token; of the error replies from the server tried here, a 401
    // is the one that ends the sign-in.
    EXPECT_EQ(service->Token(), token);
}

TEST_F(MetaserverServiceTest, ErrorReplyWithoutReadableMessageCarriesTheTransportText) {
    auto service = MakeService();
    SignInAsGuest(*service);

    // Neither an unparsable body nor an empty one yields a message, so the error text has to come
    // from the transport, which names the status.
    for (const FaultBody body : {FaultBody::Malformed, FaultBody::Empty}) {
        server.ScriptFault("GET", "/loadouts", Fault{.status = 500, .body = body});
        // A new capture in each turn, so the line logged for the first body cannot satisfy the
        // check for the second.
        Engine::ConsoleCapture console;

        const MetaserverResponse response = Await(service->GetAsync("/loadouts"));

        EXPECT_FALSE(response.Success);
        EXPECT_EQ(response.StatusCode, 500);
        ASSERT_TRUE(response.Error.has_value());
        EXPECT_NE(response.Error->find("500"), std::string::npos) << *response.Error;
        EXPECT_TRUE(console.Contains("GET /loadouts → 500: " + *response.Error));
        EXPECT_TRUE(service->IsAuthenticated());
    }
}

TEST_F(MetaserverServiceTest, SilentServerTimesOutWithStatusZero) {
    // The client gives up after 0.3 s while the server stays silent for 3 s. The 2 s bound below
    // lies between them: a client that waited for the server would exceed it, and a slow machine
    // still has room.
    auto service = MakeService(0.3);
    server.ScriptFault("GET", "/ui-theme", Fault{.delay = std::chrono::seconds(3)});

    const auto started = std::chrono::steady_clock::now();
    const MetaserverResponse response = Await(service->GetAsync("/ui-theme"));
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.StatusCode, 0);
    // The request was sent but brought nothing back, so the body is present and empty. A request
    // that could not be built leaves it absent instead.
    EXPECT_TRUE(response.RawJson.has_value() && response.RawJson->empty());
    EXPECT_TRUE(response.Error.has_value() && !response.Error->empty());
    EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(MetaserverServiceTest, RefusedConnectionGivesStatusZero) {
    // Overrides the address set by the fixture; the running server is not contacted in this test.
    UseMetaserver(ClosedOrigin());
    auto service = MakeService();

    const MetaserverResponse response = Await(service->GuestAsync());

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.StatusCode, 0);
    EXPECT_TRUE(response.Error.has_value() && !response.Error->empty());
    EXPECT_FALSE(service->IsAuthenticated());
}

TEST_F(MetaserverServiceTest, LogoutWithTheNetworkDownStillSignsOut) {
    auto service = MakeService();
    SignInAsGuest(*service);
    // The service already exists and signed in at the real server, so the logout fails only if the
    // address is read again for each request.
    UseMetaserver(ClosedOrigin());

    const bool loggedOut = Await(service->LogoutAsync());

    // The result tells whether the server confirmed the logout. The local sign-out below happens
    // either way, so a player without a connection is not stuck in an account.
    EXPECT_FALSE(loggedOut);
    EXPECT_FALSE(service->IsAuthenticated());
    EXPECT_FALSE(StoredToken().has_value());
    EXPECT_FALSE(Prefs().HasKey(MetaserverService::UserIdPrefsKey));
}

TEST_F(MetaserverServiceTest, LogoutRevokesTheTokenOnTheServer) {
    auto service = MakeService();
    const std::string token = SignInAsGuest(*service);

    EXPECT_TRUE(Await(service->LogoutAsync()));

    EXPECT_EQ(LastRequest().Header("Authorization"), "Bearer " + token);
    EXPECT_FALSE(service->IsAuthenticated());
    // The old token no longer works.
    Engine::Platform::CredentialStore::Shared().Set(MetaserverService::TokenPrefsKey, token);
    // The restored service trusts the stored token, so the 401 has to come from the server, which
    // shows that the logout reached it and was not merely local.
    auto restarted = MakeService();
    EXPECT_EQ(Await(restarted->GetAsync("/locations")).StatusCode, 401);
}

TEST_F(MetaserverServiceTest, SignInReplyWithoutTokenFailsAndKeepsThePreviousSignIn) {
    auto service = MakeService();
    const std::string token = SignInAsGuest(*service);
    const auto userId = service->UserId();

    for (const FaultBody body : {FaultBody::Empty, FaultBody::Malformed}) {
        server.ScriptFault("POST", "/auth/guest", Fault{.body = body});
        Engine::ConsoleCapture console;

        const MetaserverResponse response = Await(service->GuestAsync());

        EXPECT_FALSE(response.Success);
        // The fault changes the body alone and the status stays 201, so the failure comes from
        // reading the reply, not from the HTTP result.
        EXPECT_EQ(response.StatusCode, 201);
        ASSERT_TRUE(response.Error.has_value());
        EXPECT_TRUE(response.Error->starts_with("Ошибка извлечения токена: "));
        EXPECT_TRUE(console.Contains("Ошибка извлечения токена: "));
        // A reply that cannot be used changes nothing: token, id and stored token are replaced
        // together or not at all.
        EXPECT_EQ(service->Token(), token);
        EXPECT_EQ(service->UserId(), userId);
        EXPECT_EQ(StoredToken(), token);
    }
}

TEST_F(MetaserverServiceTest, OnlyATwoHundredReplyIsSuccess) {
    auto service = MakeService();
    const std::string token = SignInAsGuest(*service);
    // A complete sign-in body. A client that read it despite the redirect status would end up
    // holding redirected-token, which the token checks below would catch.
    const std::string signInBody = R"({"data":{"token":"redirected-token","user":{"id":99}}})";
    const std::string catalogBody = R"({"version":"9.9.9","catalog_hash":"redirected-hash"})";

    struct Case {
        std::string method;
        std::string path;
        int status;
        std::string body;
    };
    // Covers redirects with a body that would otherwise be usable, and a 304 with none. The
    // expected status is the one the server sent, so the client also must not follow a redirect
    // and report where it led.
    for (const Case& c :
         {Case{"POST", "/auth/guest", 302, signInBody}, Case{"GET", "/content/catalog", 302, catalogBody},
          Case{"GET", "/content/catalog", 304, ""}, Case{"POST", "/auth/login", 307, signInBody}}) {
        SCOPED_TRACE(c.method + " " + c.path + " " + std::to_string(c.status));
        // The scripted fault is matched by method and path, so both must equal what the call
        // chosen below sends.
        server.ScriptFault(c.method, c.path,
                           Fault{.status = c.status,
                                 .body = c.body.empty() ? FaultBody::Empty : FaultBody::Text,
                                 .text = c.body});

        const MetaserverResponse response =
            Await(c.path == "/auth/guest"   ? service->GuestAsync()
                  : c.path == "/auth/login" ? service->LoginAsync("a@b.c", "secret1")
                                            : service->GetAsync(c.path));

        EXPECT_FALSE(response.Success);
        EXPECT_EQ(response.StatusCode, c.status);
        // These replies carry no message field, so the text is built from the number, as in "HTTP
        // status 302".
        EXPECT_EQ(response.Error, "HTTP status " + std::to_string(c.status));
        EXPECT_EQ(service->Token(), token);
        EXPECT_EQ(StoredToken(), token);
    }
}

// The reading of sign-in replies, on canned replies of shapes the devserver never sends.
class SignInReplyTest : public ::testing::Test, public BackendEnvironment {
protected:
    // Storage is filled first because the service reads it in its constructor; built earlier, it
    // would start signed out and there would be no old sign-in to keep or lose.
    SignInReplyTest() {
        Engine::Platform::CredentialStore::Shared().Set(MetaserverService::TokenPrefsKey, "old-token");
        Prefs().SetString(MetaserverService::UserIdPrefsKey, "7");
        service = std::make_unique<MetaserverService>(transport);
    }

    // Shared with the service, so a test can add replies and inspect requests after the service is
    // built. There is no fallback: a URL without a scripted reply fails instead of reaching the
    // network.
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::unique_ptr<MetaserverService> service;
};

// One reply and the state expected after it. Where success is false, the expected token and id are
// the ones the fixture stored, old-token and 7.
struct SignInReplyCase {
    std::string name;
    std::string body;
    bool success;
    std::string token;                  // held afterwards
    std::optional<std::string> userId;  // held afterwards
};

// The case is named by its name, never by its bytes.
void PrintTo(const SignInReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class SignInReplyShapes : public SignInReplyTest, public ::testing::WithParamInterface<SignInReplyCase> {};

TEST_P(SignInReplyShapes, LoginTakesWhatTheReplyHolds) {
    const SignInReplyCase& c = GetParam();
    transport->Answer("/auth/login", ScriptedTransport::Reply(200, c.body));

    const MetaserverResponse response = Await(service->LoginAsync("a@b.c", "secret1"));

    EXPECT_EQ(response.Success, c.success);
    // Stays 200 for rejected bodies too: StatusCode reports the HTTP exchange, while Success also
    // covers whether a sign-in could be read from it.
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(service->Token(), c.token);
    EXPECT_EQ(StoredToken(), c.token);
    EXPECT_EQ(service->UserId(), c.userId);
    // The stored id must follow the held one. After a reply without an id the key is removed, or a
    // restart would pair the new token with user 7.
    EXPECT_EQ(Prefs().HasKey(MetaserverService::UserIdPrefsKey), c.userId.has_value());
}

// A missing id is accepted but an id of the wrong type rejects the whole reply: IdNotAnInteger
// brings a usable t1, yet old-token and 7 stay. Padding is valid at the end of a token, not alone
// or in the middle. The last case has exactly MAX_TOKEN_LENGTH characters, so the limit itself is
// allowed, while 10 * 1024 * 1024 = 10485760 characters are refused. The lambda turns each case's
// name into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Replies, SignInReplyShapes,
    ::testing::Values(
        SignInReplyCase{"TokenAndUser", R"({"data":{"token":"t1","user":{"id":42}}})", true, "t1", "42"},
        SignInReplyCase{"KeysInOtherLetterCase", R"({"Data":{"TOKEN":"t1","User":{"Id":42}},"extra":1})",
                        true, "t1", "42"},
        // A new token of possibly another account: the previous account's id is not kept.
        SignInReplyCase{"TokenWithoutUser", R"({"data":{"token":"t1"}})", true, "t1", std::nullopt},
        SignInReplyCase{"UserWithoutId", R"({"data":{"token":"t1","user":{"name":"x"}}})", true, "t1",
                        std::nullopt},
        SignInReplyCase{"EmptyToken", R"({"data":{"token":"","user":{"id":42}}})", false, "old-token", "7"},
        SignInReplyCase{"NoData", R"({"success":true})", false, "old-token", "7"},
        SignInReplyCase{"NotJson", "<html>ok</html>", false, "old-token", "7"},
        SignInReplyCase{"IdNotAnInteger", R"({"data":{"token":"t1","user":{"id":"x"}}})", false, "old-token",
                        "7"},
        // A token goes back out in a header: only bearer-token characters, of a bounded size.
        SignInReplyCase{"BearerTokenCharacters", R"({"data":{"token":"aZ09-._~+/==","user":{"id":42}}})",
                        true, "aZ09-._~+/==", "42"},
        SignInReplyCase{"TokenWithLineBreak", R"({"data":{"token":"t1\r\nX-Evil: 1","user":{"id":42}}})",
                        false, "old-token", "7"},
        SignInReplyCase{"TokenWithSpace", R"({"data":{"token":"t 1","user":{"id":42}}})", false, "old-token",
                        "7"},
        SignInReplyCase{"TokenOfPaddingOnly", R"({"data":{"token":"==","user":{"id":42}}})", false,
                        "old-token", "7"},
        SignInReplyCase{"TokenPaddingInTheMiddle", R"({"data":{"token":"a=b","user":{"id":42}}})", false,
                        "old-token", "7"},
        SignInReplyCase{
            "TokenOfTenMegabytes",
            R"({"data":{"token":")" + std::string(10u * 1024u * 1024u, 'a') + R"(","user":{"id":42}}})",
            false, "old-token", "7"},
        SignInReplyCase{"TokenJustUnderTheLimit",
                        R"({"data":{"token":")" + std::string(MetaserverService::MAX_TOKEN_LENGTH, 'a') +
                            R"(","user":{"id":42}}})",
                        true, std::string(MetaserverService::MAX_TOKEN_LENGTH, 'a'), "42"}),
    [](const ::testing::TestParamInfo<SignInReplyCase>& param) { return param.param.name; });

// Uses a plain environment instead of the fixture, because the fixture would build its service
// before the unusable token is in the store.
TEST(MetaserverServiceRestore, AStoredTokenThatCannotBeSentIsDropped) {
    BackendEnvironment environment;
    Engine::Platform::CredentialStore::Shared().Set(MetaserverService::TokenPrefsKey, "t1\r\nX: y");
    Prefs().SetString(MetaserverService::UserIdPrefsKey, "7");
    Engine::ConsoleCapture console;

    // The work under test happens in this constructor, so the console capture has to exist
    // already. No reply is scripted, as dropping the token needs no request.
    const MetaserverService service(std::make_shared<ScriptedTransport>());

    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_FALSE(StoredToken().has_value());
    EXPECT_FALSE(Prefs().HasKey(MetaserverService::UserIdPrefsKey));
    EXPECT_TRUE(console.Contains("Сохранённый токен недопустим и удалён"));
}

TEST_F(SignInReplyTest, RefreshWithoutUserKeepsTheIdOfTheSameAccount) {
    transport->Answer("/auth/refresh", ScriptedTransport::Reply(200, R"({"data":{"token":"t2"}})"));

    const MetaserverResponse response = Await(service->RefreshTokenAsync());

    EXPECT_TRUE(response.Success);
    EXPECT_EQ(service->Token(), "t2");
    // A login with the same reply clears the id, since it may be for another account. A refresh
    // renews the held token, so the id 7 still applies.
    EXPECT_EQ(service->UserId(), "7");
    EXPECT_EQ(transport->Requests().back().headers.Get("Authorization"), "Bearer old-token");
}

TEST_F(SignInReplyTest, UnauthorizedSignInForgetsTheSignInHeldWhenItWasSent) {
    transport->Answer("/auth/login",
                      ScriptedTransport::Reply(401, R"({"message":"Неверный email или пароль"})"));

    const MetaserverResponse response = Await(service->LoginAsync("a@b.c", "wrong"));

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.Error, "Неверный email или пароль");
    EXPECT_FALSE(transport->Requests().back().headers.Has("Authorization"));
    // The login carried no token, yet its 401 counts against old-token, which was held when it was
    // sent and is still held when the reply arrives. Had a newer sign-in come in between, it would
    // be kept.
    EXPECT_FALSE(service->IsAuthenticated());
}

TEST_F(SignInReplyTest, AHugeErrorMessageIsCut) {
    const std::string huge(100000, 'x');
    transport->Answer("/auth/login", ScriptedTransport::Reply(400, R"({"message":")" + huge + R"("})"));

    const MetaserverResponse response = Await(service->LoginAsync("a@b.c", "secret1"));

    ASSERT_TRUE(response.Error.has_value());
    // The ellipsis takes the place of one character, so the limit counts characters:
    // MAX_ERROR_MESSAGE_LENGTH - 1 letters and the mark. In UTF-8 the mark itself is three bytes.
    EXPECT_EQ(*response.Error, std::string(MetaserverService::MAX_ERROR_MESSAGE_LENGTH - 1, 'x') + "…");
    // The raw reply is not cut. The JSON around the message adds 12 characters before it and 2
    // after it, giving 100000 + 14 = 100014.
    EXPECT_EQ(response.RawJson->size(), huge.size() + 14);
}

TEST_F(SignInReplyTest, BodyThatCannotBeWrittenFailsWithoutRequestOrException) {
    Engine::ConsoleCapture console;
    // Text that is not UTF-8 cannot be written as JSON.
    const MetaserverResponse response = Await(
        service->PostAsync("/matchmaking/queue", nlohmann::ordered_json{{"location_slug", "\xff\xfe"}}));

    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.StatusCode, 0);
    // Absent rather than empty, because no exchange took place. The JSON library's exception is
    // turned into an ordinary failed response, so callers need no separate handling.
    EXPECT_FALSE(response.RawJson.has_value());
    EXPECT_TRUE(response.Error.has_value());
    EXPECT_TRUE(transport->Requests().empty());
    EXPECT_TRUE(console.Contains("POST /matchmaking/queue → Exception: "));
}

}  // namespace
}  // namespace BackendTests
