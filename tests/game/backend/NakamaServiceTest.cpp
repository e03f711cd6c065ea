/*
 * Drives the Nakama client service against a game server started on loopback and checks both ends:
 * what the service returns and logs, and what the server and the transport recorded. The fixture
 * starts the server, points the endpoint options at its port and installs a recording logger
 * before a test builds a service. Calls return tasks, which the tests finish through Await or
 * PumpUntil. The groups cover device sign-in, RPC, storage and the realtime socket. The last group
 * moves a clock shared by server and client to make tokens expire.
 */
#include "game/backend/Services/NakamaService.h"

#include "devserver/gameserver/GameServer.h"
#include "engine/core/Console.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Preferences.h"
#include "game/core/Configs/AppConfig.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Logging/Logger.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/OpCodes.h"
#include "game/match/Services/BinaryClientInputEncoder.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace BackendTests {
namespace {

using Services::NakamaService;

// Tests that join a match ask the server for this location's match id instead of relying on a
// fixed one.
constexpr const char* RAID_LOCATION = "birch_grove";

// Keeps every line of every level, debug included, so that a test can tell what would be logged.
class RecordingLogger final : public Logging::ILogger {
public:
    // Reporting Debug keeps code that checks the level before logging from skipping a line.
    Logging::LogLevel CurrentLevel() const override { return Logging::LogLevel::Debug; }
    // A request to change the level is ignored, so nothing can narrow the record in the middle of
    // a test.
    void SetCurrentLevel(Logging::LogLevel) override {}
    void Debug(std::string_view message, std::optional<std::string_view>) override { Add(message); }
    void Info(std::string_view message, std::optional<std::string_view>) override { Add(message); }
    void Warning(std::string_view message, std::optional<std::string_view>) override { Add(message); }
    void Error(std::string_view message, std::optional<std::string_view>) override { Add(message); }

    // Returns a copy made under the lock, so a caller can walk it while another thread goes on
    // logging.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex);
        return lines;
    }
    bool Contains(std::string_view text) const {
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    // The level and the second argument are dropped, so Contains cannot tell a warning from an
    // error with the same text.
    void Add(std::string_view message) {
        std::lock_guard lock(mutex);
        lines.emplace_back(message);
    }
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// Reads the stored preference, not a value held by a service, so it shows what a later start would
// find.
std::string DeviceId() {
    return Engine::Platform::Preferences::Shared().GetString(NakamaService::DeviceIdPrefsKey);
}

// The game-server client against the devserver's game server on loopback. Every HTTP request goes
// through a recording transport in front of a real HTTP client.
class NakamaServiceTest : public ::testing::Test, public BackendEnvironment {
protected:
    // Delegates with default settings. Fixtures that need other settings call the constructor
    // below from their own.
    NakamaServiceTest() : NakamaServiceTest(Devserver::GameServerSettings{}) {}

    // The server starts before its port is read and handed to the endpoint options, so services
    // made by the tests are aimed at this server.
    explicit NakamaServiceTest(Devserver::GameServerSettings settings) : server(Quiet(std::move(settings))) {
        server.Start();
        UseGameServer(server.Port());
        Logging::Logger::SetInstance(logger);
    }

    // A destructor body runs before the members are destroyed, so the global logger is reset while
    // the fixture's recorder still exists, and the next test does not inherit it.
    ~NakamaServiceTest() override { Logging::Logger::SetInstance(nullptr); }

    // Replaces the log sink with one that discards its text. This overrides any sink that a
    // derived fixture put in its settings.
    static Devserver::GameServerSettings Quiet(Devserver::GameServerSettings settings) {
        settings.logSink = [](std::string_view) {};
        return settings;
    }

    // The options take the same "--name=value" form throughout. Only the port comes from the
    // running server; host and scheme are fixed to plain HTTP on loopback.
    static void UseGameServer(int port) {
        Configs::EndpointSettings::ApplyOption("--nakama-host=127.0.0.1");
        Configs::EndpointSettings::ApplyOption("--nakama-port=" + std::to_string(port));
        Configs::EndpointSettings::ApplyOption("--nakama-scheme=http");
    }

    // Services made in one test share the same recording transport, so its request list covers
    // them all. The encoder is needed for binary input; a service built without one refuses to
    // send it.
    std::unique_ptr<NakamaService> MakeService() {
        return std::make_unique<NakamaService>(nullptr, http, Engine::Net::NakamaSessionKeeperDef{},
                                               std::make_shared<Network::Binary::BinaryClientInputEncoder>());
    }

    std::unique_ptr<NakamaService> SignedInService() {
        auto service = MakeService();
        // EXPECT is used because ASSERT cannot return from a function that has a result. A failed
        // sign-in marks the test as failed, and the caller still gets the service.
        EXPECT_TRUE(Await(service->AuthenticateAsync()));
        return service;
    }

    // Requests the server handled whose method is method and whose path begins with pathPrefix.
    std::size_t CountRequests(const std::string& method, const std::string& pathPrefix) const {
        std::size_t count = 0;
        for (const auto& record : server.RequestLog()) {
            // The conditional binds more loosely than &&, so 1 is added only if both method and
            // path match. Socket messages appear in the same log with "WS" as their method and the
            // message name as their path.
            count += record.method == method && record.path.starts_with(pathPrefix) ? 1 : 0;
        }
        return count;
    }

    // The last request sent whose URL contains part (and whose method is method, when given).
    const Engine::Net::HttpRequest& LastSent(const std::string& part, const std::string& method = {}) const {
        const auto& requests = http->Requests();
        // Walks from the newest request back, so a test that calls the same RPC twice sees the
        // second body and not the first.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->url.find(part) != std::string::npos && (method.empty() || it->method == method)) {
                return *it;
            }
        }
        // A reference cannot say "none", so a missing request throws, which fails the test with
        // the name of what was looked for.
        throw std::logic_error("no request to " + part);
    }

