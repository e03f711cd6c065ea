/*
 * Exercises the client, its session tokens and its session keeper without a network. The fixtures
 * inject a fake HTTP transport, so a test queues replies, starts a call, runs one frame of the
 * main scheduler and then checks both the parsed result and the recorded request. Replies are
 * handed out in the order queued, so they must be in place before the call that is to receive
 * them. The keeper tests add a settable clock, so expiry and renewal follow from arithmetic
 * instead of waiting.
 */
#include "engine/async/Scheduler.h"
#include "engine/core/Base64.h"
#include "engine/net/NakamaApiError.h"
#include "engine/net/NakamaClient.h"
#include "engine/net/NakamaSession.h"
#include "engine/net/NakamaSessionKeeper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Net {
namespace {

using nlohmann::json;

// Answers every request with the next queued response and keeps what was asked.
class FakeTransport final : public IHttpTransport {
public:
    // The request is recorded before a response is chosen, and the returned task is already
    // complete. A caller therefore waits only for its own continuations, never for the transport.
    Async::Task<HttpResponse> SendAsync(HttpRequest request) override {
        requests.push_back(std::move(request));
        HttpResponse response;
        if (!responses.empty()) {
            response = std::move(responses.front());
            responses.pop_front();
        } else {
            // An empty queue still answers 200 with an empty JSON object. A test that queues too
            // few replies does not fail here; it sees default values in the result.
            response.statusCode = 200;
            response.body = {'{', '}'};
        }
        return Async::Task<HttpResponse>::FromResult(std::move(response));
    }

    // A non-zero status pairs with the status line in error, as a real HTTP reply would. Status 0
    // with an error text stands for no reply at all.
    void Reply(int status, const std::string& body, std::string error = {}) {
        HttpResponse response;
        response.statusCode = status;
        response.body.assign(body.begin(), body.end());
        response.error = std::move(error);
        responses.push_back(std::move(response));
    }

    // Needs at least one recorded request. The reference points into a vector that the next
    // request may reallocate, so a test that makes further calls copies the request instead.
    const HttpRequest& Last() const { return requests.back(); }
    json LastBody() const { return json::parse(requests.back().body); }

    std::vector<HttpRequest> requests;
    std::deque<HttpResponse> responses;
};

// Builds header, payload and signature segments joined by dots. The third segment is the same for
// every payload, so reading a session cannot depend on a signature that matches.
std::string Jwt(const json& payload) {
    return Engine::Base64::UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." +
           Engine::Base64::UrlEncode(payload.dump()) + ".c2lnbmF0dXJl";
}

class NakamaClientTest : public ::testing::Test {
protected:
    NakamaClientTest() : client(Def(), transport) {}
    // The main scheduler is shared by all tests in the process. It is cleared while the fixture's
    // members still exist, so work left by one test does not run in the next.
    void TearDown() override { Async::Scheduler::Main().Clear(); }

    static NakamaClientDef Def() {
        NakamaClientDef def;
        def.scheme = "http";
        def.host = "127.0.0.1";
        def.port = 7350;
        def.serverKey = "defaultkey";
        def.timeoutSeconds = 10;
        return def;
    }

    // Built anew on each call, but from the same claims, so the token text is identical each time.
    // That lets tests compare a sent Authorization header with a second call to this function.
    NakamaSession Session() const {
        return NakamaSession::Restore(Jwt({{"uid", "36ec6533-aaaa"}, {"usn", "dave"}, {"exp", 1798272529}}),
                                      "", false);
    }

    // One frame is enough because the fake transport answers at once. The check is an EXPECT
    // because a fatal assertion cannot be used in a function that returns a value. Result()
    // rethrows the error of a failed task, so tests that expect a failure run the frame themselves
    // instead.
    template <typename T>
    static T Await(const Async::Task<T>& task) {
        Async::Scheduler::Main().RunFrame();
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }

    // Must stay declared above the client: members are initialised in declaration order, and the
    // client's constructor takes this pointer.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    NakamaClient client;
};

TEST(NakamaSession, ReadsTheClaimsOfEveryServerVersion) {
    const std::string v315 = Jwt({{"uid", "b65cafc7-1111"}, {"usn", "alice"}, {"exp", 1798271889}});
    // The extra tid claim must not disturb the reading of the others.
    const std::string v318 =
        Jwt({{"tid", "14424fd3-2222"}, {"uid", "36ec6533-3333"}, {"usn", "dave"}, {"exp", 1798272529}});
    const std::string withVars = Jwt(
        {{"uid", "u-4"}, {"usn", "bob"}, {"vrs", {{"k", "v"}}}, {"exp", 1798272000}, {"iat", 1798271000}});
    const std::string refresh = Jwt({{"uid", "u-4"}, {"usn", "bob"}, {"exp", 1798275600}});

    const NakamaSession a = NakamaSession::Restore(v315, "", true);
    EXPECT_EQ(a.UserId(), "b65cafc7-1111");
    EXPECT_EQ(a.Username(), "alice");
    EXPECT_EQ(a.ExpireTime(), 1798271889);
    EXPECT_TRUE(a.Created());
    EXPECT_EQ(a.AuthToken(), v315);
    // An absent refresh token is allowed and gives expiry 0, while an empty session token is
    // refused with an exception.
    EXPECT_EQ(a.RefreshExpireTime(), 0);

    const NakamaSession b = NakamaSession::Restore(v318, refresh, false);
    EXPECT_EQ(b.UserId(), "36ec6533-3333");
    EXPECT_EQ(b.Username(), "dave");
    EXPECT_FALSE(b.Created());
    EXPECT_EQ(b.RefreshToken(), refresh);
    EXPECT_EQ(b.RefreshExpireTime(), 1798275600);

    const NakamaSession c = NakamaSession::Restore(withVars, "", false);
    EXPECT_EQ(c.Vars(), (std::map<std::string, std::string>{{"k", "v"}}));
}

TEST(NakamaSession, PayloadsOfEveryLengthDecodeWithoutPadding) {
    // Usernames of growing length walk the payload through every base64 remainder.
    for (std::string name = "a"; name.size() < 8; name += "b") {
        // The payload is 29 bytes for the name "a", which leaves 2 over after whole groups of
        // three; 30 bytes leave none and 31 leave 1. Names of 1 to 7 letters thus meet each
        // remainder at least twice.
        const NakamaSession session =
            NakamaSession::Restore(Jwt({{"uid", "u"}, {"usn", name}, {"exp", 5}}), "", false);
        EXPECT_EQ(session.Username(), name);
    }
}

TEST(NakamaSession, ExpiresWhenItsExpiryHasPassed) {
    const NakamaSession session = NakamaSession::Restore(Jwt({{"uid", "u"}, {"exp", 1000}}), "", false);
    EXPECT_FALSE(session.IsExpiredAt(999));
    // The expiry second itself still counts as live; only a later time is expired, so 1000 passes
    // and 1001 does not.
    EXPECT_FALSE(session.IsExpiredAt(1000));
    EXPECT_TRUE(session.IsExpiredAt(1001));
    EXPECT_TRUE(session.IsExpired());  // 1970 is long gone
    // IsExpired() reads the real clock, so this needs an expiry far ahead; the value is the start
    // of the year 2100 in UTC.
    const NakamaSession later = NakamaSession::Restore(Jwt({{"uid", "u"}, {"exp", 4102444800}}), "", false);
    EXPECT_FALSE(later.IsExpired());
}

// Expiries no int64 can hold read as none (and so as expired) instead of an undefined cast, and
// the expiry check itself cannot overflow at either end of the range.
TEST(NakamaSession, ExpiryBeyondTheInt64RangeReadsAsNone) {
    // The expiry is held as json so that one table can mix floating-point, unsigned and signed
    // numbers.
    struct Case {
        json exp;
        std::int64_t expected;
    };
    // The int64 maximum is about 9.22e18, so 9.3e18 lies just beyond it, and so does the uint64
    // maximum although it is a whole number. 1.8e9 is stored as floating point but fits, so it
    // converts; the int64 minimum fits exactly and is kept.
    const std::vector<Case> cases = {
        {1e300, 0},
        {-1e300, 0},
        {9.3e18, 0},
        {json(std::numeric_limits<std::uint64_t>::max()), 0},
        {1.8e9, 1800000000},
        {json(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min()}};
    for (const Case& testCase : cases) {
        const NakamaSession session =
            NakamaSession::Restore(Jwt({{"uid", "u"}, {"exp", testCase.exp}}), "", false);
        EXPECT_EQ(session.ExpireTime(), testCase.expected) << testCase.exp.dump();
        // With the clock at its maximum and the expiry at the int64 minimum, a check that
        // subtracted one from the other would overflow. A direct comparison does not.
        EXPECT_TRUE(session.IsExpiredAt(std::numeric_limits<std::int64_t>::max())) << testCase.exp.dump();
    }
    const NakamaSession farFuture = NakamaSession::Restore(
        Jwt({{"uid", "u"}, {"exp", std::numeric_limits<std::int64_t>::max()}}), "", false);
    EXPECT_FALSE(farFuture.IsExpiredAt(std::numeric_limits<std::int64_t>::min()));
}

TEST(NakamaSession, RefusesTokensThatAreNotReadableJwts) {
    // The cases fail at different stages: no text, no dots, a payload too short to hold a byte,
    // characters outside the alphabet, decoded text that is not JSON, and JSON that is an array
    // instead of an object. All must surface as the same exception type.
    const std::vector<std::string> tokens = {"",
                                             "abc",
                                             "a.b",
                                             "a.!!!.c",
                                             "a." + Engine::Base64::UrlEncode("not json") + ".c",
                                             "a." + Engine::Base64::UrlEncode("[1,2]") + ".c"};
    for (const std::string& token : tokens) {
        EXPECT_THROW(NakamaSession::Restore(token, "", false), std::invalid_argument) << token;
    }
}

TEST_F(NakamaClientTest, DeviceSignInSendsTheServerKeyAndDeviceIdAndReadsTheSession) {
    const std::string token = Jwt({{"uid", "36ec6533-aaaa"}, {"usn", "dave"}, {"exp", 1798272529}});
    // The same token doubles as the refresh token, since here it only has to be a readable JWT.
    transport->Reply(200, json{{"created", true}, {"token", token}, {"refresh_token", token}}.dump());

    const NakamaSession session = Await(client.AuthenticateDeviceAsync("device-0001-abcdef", "dave & co"));

    const HttpRequest& request = transport->Last();
    EXPECT_EQ(request.method, "POST");
    // The space becomes %20 and the ampersand %26. Left raw, the ampersand would end the username
    // and start another query parameter.
    EXPECT_EQ(request.url,
              "http://127.0.0.1:7350/v2/account/authenticate/device?create=true&username=dave%20%26%20co");
    // Sign-in has no session yet, so the server key serves as the Basic user name with an empty
    // password.
    EXPECT_EQ(request.headers.Get("Authorization"), "Basic ZGVmYXVsdGtleTo=");
    EXPECT_EQ(request.headers.Get("Content-Type"), "application/json");
    EXPECT_EQ(request.headers.Get("Accept"), "application/json");
    EXPECT_EQ(request.timeoutSeconds, 10);
    EXPECT_EQ(transport->LastBody(), json({{"id", "device-0001-abcdef"}}));
    EXPECT_EQ(session.UserId(), "36ec6533-aaaa");
    EXPECT_TRUE(session.Created());
}

TEST_F(NakamaClientTest, DeviceSignInWithoutUsernameLeavesItOutAndReadsAMissingCreatedAsFalse) {
    const std::string token = Jwt({{"uid", "u1"}, {"exp", 1798272529}});
    transport->Reply(200, json{{"token", token}, {"refresh_token", token}}.dump());

    const NakamaSession session = Await(client.AuthenticateDeviceAsync("device-0001-abcdef"));

    // Without a username the query parameter is absent, not sent with an empty value.
    EXPECT_EQ(transport->Last().url, "http://127.0.0.1:7350/v2/account/authenticate/device?create=true");
    EXPECT_FALSE(session.Created());
}

TEST_F(NakamaClientTest, RpcSendsThePayloadAsAJsonStringAndReadsThePayloadBack) {
    // The payload is JSON text inside a JSON string, so the client unwraps one level and returns
    // the inner text unparsed. The next two replies show that an empty and a missing payload both
    // read as an empty string.
    transport->Reply(200, R"({"payload":"{\"motd\":\"hello\",\"version\":1}"})");
    transport->Reply(200, R"({"payload":""})");
    transport->Reply(200, R"({})");

    const std::string first = Await(client.RpcAsync(Session(), "leave_match", R"({"match_id":"m1."})"));
    // Copied, because the calls below append to the recorded requests and could invalidate a
    // reference.
    const HttpRequest request = transport->Last();
    const std::string second = Await(client.RpcAsync(Session(), "get available/matches", ""));
    const HttpRequest emptyRequest = transport->Last();
    const std::string third = Await(client.RpcAsync(Session(), "get_config", "app_config"));

    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:7350/v2/rpc/leave_match");
    EXPECT_EQ(request.headers.Get("Authorization"), "Bearer " + Session().AuthToken());
    // The body is a JSON string literal, with outer quotes and escaped inner ones. An empty
    // payload is therefore sent as two quote characters, not as an empty body, and plain text such
    // as app_config is accepted as well.
    EXPECT_EQ(std::string(request.body.begin(), request.body.end()), R"("{\"match_id\":\"m1.\"}")");
    EXPECT_EQ(first, R"({"motd":"hello","version":1})");
    // The slash is escaped to %2F so that the id stays a single path segment.
    EXPECT_EQ(emptyRequest.url, "http://127.0.0.1:7350/v2/rpc/get%20available%2Fmatches");
    EXPECT_EQ(std::string(emptyRequest.body.begin(), emptyRequest.body.end()), R"("")");
    EXPECT_EQ(second, "");
    EXPECT_EQ(std::string(transport->Last().body.begin(), transport->Last().body.end()), R"("app_config")");
    EXPECT_EQ(third, "");
}

// One failing reply and the error expected from it. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits or underscores.
struct ErrorCase {
    std::string name;
    int status;
    std::string body;
    std::string transportError;
    int grpcCode;
    std::string message;
};

class NakamaClientErrorTest : public NakamaClientTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(NakamaClientErrorTest, ServerErrorsBecomeApiErrorsWithStatusCodeAndMessage) {
    const ErrorCase& param = GetParam();
    transport->Reply(param.status, param.body, param.transportError);

    // The task is kept instead of awaited, so its faulted state can be checked before Result()
    // rethrows the error.
    Async::Task<std::string> call = client.RpcAsync(Session(), "join_match", "{}");
    Async::Scheduler::Main().RunFrame();

    ASSERT_TRUE(call.IsFaulted());
    try {
        call.Result();
        FAIL() << "no error";
    } catch (const NakamaApiError& error) {
        EXPECT_EQ(error.StatusCode(), param.status);
        EXPECT_EQ(error.GrpcCode(), param.grpcCode);
        EXPECT_EQ(std::string(error.what()), param.message);
    }
}

// The error text comes from the message field, or from a string in the error field when there is
// no message. If the body is not JSON, the transport's text is used, and with neither the status
// is spelled out, as in "HTTP 500". A missing code reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Replies, NakamaClientErrorTest,
    ::testing::Values(
        ErrorCase{"GatewayShape", 401, R"({"code":16,"message":"Server key invalid"})",
                  "HTTP/1.1 401 Unauthorized", 16, "Server key invalid"},
        ErrorCase{"RpcShapeWithStringError", 404,
                  R"({"error":"RPC function not found","message":"RPC function not found","code":5})",
                  "HTTP/1.1 404 Not Found", 5, "RPC function not found"},
        ErrorCase{"RpcShapeWithObjectError", 400, R"({"code":3,"error":{},"message":"custom failure"})",
                  "HTTP/1.1 400 Bad Request", 3, "custom failure"},
        ErrorCase{"OnlyAnErrorString", 409, R"({"error":"taken"})", "HTTP/1.1 409 Conflict", 0, "taken"},
        ErrorCase{"HtmlBody", 502, "<html>bad gateway</html>", "HTTP/1.1 502 Bad Gateway", 0,
                  "HTTP/1.1 502 Bad Gateway"},
        ErrorCase{"EmptyBodyAndNoStatusLine", 500, "", "", 0, "HTTP 500"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(NakamaClientTest, NoReplyIsATransportFailureNotAnApiError) {
    transport->Reply(0, "", "Operation timed out after 10000 milliseconds with 0 bytes received");

    Async::Task<std::string> call = client.RpcAsync(Session(), "get_config", "app_config");
    Async::Scheduler::Main().RunFrame();

    ASSERT_TRUE(call.IsFaulted());
    // The API error is caught first. If it derives from std::runtime_error, the broader handler
    // would otherwise accept it and hide the wrong type.
    try {
        call.Result();
    } catch (const NakamaApiError&) {
        FAIL() << "a transport failure carries no HTTP status";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Operation timed out after 10000 milliseconds with 0 bytes received");
    }
}

TEST_F(NakamaClientTest, UnreadableSuccessReplyFails) {
    // A success status alone is not enough: a body that cannot be parsed must fail the call
    // instead of giving an empty payload.
    transport->Reply(200, "<html>");
    Async::Task<std::string> call = client.RpcAsync(Session(), "get_config", "app_config");
    Async::Scheduler::Main().RunFrame();
    EXPECT_THROW(call.Result(), std::runtime_error);
}

TEST_F(NakamaClientTest, StorageReadNamesTheOwnerOnlyWhenGivenAndReadsMissingFieldsAsDefaults) {
    transport->Reply(200, R"({"objects":[{"collection":"saves","key":"slot1","user_id":"u-1",
        "value":"{\"a\": 1}","version":"v1","permission_read":1,"create_time":"2026-12-26T06:08:50Z"}]})");
    transport->Reply(200, "{}");

    // Two objects are requested but the reply holds one, and the result holds one too. Results
    // must be matched by collection and key, not by position.
    const std::vector<NakamaStorageObject> objects = Await(
        client.Storage().ReadObjectsAsync(Session(), {{"saves", "slot1", "u-1"}, {"saves", "global", ""}}));
    const HttpRequest request = transport->Last();
    const std::vector<NakamaStorageObject> none =
        Await(client.Storage().ReadObjectsAsync(Session(), {{"saves", "never", "u-1"}}));

    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:7350/v2/storage");
    EXPECT_EQ(request.headers.Get("Authorization"), "Bearer " + Session().AuthToken());
    // Compared as parsed JSON, so key order does not matter. The second id has no user_id field at
    // all, because its owner was given as an empty string.
    EXPECT_EQ(json::parse(request.body), json::parse(R"({"object_ids":[
        {"collection":"saves","key":"slot1","user_id":"u-1"},{"collection":"saves","key":"global"}]})"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].collection, "saves");
    EXPECT_EQ(objects[0].key, "slot1");
    EXPECT_EQ(objects[0].userId, "u-1");
    // The space after the colon survives, which shows that the value is passed on as text and not
    // parsed and written again.
    EXPECT_EQ(objects[0].value, R"({"a": 1})");
    EXPECT_EQ(objects[0].version, "v1");
    EXPECT_EQ(objects[0].permissionRead, 1);
    // The reply carries neither permission_write nor update_time, so they read as 0 and an empty
    // string.
    EXPECT_EQ(objects[0].permissionWrite, 0);
    EXPECT_EQ(objects[0].createTime, "2026-12-26T06:08:50Z");
    EXPECT_EQ(objects[0].updateTime, "");
    EXPECT_TRUE(none.empty());
}

TEST_F(NakamaClientTest, StorageWriteSendsValueAsTextWithPermissionsAndReadsTheAcks) {
    transport->Reply(200,
                     R"({"acks":[{"collection":"saves","key":"slot1","version":"9915965e","user_id":"u-1",
        "create_time":"2026-12-26T06:08:50.661379Z","update_time":"2026-12-26T06:08:51Z"}]})");

    // The permissions are left untouched, so the 1 and 1 expected in the request are the struct's
    // defaults.
    NakamaStorageObjectWrite object;
    object.collection = "saves";
    object.key = "slot1";
    object.value = R"({"level":3,"coins":120})";
    const std::vector<NakamaStorageObjectAck> acks =
        Await(client.Storage().WriteObjectsAsync(Session(), {object}));

    const HttpRequest& request = transport->Last();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.url, "http://127.0.0.1:7350/v2/storage");
    EXPECT_EQ(json::parse(request.body), json::parse(R"({"objects":[{"collection":"saves","key":"slot1",
        "value":"{\"level\":3,\"coins\":120}","permission_read":1,"permission_write":1}]})"));
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].version, "9915965e");
    EXPECT_EQ(acks[0].userId, "u-1");
    EXPECT_EQ(acks[0].createTime, "2026-12-26T06:08:50.661379Z");
    EXPECT_EQ(acks[0].updateTime, "2026-12-26T06:08:51Z");
}