    // The reply body the game server gives an RPC call, for scripting its payload.
    static std::string RpcReply(const std::string& payload) {
        // The payload goes in as a string and so is escaped once more: {"a":1} is sent as
        // {"payload":"{\"a\":1}"}.
        return nlohmann::json{{"payload", payload}}.dump();
    }

    // Members are destroyed in reverse order, so the logger, declared first, outlives the server
    // and the transport.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    Devserver::GameServer server;
    std::shared_ptr<ScriptedTransport> http =
        std::make_shared<ScriptedTransport>(std::make_shared<Engine::Net::HttpClient>());
};

// ---- device authentication

TEST_F(NakamaServiceTest, FirstSignInCreatesTheAccountAndKeepsANewDeviceId) {
    auto service = MakeService();
    // Building a service signs nobody in: there is no session until the sign-in below has
    // finished.
    EXPECT_FALSE(service->IsAuthenticated());
    EXPECT_EQ(service->Session(), nullptr);

    ASSERT_TRUE(Await(service->AuthenticateAsync()));

    EXPECT_TRUE(service->IsAuthenticated());
    ASSERT_NE(service->Session(), nullptr);
    EXPECT_TRUE(service->Session()->Created());
    EXPECT_FALSE(service->Session()->UserId().empty());
    const std::string deviceId = DeviceId();
    // The pattern is that of a random UUID in lower case: the third group begins with the version
    // digit 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        deviceId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << deviceId;
    // Written through to the file at once.
    Engine::Platform::Preferences reread(Engine::Platform::Preferences::Shared().File());
    // The second Preferences object is opened on the same file, so a value held only in the shared
    // instance would be missing from it.
    EXPECT_EQ(reread.GetString(NakamaService::DeviceIdPrefsKey), deviceId);
    const auto& request = LastSent("/v2/account/authenticate/device");
    // The flag lets the server make an account for an id it has not seen, which the session then
    // reports through Created.
    EXPECT_NE(request.url.find("create=true"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(request.body)["id"], deviceId);
}

TEST_F(NakamaServiceTest, LaterStartsReuseTheDeviceIdAndTheAccount) {
    std::string userId;
    {
        // The inner scope destroys the first service, so the second can find the account only
        // through the stored device id.
        auto first = SignedInService();
        userId = first->Session()->UserId();
    }
    const std::string deviceId = DeviceId();

    auto second = SignedInService();

    EXPECT_EQ(DeviceId(), deviceId);
    EXPECT_EQ(second->Session()->UserId(), userId);
    // False because the server found the existing account instead of making one.
    EXPECT_FALSE(second->Session()->Created());
}

TEST_F(NakamaServiceTest, PlaceholderDeviceIdIsReplaced) {
    // Stored before the service is built, so that its first sign-in finds the placeholder.
    Engine::Platform::Preferences::Shared().SetString(NakamaService::DeviceIdPrefsKey, "n/a");

    SignedInService();

    EXPECT_NE(DeviceId(), "n/a");
    // 32 hex digits and 4 hyphens make 36 characters, the length of a full UUID.
    EXPECT_EQ(DeviceId().size(), 36u);
}

TEST_F(NakamaServiceTest, CallersInTheSameFrameShareOneSignIn) {
    auto service = MakeService();

    const auto first = service->AuthenticateAsync();
    // The first task has not been awaited yet, so this call arrives while a sign-in is under way
    // and has to join it.
    const auto second = service->AuthenticateAsync();

    EXPECT_TRUE(Await(first));
    EXPECT_TRUE(Await(second));
    // Counted in the server's log: two answers came out of one request.
    EXPECT_EQ(CountRequests("POST", "/v2/account/authenticate/device"), 1u);
}

TEST_F(NakamaServiceTest, SignedInServiceAnswersAtOnceWithoutARequest) {
    auto service = SignedInService();
    // Taken after the sign-in, so the comparison at the end covers only the repeated call.
    const std::size_t before = http->Requests().size();

    const auto again = service->AuthenticateAsync();

    // Checked without Await, so the task must be complete when it is returned and may not wait for
    // a frame.
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(http->Requests().size(), before);
}

TEST_F(NakamaServiceTest, RefusedSignInAnswersFalseAndAFailedAttemptDoesNotStick) {
    server.RefuseAuthentication(true);
    auto service = MakeService();

    const auto first = service->AuthenticateAsync();
    // Joins the attempt that is about to fail. Both callers must get false, and neither may be
    // left waiting.
    const auto joined = service->AuthenticateAsync();
    EXPECT_FALSE(Await(first));
    EXPECT_FALSE(Await(joined));

    EXPECT_TRUE(logger->Contains("Ошибка авторизации: "));
    EXPECT_FALSE(service->IsAuthenticated());
    server.RefuseAuthentication(false);
    // The same service has to send a new request here. Had it kept the failed task for later
    // callers, this would still answer false.
    EXPECT_TRUE(Await(service->AuthenticateAsync()));
}

TEST_F(NakamaServiceTest, NoSecretReachesALogLine) {
    auto service = SignedInService();
    // A config call and a match join are added so that the search below also covers the lines they
    // log.
    Await(service->GetConfigAsync("app_config"));
    Await(service->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt));

    const std::string deviceId = DeviceId();
    const std::string token = service->Session()->AuthToken();
    const std::string key = Configs::EndpointSettings::Current().nakamaKey;
    // With no lines at all the loop below would pass without testing anything.
    ASSERT_FALSE(logger->Lines().empty());
    for (const std::string& line : logger->Lines()) {
        EXPECT_EQ(line.find(deviceId), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
    // The shortened id must appear, which shows that the device is mentioned in the log, only not
    // in full.
    EXPECT_TRUE(logger->Contains(NakamaService::ShortDeviceId(deviceId)));
}

// ---- RPC

TEST_F(NakamaServiceTest, ConfigIsFetchedWithTheBareNameAsPayload) {
    auto service = SignedInService();

    const auto config = Await(service->GetConfigAsync("app_config"));

    ASSERT_TRUE(config.has_value());
    // The payload is itself JSON text, so it is parsed once more before its sections can be looked
    // up.
    EXPECT_TRUE(nlohmann::json::parse(*config).contains("network"));
    const auto& request = LastSent("/v2/rpc/get_config");
    // The RPC body is the payload as a JSON string: the bare name, not a quoted JSON text inside it.
    EXPECT_EQ(nlohmann::json::parse(request.body), "app_config");
}

TEST_F(NakamaServiceTest, ConfigFailuresGiveNull) {
    auto signedOut = MakeService();
    // Without a session the answer is an empty optional and a log line, not an exception.
    EXPECT_FALSE(Await(signedOut->GetConfigAsync("app_config")).has_value());
    EXPECT_TRUE(logger->Contains("Клиент или сессия не инициализированы"));

    auto service = SignedInService();
    // A reply of 500 takes the other way to the same empty result. Only the log text tells the two
    // causes apart.
    server.SetFault("/v2/rpc/get_config", 500, R"({"code":13,"message":"boom"})");
    EXPECT_FALSE(Await(service->GetConfigAsync("app_config")).has_value());
    EXPECT_TRUE(logger->Contains("Ошибка получения конфига: "));
}

TEST_F(NakamaServiceTest, RpcPayloadIsWrittenAsJson) {
    auto service = SignedInService();

    Await(service->CallRpcAsync("leave_match", nlohmann::ordered_json{{"match_id", "m1.nakama"}}));
    // The body parses to a string, not to an object: an RPC payload travels as JSON text inside a
    // JSON string.
    EXPECT_EQ(nlohmann::json::parse(LastSent("/v2/rpc/leave_match").body), R"({"match_id":"m1.nakama"})");

    Await(service->CallRpcAsync("leave_match", "text"));
    // A string given to CallRpcAsync is written as JSON too and keeps its quotes. GetConfigAsync
    // differs: it sends the bare name app_config.
    EXPECT_EQ(nlohmann::json::parse(LastSent("/v2/rpc/leave_match").body), R"("text")");
}

TEST_F(NakamaServiceTest, RefusedRpcGivesTheFailureTextWithTheHttpStatus) {
    auto service = SignedInService();

    // The null payload does not matter here, since the server knows no function of this name.
    const auto reply = Await(service->CallRpcAsync("no_such_function", nullptr));

    ASSERT_TRUE(reply.has_value());
    const auto json = nlohmann::ordered_json::parse(*reply);
    EXPECT_EQ(json["success"], false);
    EXPECT_FALSE(json["error"].get<std::string>().empty());
    // This is the HTTP status of the reply, so a caller can tell a refusal from a call that got no
    // answer, which has no code.
    EXPECT_EQ(json["code"], 404);
    // Parsing into ordered_json keeps the written order, so begin() is the first key in the text.
    EXPECT_EQ(json.begin().key(), "success");
    EXPECT_TRUE(logger->Contains("API ошибка RPC no_such_function: "));
}

TEST_F(NakamaServiceTest, RpcWithoutAReplyGivesTheFailureTextWithoutCode) {
    auto service = SignedInService();
    // Stopped after the sign-in: the session is still there, but the call gets no reply.
    server.Stop();

    const auto reply = Await(service->CallRpcAsync("get_config", "app_config"));

    ASSERT_TRUE(reply.has_value());
    const auto json = nlohmann::json::parse(*reply);
    EXPECT_EQ(json["success"], false);
    EXPECT_TRUE(json.contains("error"));
    // With no reply there is no status to report, so the key is left out rather than set to 0.
    EXPECT_FALSE(json.contains("code"));
    EXPECT_TRUE(logger->Contains("Ошибка RPC get_config: "));
}

TEST_F(NakamaServiceTest, RpcWithoutSessionGivesNull) {
    auto service = MakeService();
    // Without a session the result is an empty optional, not the failure text that a refused or
    // unanswered call gives.
    EXPECT_FALSE(Await(service->CallRpcAsync("get_config", "app_config")).has_value());
}

// A payload for the match list RPC and the number of matches that should be read from it. The name
// becomes the test's suffix.
struct MatchListCase {
    std::string name;
    std::string payload;
    std::size_t count;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one NakamaServiceTest already has. The parameterised fixtures
// further down do the same.
class MatchListShapes : public NakamaServiceTest, public ::testing::WithParamInterface<MatchListCase> {};

TEST_P(MatchListShapes, ReadAsTheServerWroteThem) {
    auto service = SignedInService();
    // A fault with status 200 works as a scripted success: the server answers this RPC with the
    // given payload in place of its own list.
    server.SetFault("/v2/rpc/get_available_matches", 200, RpcReply(GetParam().payload));

    const auto matches = Await(service->GetAvailableMatchesAsync());

    ASSERT_EQ(matches.size(), GetParam().count);
    // The cases that expect no matches have no first element to look at.
    if (!matches.empty()) {
        EXPECT_EQ(matches.front().MatchId, "a.nakama");
    }
}

// A bare array, here with leading blanks, and an object holding the list are both read. An object
// without a list, an empty payload, broken JSON and a list of the wrong kind each give zero
// matches and no exception.
INSTANTIATE_TEST_SUITE_P(
    Payloads, MatchListShapes,
    ::testing::Values(
        MatchListCase{"Array",
                      R"(  [{"match_id":"a.nakama","map_name":"birch_grove"},{"match_id":"b.nakama"}])", 2},
        MatchListCase{"Object", R"({"Matches":[{"match_id":"a.nakama"}]})", 1},
        MatchListCase{"ObjectWithoutMatches", R"({"other":1})", 0}, MatchListCase{"Empty", "", 0},
        MatchListCase{"Malformed", "[{", 0}, MatchListCase{"WrongShape", R"({"matches":{"a":1}})", 0}),
    [](const ::testing::TestParamInfo<MatchListCase>& param) { return param.param.name; });

TEST_F(NakamaServiceTest, ServersOwnMatchListIsRead) {
    auto service = SignedInService();
    // The returned id is not used. The call is there so that the server has a match to list.
    server.MatchIdFor(RAID_LOCATION);

    const auto matches = Await(service->GetAvailableMatchesAsync());

    EXPECT_FALSE(matches.empty());
}

// ---- storage

TEST_F(NakamaServiceTest, StorageRoundTripReadsThePlayersOwnObject) {
    auto service = SignedInService();
    // An object of the same name owned by the system user, which a read naming no owner would find.
    server.WriteSystemObject("player_progress", "main_progress", R"({"coins":999})");

    Await(service->SaveDataAsync("player_progress", "main_progress", R"({"coins":5})"));
    const auto stored = Await(service->LoadDataAsync("player_progress", "main_progress"));

    ASSERT_TRUE(stored.has_value());
    // 5 is the player's own value. Reading 999 would mean that the system user's object had been
    // found.
    EXPECT_EQ(nlohmann::json::parse(*stored)["coins"], 5);
    const auto write = nlohmann::json::parse(LastSent("/v2/storage", "PUT").body);
    // In Nakama, 1 means that only the owner may read the object, and for writing, that only the
    // owner may change it.
    EXPECT_EQ(write["objects"][0]["permission_read"], 1);
    EXPECT_EQ(write["objects"][0]["permission_write"], 1);
    // Writes are sent with PUT and reads with POST to the same path, so the method is needed to
    // pick the right request.
    const auto read = nlohmann::json::parse(LastSent("/v2/storage", "POST").body);
    // value() yields an empty string if the key is missing, so a read that names no owner shows up
    // as a mismatch instead of an exception.
    EXPECT_EQ(read["object_ids"][0].value("user_id", ""), service->Session()->UserId());
}

TEST_F(NakamaServiceTest, StoredObjectOutlivesTheSessionForTheSameDevice) {
    {
        auto first = SignedInService();
        Await(first->SaveDataAsync("player_progress", "main_progress", R"({"coins":12})"));
    }
    // Signs in with the stored device id and so reaches the same account, which owns the object
    // written above.
    auto second = SignedInService();

    const auto stored = Await(second->LoadDataAsync("player_progress", "main_progress"));

    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(nlohmann::json::parse(*stored)["coins"], 12);
}

TEST_F(NakamaServiceTest, NeverWrittenKeyIsNothingStored) {
    auto service = SignedInService();

    const auto stored = Await(service->LoadDataAsync("player_progress", "never_written"));

    // A key that was never written is a normal answer, an empty optional. The next test covers the
    // failures, which throw instead.
    EXPECT_FALSE(stored.has_value());
}

TEST_F(NakamaServiceTest, FailedStorageCallsFailDistinctFromNothingStored) {
    auto signedOut = MakeService();
    // Being signed out is a failure too. An empty result would look the same as a player who has
    // no saved data.
    EXPECT_THROW(Await(signedOut->LoadDataAsync("c", "k")), Interfaces::NakamaStorageError);
    EXPECT_THROW(Await(signedOut->SaveDataAsync("c", "k", "{}")), Interfaces::NakamaStorageError);

    auto service = SignedInService();
    // Loading and saving use the same path, so one fault makes both fail.
    server.SetFault("/v2/storage", 503, R"({"code":14,"message":"unavailable"})");
    EXPECT_THROW(Await(service->LoadDataAsync("player_progress", "main_progress")),
                 Interfaces::NakamaStorageError);
    EXPECT_THROW(Await(service->SaveDataAsync("player_progress", "main_progress", "{}")),
                 Interfaces::NakamaStorageError);
    EXPECT_TRUE(logger->Contains("Ошибка загрузки данных: "));
    EXPECT_TRUE(logger->Contains("Ошибка сохранения данных: "));

    // The fault is cleared first, so that the last failure comes from the stopped server and not
    // from the scripted 503.
    server.ClearFaults();
    server.Stop();
    EXPECT_THROW(Await(service->LoadDataAsync("player_progress", "main_progress")),
                 Interfaces::NakamaStorageError);
}

// A 200 read reply of the wrong shape is a failed read, never "nothing stored" (which a caller
// would answer by writing a new document over the stored one). "$UID" stands for the signed-in user.
struct StorageReplyCase {
    std::string name;
    std::string body;
    bool nothingStored;  // else the read must fail
};

class StorageReadReplies : public NakamaServiceTest,
                           public ::testing::WithParamInterface<StorageReplyCase> {};

TEST_P(StorageReadReplies, OnlyAnEmptyReplyMeansNothingStored) {
    auto service = SignedInService();
    // The user id is known only after the sign-in, so the placeholder is filled in here. The
    // dollar sign is escaped because it is an anchor in a regular expression.
    const std::string body =
        std::regex_replace(GetParam().body, std::regex(R"(\$UID)"), service->Session()->UserId());
    server.SetFault("/v2/storage", 200, body);

    // Starting the read must not throw. The failure travels in the task and comes out in Await,
    // where the branch below expects it.
    const auto read = service->LoadDataAsync("player_progress", "main_progress");

    if (GetParam().nothingStored) {
        EXPECT_FALSE(Await(read).has_value());
    } else {
        EXPECT_THROW(Await(read), Interfaces::NakamaStorageError);
    }
}

// Adjacent string literals are joined at compile time, so each argument must be a literal. The
// value goes in without quotes, which lets a case choose its kind: R"({"coins":500})" gives an
// object, while R"("{\"coins\":1}")" gives the string that a stored value should be.
#define STORED_OBJECT(collection, key, owner, value)                                        \
    R"({"objects":[{"collection":")" collection R"(","key":")" key R"(","user_id":")" owner \
    R"(","version":"v1","value":)" value "}]}"

// Only a missing or an empty list counts as nothing stored; an explicit null does not.
// ValueNotAString names the right collection, key and owner, so nothing but the value's kind can
// make it fail. The last three cases are well-formed objects that differ from the one asked for in
// a single field.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StorageReadReplies,
    ::testing::Values(
        StorageReplyCase{"NoObjects", "{}", true}, StorageReplyCase{"EmptyList", R"({"objects":[]})", true},
        StorageReplyCase{"ObjectsNull", R"({"objects":null})", false},
        StorageReplyCase{"ObjectsNotAList", R"({"objects":{"value":"{}"}})", false},
        StorageReplyCase{"ObjectNotAnObject", R"({"objects":[7]})", false},
        StorageReplyCase{"ValueNotAString",
                         STORED_OBJECT("player_progress", "main_progress", "$UID", R"({"coins":500})"),
                         false},
        StorageReplyCase{"NoValue", R"({"objects":[{"collection":"player_progress","key":"main_progress"}]})",
                         false},
        StorageReplyCase{"AnotherCollection",
                         STORED_OBJECT("matches", "main_progress", "$UID", R"("{\"coins\":1}")"), false},
        StorageReplyCase{"AnotherKey",
                         STORED_OBJECT("player_progress", "slot2", "$UID", R"("{\"coins\":1}")"), false},
        StorageReplyCase{"AnotherOwner",
                         STORED_OBJECT("player_progress", "main_progress",
                                       "00000000-0000-0000-0000-000000000000", R"("{\"coins\":1}")"),
                         false}),
    [](const ::testing::TestParamInfo<StorageReplyCase>& param) { return param.param.name; });

#undef STORED_OBJECT

TEST_F(NakamaServiceTest, CreatedMatchIsStoredUnderItsKey) {
    auto service = SignedInService();

    EXPECT_TRUE(Await(service->CreateMatchAsync("m7", "birch_grove")));

    // The service files the match in the "matches" collection and puts "match_" before the id.
    const auto stored = Await(service->LoadDataAsync("matches", "match_m7"));
    ASSERT_TRUE(stored.has_value());
    const auto json = nlohmann::json::parse(*stored);
    EXPECT_EQ(json["MatchId"], "m7");
    EXPECT_EQ(json["MapName"], "birch_grove");
    // The caller gives no player limit; 4 is filled in by the service.
    EXPECT_EQ(json["MaxPlayers"], 4);
    // Without a session this call answers false, whereas SaveDataAsync throws.
    EXPECT_FALSE(Await(MakeService()->CreateMatchAsync("m8", "x")));
}

// ---- realtime socket

TEST_F(NakamaServiceTest, FirstJoinSignsInCreatesTheSocketOnceAndJoins) {
    // Not signed in on purpose: the join has to do that by itself.
    auto service = MakeService();
    int ready = 0;
    bool socketExistedWhenReady = false;
    // Starts as true, so the check for false can pass only if the callback ran and cleared it.
    bool connectedWhenReady = true;
    service->AddOnSocketReady([&] {
        ++ready;
        socketExistedWhenReady = service->SocketClient() != nullptr;
        // The callback runs when the socket exists but is not yet connected. That gap lets a
        // listener attach its handlers before any message can arrive.
        connectedWhenReady = service->SocketClient() && service->SocketClient()->IsConnected();
    });
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);

    const auto match =
        Await(service->JoinMatchAsync(matchId, std::map<std::string, std::string>{{"k", "v"}}));

    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->matchId, matchId);
    EXPECT_EQ(match->self.userId, service->Session()->UserId());
    EXPECT_TRUE(service->IsAuthenticated());
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(socketExistedWhenReady);
    EXPECT_FALSE(connectedWhenReady);
    EXPECT_TRUE(service->SocketClient()->IsConnected());

    // A second join in the same run: no new socket, no reconnect.
    const auto socket = service->SocketClient();
    // Leaving a match leaves the socket open, so the next join can use it at once.
    ASSERT_TRUE(Await(service->LeaveMatchAsync(matchId)));
    EXPECT_TRUE(socket->IsConnected());
    ASSERT_TRUE(Await(service->JoinMatchAsync(matchId, std::nullopt)).has_value());
    // Same object and no further callback, which together show that no second socket was made.
    EXPECT_EQ(service->SocketClient(), socket);
    EXPECT_EQ(ready, 1);
}

TEST_F(NakamaServiceTest, JoinOfAnUnknownMatchReachesTheCaller) {
    auto service = MakeService();

    // The server has no match with this id. That error is logged and also thrown to the caller,
    // unlike a failed sign-in, which the next test shows as an empty result.
    EXPECT_THROW(Await(service->JoinMatchAsync("00000000-0000-4000-8000-000000000000.nakama", std::nullopt)),
                 std::exception);

    EXPECT_TRUE(logger->Contains("Ошибка присоединения к WebSocket матчу: "));
}

TEST_F(NakamaServiceTest, JoinWithoutSignInGivesNull) {
    server.RefuseAuthentication(true);
    auto service = MakeService();

    const auto match = Await(service->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt));

    EXPECT_FALSE(match.has_value());
    // The join stops at the refused sign-in, before any socket is made.
    EXPECT_EQ(service->SocketClient(), nullptr);
}

TEST_F(NakamaServiceTest, LeaveAndInputWithoutSocketOnlyLog) {
    // Signed in but never joined, which is the state in which a session exists and a socket does
    // not.
    auto service = SignedInService();

    EXPECT_FALSE(Await(service->LeaveMatchAsync("m.nakama")));
    // The task must end without an exception: input that cannot be sent is logged and dropped.
    Await(service->SendClientInputAsync("m.nakama", {}, false));

    EXPECT_TRUE(logger->Contains("SocketClient не инициализирован"));
}

TEST_F(NakamaServiceTest, InputWithEmptyMatchIdIsNotSent) {
    auto service = MakeService();
    Await(service->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt));
    // Counted after the join, so a difference later can come only from the input call.
    const std::size_t sends = CountRequests("WS", "match_data_send");

    Await(service->SendClientInputAsync("", {}, false));

    EXPECT_TRUE(logger->Contains("matchId пустой"));
    EXPECT_EQ(CountRequests("WS", "match_data_send"), sends);
}

TEST_F(NakamaServiceTest, BinaryInputWithoutLayoutIsNotSent) {
    auto service = MakeService();
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);
    Await(service->JoinMatchAsync(matchId, std::nullopt));
    // Initialize is called on no instance, so the empty layout holds for the whole process until
    // the next call. The binary case of ClientInputTest sets its own before it sends.
    Network::Binary::BinaryProtocol::Initialize(Configs::BinaryProtocolSpec{});  // no clientInput section
    const std::size_t sends = CountRequests("WS", "match_data_send");

    const auto send = service->SendClientInputAsync(matchId, {}, true);

    // No Await here: the encoding error has to be handled within the call, which then returns a
    // finished task.
    EXPECT_TRUE(send.IsCompleted());
    EXPECT_TRUE(logger->Contains("Ошибка отправки CLIENT_INPUT: "));
    EXPECT_EQ(CountRequests("WS", "match_data_send"), sends);
}

TEST_F(NakamaServiceTest, BinaryInputWithoutAnEncoderIsNotSent) {
    // Leaves out the encoder that MakeService passes. The join does not need it; only binary input
    // does.
    auto service = std::make_unique<NakamaService>(nullptr, http);
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);
    Await(service->JoinMatchAsync(matchId, std::nullopt));
    const std::size_t sends = CountRequests("WS", "match_data_send");

    Await(service->SendClientInputAsync(matchId, {}, true));

    EXPECT_TRUE(logger->Contains("Ошибка отправки CLIENT_INPUT: "));
    EXPECT_EQ(CountRequests("WS", "match_data_send"), sends);
}

TEST_F(NakamaServiceTest, DisposeTwiceIsHarmlessAndALaterJoinStartsAfresh) {
    auto service = MakeService();
    int ready = 0;
    service->AddOnSocketReady([&] { ++ready; });
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);
    ASSERT_TRUE(Await(service->JoinMatchAsync(matchId, std::nullopt)).has_value());
    const auto oldSocket = service->SocketClient();

    service->Dispose();
    // Called again before a frame has run, while the first Dispose may still be closing things
    // down.
    service->Dispose();
    // The client is let go some time after Dispose returns, so frames are run until it is gone
    // before the state is checked.
    ASSERT_TRUE(PumpUntil([&] { return service->Client() == nullptr; }));

    EXPECT_EQ(service->SocketClient(), nullptr);
    EXPECT_EQ(service->Session(), nullptr);
    EXPECT_FALSE(oldSocket->IsConnected());
    // Signing in does not bring back a disposed client and answers false. Only the join below
    // builds a new one.
    EXPECT_FALSE(Await(service->AuthenticateAsync()));
    EXPECT_TRUE(logger->Contains("Клиент не инициализирован"));

    ASSERT_TRUE(Await(service->JoinMatchAsync(matchId, std::nullopt)).has_value());
    EXPECT_NE(service->Client(), nullptr);
    // The test still holds the old socket, so the new one cannot happen to get the same address.
    EXPECT_NE(service->SocketClient(), oldSocket);
    // One callback for each of the two sockets. The subscription made before Dispose is still in
    // force after it.
    EXPECT_EQ(ready, 2);
}

// Input sent through the service reaches the match, which echoes its sequence number in the delta
// updates it sends back; once in the JSON form, once in the binary layout of the configuration.
class ClientInputTest : public NakamaServiceTest, public ::testing::WithParamInterface<bool> {
protected:
    ClientInputTest() : NakamaServiceTest(Settings(GetParam(), configFolder)) {}

    // The project's configuration documents, with the binary protocol switched as asked.
    static Devserver::GameServerSettings Settings(bool binary, const TempFolder& folder) {
        // The folder is shared by both parameter values, so the second run finds the first run's
        // files in place and must overwrite them.
        std::filesystem::copy(
            Devserver::GameServerSettings::DefaultConfigDirectory(), folder.Path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        const auto file = folder.Path() / "app_config.json";
        std::ifstream in(file);
        nlohmann::ordered_json config = nlohmann::ordered_json::parse(in);
        // The file is closed for reading before it is opened again for writing below.
        in.close();
        config["network"]["useBinaryProtocol"] = binary;
        // The temporary stream is destroyed at the end of this statement, which writes the text
        // out before the server gets the folder.
        std::ofstream(file) << config.dump(2);
        Devserver::GameServerSettings settings;
        settings.configDirectory = folder.Path();
        return settings;
    }

    // Static because the base class constructor needs it, and that runs before any ordinary member
    // of this class exists.
    static inline TempFolder configFolder;
};

TEST_P(ClientInputTest, InputReachesTheMatch) {
    const bool binary = GetParam();
    // Declared before the service: the socket's handler uses them until the service is gone.
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> deltas;
    auto service = MakeService();
    // Attached from the ready callback, when the socket is not yet connected, so no delta sent
    // after the join is missed.
    service->AddOnSocketReady([&] {
        // The socket's own thread raises match state: hand over under the lock only.
        service->SocketClient()->OnMatchState().Add([&](const Engine::Net::NakamaMatchState& state) {
            if (state.opCode == Network::OpCodes::DELTA_UPDATE) {
                std::lock_guard lock(mutex);
                deltas.push_back(state.state);
            }
        });
    });
    const std::string matchId = server.MatchIdFor(RAID_LOCATION);
    ASSERT_TRUE(Await(service->JoinMatchAsync(matchId, std::nullopt)).has_value());
    const auto config = Await(service->GetConfigAsync("app_config"));
    ASSERT_TRUE(config.has_value());
    const auto appConfig = nlohmann::json::parse(*config).get<Configs::AppConfig>();
    // Confirms that the switch written by Settings came back through the server. Otherwise both
    // cases could be testing the same format.
    ASSERT_EQ(appConfig.UseBinaryProtocol(), binary);
    if (binary) {
        ASSERT_NE(appConfig.BinaryProtocol(), nullptr);
        // Encoding the input and parsing the deltas both rely on this layout, so it must be set
        // before the input is sent.
        Network::Binary::BinaryProtocol::Initialize(*appConfig.BinaryProtocol());
    }
    const std::string userId = service->Session()->UserId();

    Network::Data::ClientInputData input;
    // The number to look for in the echo, together with the user id.
    input.sequence_number = 7;
    input.input = {1.0f, 0.0f};
    input.is_running = true;
    Await(service->SendClientInputAsync(matchId, input, binary));

    // The predicate goes through all deltas collected so far each time it is asked, since the echo
    // may come in a later one than the first.
    const bool echoed = PumpUntil([&] {
        std::lock_guard lock(mutex);
        for (const auto& body : deltas) {
            // ParseDeltaUpdate may return nothing, while FromJson returns a plain value. Wrapping
            // the second in an optional gives both branches one type.
            const auto update = binary
                                    ? Network::Binary::BinaryProtocol::ParseDeltaUpdate(body)
                                    : std::optional(Network::Data::DeltaUpdateData::FromJson(std::string_view(
                                          reinterpret_cast<const char*>(body.data()), body.size())));
            // A delta may come without a player list, so its presence is checked before the loop.
            if (update && update->players) {
                for (const auto& player : *update->players) {
                    if (player.user_id == userId && player.sequence_number == 7) {
                        return true;
                    }
                }
            }
        }
        return false;
    });
    EXPECT_TRUE(echoed);
    EXPECT_FALSE(logger->Contains("Ошибка отправки CLIENT_INPUT"));
    // Shut down here, while the mutex and the list used by the handler are still alive, and pumped
    // until the client is gone.
    service->Dispose();
    PumpUntil([&] { return service->Client() == nullptr; });
}

INSTANTIATE_TEST_SUITE_P(Bodies, ClientInputTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Binary" : "Json";
                         });