TEST_F(NakamaClientTest, SocketUrlFollowsTheClientScheme) {
    // http maps to ws and https to wss. The port is always written out in these addresses, even
    // 443, and any other scheme such as file is refused when the client is constructed.
    EXPECT_EQ(client.SocketBaseUrl(), "ws://127.0.0.1:7350");
    NakamaClientDef secure = Def();
    secure.scheme = "https";
    secure.host = "games.example.org";
    secure.port = 443;
    EXPECT_EQ(NakamaClient(secure, transport).SocketBaseUrl(), "wss://games.example.org:443");
    NakamaClientDef wrong = Def();
    wrong.scheme = "file";
    EXPECT_THROW(NakamaClient(wrong, transport), std::invalid_argument);
}

// ---- session renewal

// A keeper over the fake transport with a clock the test sets. Sign-in tokens last 60 seconds from
// the clock, refresh tokens 300.
class NakamaSessionKeeperTest : public NakamaClientTest {
protected:
    NakamaSessionKeeperTest() {
        NakamaSessionKeeperDef def;
        // The clock captures this fixture and reads the current value at each call, so a test
        // moves time by changing one member.
        def.unixClock = [this] { return now; };
        // With tokens that last 60 seconds, renewal falls due 40 seconds after they are issued.
        def.refreshAheadSeconds = 20;
        def.renewOnTime = false;
        // The keeper gets a client of its own, but over the shared transport, so its requests
        // appear in the same record.
        keeper = std::make_unique<NakamaSessionKeeper>(std::make_shared<NakamaClient>(Def(), transport), def);
    }