// ---- expiring sessions

// A game server whose tokens last as long as a real server's (60 seconds, refresh tokens 150 here),
// with a clock shared with the client that the test moves: minutes pass in a few frames.
struct SharedUnixClock {
    // Atomic because the server can read the time from its own threads while the test moves it.
    // Shared ownership keeps it alive for the clock functions that hold a copy.
    std::shared_ptr<std::atomic<std::int64_t>> unixNow =
        std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);
};

// The clock is the first base because bases are built in the order listed, and the constructor of
// NakamaServiceTest is given settings that already hold unixNow.
class NakamaSessionExpiryTest : protected SharedUnixClock, public NakamaServiceTest {
protected:
    NakamaSessionExpiryTest() : NakamaServiceTest(Lifetimes(unixNow)) {}

    static Devserver::GameServerSettings Lifetimes(const std::shared_ptr<std::atomic<std::int64_t>>& clock) {
        Devserver::GameServerSettings settings;
        settings.sessionTokenLifetimeSeconds = 60;
        settings.refreshTokenLifetimeSeconds = 150;
        settings.unixClock = [clock] { return clock->load(); };
        return settings;
    }

    // Hides the base version without overriding it. SignedInService would still build a service
    // without the shared clock, so the tests below call this one and sign in themselves.
    std::unique_ptr<NakamaService> MakeService() {
        Engine::Net::NakamaSessionKeeperDef def;
        def.unixClock = [clock = unixNow] { return clock->load(); };
        return std::make_unique<NakamaService>(nullptr, http, def);
    }

    // Moves the shared clock and the frame clock on by seconds, in one frame.
    void Pass(std::int64_t seconds) {
        *unixNow += seconds;
        // The unix clock has already moved when the frame runs, so whatever the frame checks sees
        // the new time.
        Harness().Step(1, static_cast<double>(seconds));
    }

    std::size_t Requests(const std::string& path) const { return CountRequests("POST", path); }
};

TEST_F(NakamaSessionExpiryTest, ASessionLastsAcrossManyTokenLifetimes) {
    auto service = MakeService();
    ASSERT_TRUE(Await(service->AuthenticateAsync()));
    const auto session = service->Session();
    // Copied now because renewal changes the token inside the same session object.
    const std::string firstToken = session->AuthToken();
    ASSERT_TRUE(Await(service->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt)).has_value());

    // Each step of 45 seconds stays below the token's 60, so a refresh is due before it expires.
    // Five steps make 225 seconds, more than the 150 of the first refresh token, so the refresh
    // token must be renewed as well.
    for (int lifetime = 1; lifetime <= 5; ++lifetime) {
        SCOPED_TRACE("after " + std::to_string(lifetime * 45) + " seconds");
        Pass(45);
        // Compares for equality, so each step has to bring exactly one more refresh.
        ASSERT_TRUE(
            PumpUntil([&] { return Requests("/v2/account/session/refresh") == std::size_t(lifetime); }));
        EXPECT_TRUE(service->IsAuthenticated());
        // The stored number changes on every round, so the read below cannot pass with an object
        // left from the round before.
        Await(service->SaveDataAsync("player_progress", "main_progress",
                                     nlohmann::json{{"coins", lifetime}}.dump()));
        EXPECT_EQ(nlohmann::json::parse(
                      *Await(service->LoadDataAsync("player_progress", "main_progress")))["coins"],
                  lifetime);
        EXPECT_TRUE(Await(service->GetConfigAsync("app_config")).has_value());
    }
    EXPECT_EQ(service->Session(), session);  // renewed in place, never replaced
    EXPECT_NE(session->AuthToken(), firstToken);
    EXPECT_EQ(Requests("/v2/account/authenticate/device"), 1u);

    // A lost socket connects again with the renewed token.
    server.DropSockets();
    // The client learns of the lost connection a little later. Joining before that could go out on
    // the dead socket.
    ASSERT_TRUE(PumpUntil([&] { return !service->SocketClient()->IsConnected(); }));
    EXPECT_TRUE(Await(service->JoinMatchAsync(server.MatchIdFor(RAID_LOCATION), std::nullopt)).has_value());
    EXPECT_EQ(Requests("/v2/account/authenticate/device"), 1u);
}