    // A reply carrying tokens issued now; suffix tells them apart.
    void ReplyTokens(const std::string& suffix, std::int64_t refreshLifetime = 300) {
        const std::string token = Jwt({{"uid", "u-1"}, {"usn", "dave" + suffix}, {"exp", now + 60}});
        const std::string refresh =
            Jwt({{"uid", "u-1"}, {"usn", "r" + suffix}, {"exp", now + refreshLifetime}});
        transport->Reply(200, json{{"token", token}, {"refresh_token", refresh}}.dump());
    }

    std::shared_ptr<const NakamaSession> SignIn() {
        ReplyTokens("0");
        return Await(keeper->SignInAsync("device-0001-abcdef"));
    }

    // Counts every recorded request whose URL contains the path, including those of the first
    // sign-in.
    std::size_t RequestsTo(const std::string& path) const {
        std::size_t count = 0;
        for (const HttpRequest& request : transport->requests) {
            count += request.url.find(path) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Declared before the keeper so that it is destroyed after it, since the keeper's clock reads
    // this member.
    std::int64_t now = 1'800'000'000;
    std::unique_ptr<NakamaSessionKeeper> keeper;
};

TEST_F(NakamaSessionKeeperTest, RenewsOnlyOnceTheTokenNearsItsExpiryAndInPlace) {
    const auto session = SignIn();
    // At 39 seconds one second remains before the renewal point at 40, so the call below must
    // complete without sending anything.
    now += 39;
    EXPECT_FALSE(keeper->IsRenewalDue());
    EXPECT_EQ(keeper->SecondsUntilRenewal(), 1.0);
    Await(keeper->RenewIfDueAsync());
    EXPECT_EQ(RequestsTo("/session/refresh"), 0u);

    now += 1;
    // Copied before the renewal, because the session object is updated in place and would
    // afterwards return the new refresh token.
    const std::string refreshToken = session->RefreshToken();
    ReplyTokens("1");
    Await(keeper->RenewIfDueAsync());

    const HttpRequest& request = transport->Last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:7350/v2/account/session/refresh");
    // A refresh is authorised with the server key, not with the session token that is about to
    // expire.
    EXPECT_EQ(request.headers.Get("Authorization"), "Basic ZGVmYXVsdGtleTo=");
    EXPECT_EQ(transport->LastBody(), json({{"token", refreshToken}}));
    EXPECT_EQ(keeper->Session(), session);  // the same object, holding the new tokens
    EXPECT_EQ(session->Username(), "dave1");
    EXPECT_EQ(session->ExpireTime(), now + 60);
    EXPECT_TRUE(keeper->HasLiveSession());
}

// One renewal attempt after the session token has expired: what the server answers, which requests
// are expected and whether a live session results.
struct RenewalCase {
    std::string name;
    std::int64_t refreshLifetime;  // of the refresh token issued at sign-in
    int refreshStatus;             // the refresh's answer; 0 when no refresh may be sent
    bool signsInAgain;
    bool renewed;
};

class NakamaSessionRenewals : public NakamaSessionKeeperTest,
                              public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(NakamaSessionRenewals, FallBackToTheDeviceOnlyWhenTheRefreshTokenIsSpent) {
    const RenewalCase& c = GetParam();
    ReplyTokens("0", c.refreshLifetime);
    const auto session = Await(keeper->SignInAsync("device-0001-abcdef"));
    // 100 seconds is past the token's 60. A refresh token of 300 seconds has 200 left, while one
    // of 50 seconds has expired too.
    now += 100;  // the session token expired
    // Replies are queued in the order the keeper sends its requests: the refresh first, if one is
    // expected, then the device sign-in.
    if (c.refreshStatus == 200) {
        ReplyTokens("1");
    } else if (c.refreshStatus != 0) {
        transport->Reply(c.refreshStatus, R"({"code":16,"message":"Refresh token invalid or expired."})");
    }
    if (c.signsInAgain) {
        ReplyTokens("2");
    }

    // Not awaited through the helper, because in one case Result() is expected to throw.
    Async::Task<void> renewal = keeper->RenewIfDueAsync();
    Async::Scheduler::Main().RunFrame();
    ASSERT_TRUE(renewal.IsCompleted());

    EXPECT_EQ(RequestsTo("/session/refresh"), c.refreshStatus != 0 ? 1u : 0u);
    // The initial sign-in counts as one, so 2 means exactly one more.
    EXPECT_EQ(RequestsTo("/authenticate/device"), c.signsInAgain ? 2u : 1u);
    if (c.signsInAgain) {
        // The device id is not passed again, so the keeper must have kept it from the first
        // sign-in.
        EXPECT_EQ(transport->LastBody(), json({{"id", "device-0001-abcdef"}}));
    }
    if (c.renewed) {
        EXPECT_NO_THROW(renewal.Result());
        EXPECT_TRUE(keeper->HasLiveSession());
        // Even a fresh sign-in fills the existing object, so code that holds the session pointer
        // sees the new tokens without fetching it again.
        EXPECT_EQ(keeper->Session(), session);
    } else {
        EXPECT_THROW(renewal.Result(), NakamaApiError);
        EXPECT_FALSE(keeper->HasLiveSession());
        // A failed renewal leaves the old session contents in place instead of clearing them.
        EXPECT_EQ(session->Username(), "dave0");
    }
}

// An expired refresh token is not sent at all, and a 401 shows that the server rejects it; both
// lead to a new device sign-in. A 503 says nothing about the token, so the keeper reports the
// error and does not sign in again.
INSTANTIATE_TEST_SUITE_P(Cases, NakamaSessionRenewals,
                         ::testing::Values(RenewalCase{"RefreshTokenValid", 300, 200, false, true},
                                           RenewalCase{"RefreshTokenExpired", 50, 0, true, true},
                                           RenewalCase{"RefreshRefused", 300, 401, true, true},
                                           RenewalCase{"ServerFailing", 300, 503, false, false}),
                         [](const ::testing::TestParamInfo<RenewalCase>& param) { return param.param.name; });

}  // namespace
}  // namespace Engine::Net