TEST_F(NakamaSessionExpiryTest, AfterBothTokensExpiredTheDeviceSignsInAgainIntoTheSameSession) {
    auto service = MakeService();
    ASSERT_TRUE(Await(service->AuthenticateAsync()));
    const auto session = service->Session();
    const std::string userId = session->UserId();

    // 400 seconds is beyond both the token's 60 and the refresh token's 150, so nothing is left to
    // renew with.
    Pass(400);  // the machine slept through both lifetimes

    // Nobody calls AuthenticateAsync again here; running frames must be enough to bring the
    // sign-in back.
    ASSERT_TRUE(PumpUntil([&] { return service->IsAuthenticated(); }));
    // The first sign-in and the one after the sleep. No refresh is tried in between, since the
    // refresh token has expired too.
    EXPECT_EQ(Requests("/v2/account/authenticate/device"), 2u);
    EXPECT_EQ(Requests("/v2/account/session/refresh"), 0u);
    // The object is the same one, so code that kept a pointer to the session sees the new tokens.
    EXPECT_EQ(service->Session(), session);
    EXPECT_EQ(session->UserId(), userId);
    EXPECT_NO_THROW(Await(service->SaveDataAsync("player_progress", "main_progress", R"({"coins":1})")));
}

}  // namespace
}  // namespace BackendTests
