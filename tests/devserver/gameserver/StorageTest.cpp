/*
 * Exercises the game server's storage over HTTP: batched writes and reads on /v2/storage and the
 * paged listing of one collection. Before each test two users sign in, and their tokens go through
 * shared helpers that wrap objects or ids in the request envelope and hand back the unparsed
 * reply, so a test can check the status as well as the body. An object is addressed by collection,
 * key and owner, so the first user's id is taken out of the session token during setup. A
 * parameterized suite sends batches with one bad object and checks that the good one is not stored
 * either.
 */
#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"
#include "tests/devserver/gameserver/GameServerFixture.h"

#include <gtest/gtest.h>

namespace DevserverTests {
namespace {

class Storage : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        const auto login = AuthenticateDevice("device-storage-alice", "?username=alice").Json();
        alice = login["token"];
        aliceId = UserIdOf(alice);
        bob = SignIn("device-storage-bob", "bob");
    }

    // Takes the middle of the three dot-separated token parts, decodes it and reads its uid field.
    // For "h.p.s" the dots are at 1 and 3, so substr(2, 1) yields "p". The token must be well
    // formed, and its signature is not looked at.
    static std::string UserIdOf(const std::string& token) {
        const auto first = token.find('.');
        const auto second = token.find('.', first + 1);
        const auto text = Engine::Base64::DecodeToString(token.substr(first + 1, second - first - 1));
        return nlohmann::json::parse(*text)["uid"];
    }

    HttpResult Write(const std::string& token, nlohmann::json objects) {
        return Request(port, "PUT", "/v2/storage", nlohmann::json{{"objects", objects}}.dump(),
                       Bearer(token));
    }
    HttpResult Read(const std::string& token, nlohmann::json objectIds) {
        return Request(port, "POST", "/v2/storage", nlohmann::json{{"object_ids", objectIds}}.dump(),
                       Bearer(token));
    }
    // Every call addresses the same collection and key, so two calls by one user hit the same
    // object. The value is JSON text inside a string, not a nested object. The version field is
    // added only when given, because its presence is what makes a write conditional.
    static nlohmann::json Progress(const std::string& value, const std::string& version = "") {
        nlohmann::json object{{"collection", "player_progress"}, {"key", "main_progress"}, {"value", value}};
        if (!version.empty()) {
            object["version"] = version;
        }
        return object;
    }

    std::string alice;
    std::string aliceId;
    std::string bob;
};

TEST_F(Storage, OwnObjectIsReadByUserIdAndAReadWithoutOneAsksTheSystemUser) {
    const auto written = Write(alice, {Progress(R"({"coins":120,"level":3})")});
    ASSERT_EQ(written.status, 200) << written.body;
    const auto ack = written.Json()["acks"][0];
    EXPECT_EQ(ack["user_id"], aliceId);
    EXPECT_EQ(ack["collection"], "player_progress");
    // The default turns a missing version into an empty one, so both cases fail here.
    EXPECT_FALSE(ack.value("version", "").empty());
    EXPECT_TRUE(ack.contains("create_time"));

    // The outer braces build an array and the inner ones its single object. nlohmann::json makes
    // an object only when each element is a pair starting with a string.
    const auto own =
        Read(alice, {{{"collection", "player_progress"}, {"key", "main_progress"}, {"user_id", aliceId}}})
            .Json();
    ASSERT_EQ(own["objects"].size(), 1u);
    // Both sides are compared as parsed JSON, so key order and spacing in the returned text do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(own["objects"][0]["value"].get<std::string>()),
              (nlohmann::json{{"coins", 120}, {"level", 3}}));
    // The write named no permission, so this is the server's default: readable by the owner alone.
    EXPECT_EQ(own["objects"][0]["permission_read"], 1);
    EXPECT_EQ(own["objects"][0]["version"], ack["version"]);

    // Without a user id the owner is the system: the caller's own object is not found...
    const auto withoutOwner = Read(alice, {{{"collection", "player_progress"}, {"key", "main_progress"}}});
    // An object that is not found is no error: the reply is 200, and the empty list is left out of
    // the body altogether.
    EXPECT_EQ(withoutOwner.status, 200);
    EXPECT_EQ(withoutOwner.Json(), nlohmann::json::object());
    // ...and a system object of that address is.
    server->WriteSystemObject("player_progress", "main_progress", R"({"owner":"system"})");
    const auto system = Read(alice, {{{"collection", "player_progress"}, {"key", "main_progress"}}}).Json();
    ASSERT_EQ(system["objects"].size(), 1u);
    EXPECT_EQ(system["objects"][0]["user_id"], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(nlohmann::json::parse(system["objects"][0]["value"].get<std::string>())["owner"], "system");
    EXPECT_FALSE(system["objects"][0].contains("permission_write")) << "a zero permission is left out";
}

TEST_F(Storage, ReadPermissionDecidesWhatOthersSee) {
    // One object for each read permission: 1 is for the owner, 2 for everybody, and 0 hides it
    // even from the owner.
    ASSERT_EQ(
        Write(alice, {{{"collection", "c"}, {"key", "private"}, {"value", "{}"}, {"permission_read", 1}},
                      {{"collection", "c"}, {"key", "public"}, {"value", "{}"}, {"permission_read", 2}},
                      {{"collection", "c"}, {"key", "hidden"}, {"value", "{}"}, {"permission_read", 0}}})
            .status,
        200);
    // Asks for the same three objects whoever the caller is and returns the keys that came back.
    // Unreadable objects are simply absent, and the comparisons below also depend on the order of
    // the reply.
    auto idsOf = [this](const std::string& token) {
        std::vector<std::string> keys;
        const auto reply = Read(token, {{{"collection", "c"}, {"key", "private"}, {"user_id", aliceId}},
                                        {{"collection", "c"}, {"key", "public"}, {"user_id", aliceId}},
                                        {{"collection", "c"}, {"key", "hidden"}, {"user_id", aliceId}}})
                               .Json();
        for (const auto& object : reply.value("objects", nlohmann::json::array())) {
            keys.push_back(object["key"]);
        }
        return keys;
    };
    EXPECT_EQ(idsOf(alice), (std::vector<std::string>{"private", "public"}));
    EXPECT_EQ(idsOf(bob), (std::vector<std::string>{"public"}));
}

TEST_F(Storage, VersionsMakeWritesConditional) {
    // The version "*" means "only if the object does not exist yet", so the first write passes and
    // the identical condition fails the second time.
    ASSERT_EQ(Write(alice, {Progress(R"({"a":1})", "*")}).status, 200);
    const auto again = Write(alice, {Progress(R"({"a":2})", "*")});
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.Json(),
              (nlohmann::json{{"code", 3}, {"message", "Storage write rejected - version check failed."}}));

    const auto current =
        Read(alice, {{{"collection", "player_progress"}, {"key", "main_progress"}, {"user_id", aliceId}}})
            .Json();
    const std::string version = current["objects"][0]["version"];
    // A rejected write must leave the stored version alone, otherwise the matching write that
    // follows would fail too.
    EXPECT_EQ(Write(alice, {Progress(R"({"a":3})", "not-the-version")}).status, 400);
    const auto matching = Write(alice, {Progress(R"({"a":3})", version)});
    ASSERT_EQ(matching.status, 200);
    EXPECT_NE(matching.Json()["acks"][0]["version"], version);
    EXPECT_EQ(Write(alice, {Progress(R"({"a":4})")}).status, 200) << "no version writes unconditionally";
}

TEST_F(Storage, EachUserWritesOnlyTheirOwnObjectAndNeverOneWithoutWritePermission) {
    // A write names no owner; the token decides it. Alice writes last, so if both shared one
    // object Bob would read back "alice".
    ASSERT_EQ(Write(bob, {Progress(R"({"who":"bob"})")}).status, 200);
    ASSERT_EQ(Write(alice, {Progress(R"({"who":"alice"})")}).status, 200);
    const auto bobs =
        Read(bob, {{{"collection", "player_progress"}, {"key", "main_progress"}, {"user_id", UserIdOf(bob)}}})
            .Json();
    EXPECT_EQ(nlohmann::json::parse(bobs["objects"][0]["value"].get<std::string>())["who"], "bob");

    ASSERT_EQ(
        Write(alice, {{{"collection", "c"}, {"key", "locked"}, {"value", "{}"}, {"permission_write", 0}}})
            .status,
        200);
    // This request leaves permission_write out, yet it is refused: the permission stored with the
    // existing object counts, even against its owner.
    const auto overwrite = Write(alice, {{{"collection", "c"}, {"key", "locked"}, {"value", R"({"x":1})"}}});
    EXPECT_EQ(overwrite.status, 400);
}

struct BadWriteCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    nlohmann::json object;
    std::string message;  // empty: any 400
};

class StorageBadWrite : public Storage, public ::testing::WithParamInterface<BadWriteCase> {};

TEST_P(StorageBadWrite, IsRejectedAndWritesNothingOfTheRequest) {
    // The good object comes first, so a server that stored objects while still checking the batch
    // would leave it behind.
    const auto reply = Write(alice, {Progress(R"({"kept":false})"), GetParam().object});
    EXPECT_EQ(reply.status, 400) << reply.body;
    if (!GetParam().message.empty()) {
        EXPECT_EQ(reply.Json()["message"], GetParam().message);
    }
    const auto stored =
        Read(alice, {{{"collection", "player_progress"}, {"key", "main_progress"}, {"user_id", aliceId}}})
            .Json();
    EXPECT_FALSE(stored.contains("objects")) << "the good object of a rejected request is not written";
}

// ArrayValue is valid JSON text of the wrong kind, while RawObjectValue sends an object where a
// string is due. ReadPermissionThree lies just above the highest allowed value, 2. The cases with
// an empty message check the status alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageBadWrite,
    ::testing::Values(
        BadWriteCase{"ArrayValue",
                     {{"collection", "c"}, {"key", "k"}, {"value", "[1,2]"}},
                     "Value must be a JSON object."},
        BadWriteCase{"RawObjectValue", {{"collection", "c"}, {"key", "k"}, {"value", {{"a", 1}}}}, ""},
        BadWriteCase{"NoKey",
                     {{"collection", "c"}, {"value", "{}"}},
                     "Invalid collection or key value supplied. They must be set."},
        BadWriteCase{"ReadPermissionThree",
                     {{"collection", "c"}, {"key", "k"}, {"value", "{}"}, {"permission_read", 3}},
                     "Invalid Read permission supplied. It must be either 0, 1 or 2."},
        BadWriteCase{
            "WritePermissionAsWrapperObject",
            {{"collection", "c"}, {"key", "k"}, {"value", "{}"}, {"permission_write", {{"value", 1}}}},
            ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Storage, NeedsAValidBearerTokenAndAValidOwnerId) {
    const auto noToken = Request(port, "POST", "/v2/storage", R"({"object_ids":[]})");
    EXPECT_EQ(noToken.status, 401);
    EXPECT_EQ(noToken.Json(), (nlohmann::json{{"code", 16}, {"message", "Auth token required"}}));
    // Three dotted parts give this the outline of a real token, so the refusal comes from its
    // content and not from a missing header.
    EXPECT_EQ(Request(port, "PUT", "/v2/storage", "{}", Bearer("a.b.c")).status, 401);

    // A malformed owner id fails the request with 400, unlike a well-formed address with no
    // object, which gives 200 and an empty reply.
    const auto badOwner = Read(alice, {{{"collection", "c"}, {"key", "k"}, {"user_id", "not-a-uuid"}}});
    EXPECT_EQ(badOwner.status, 400);
    EXPECT_EQ(badOwner.Json()["message"], "Invalid user ID - make sure user ID is a valid UUID.");
    // An empty batch is accepted and yields no acks, so the body is an empty object.
    EXPECT_EQ(Write(alice, nlohmann::json::array()).Json(), nlohmann::json::object());
}

TEST_F(Storage, ListShowsTheOwnersReadableObjectsPageByPage) {
    // Three objects with a limit of 2 give one full page and one page with the single object left
    // over.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Write(alice, {{{"collection", "notes"}, {"key", "n" + std::to_string(i)}, {"value", "{}"}}})
                      .status,
                  200);
    }
    const auto first =
        Request(port, "GET", "/v2/storage/notes?user_id=" + aliceId + "&limit=2", "", Bearer(alice));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.Json()["objects"].size(), 2u);
    // The cursor is put into the next URL as received, so it must consist of characters that need
    // no escaping there.
    const std::string cursor = first.Json()["cursor"];
    const auto second = Request(
        port, "GET", "/v2/storage/notes?user_id=" + aliceId + "&limit=2&cursor=" + cursor, "", Bearer(alice));
    EXPECT_EQ(second.Json()["objects"].size(), 1u);
    // The missing cursor is how a client learns that this was the last page.
    EXPECT_FALSE(second.Json().contains("cursor"));
    EXPECT_EQ(Request(port, "GET", "/v2/storage/notes?user_id=" + aliceId, "", Bearer(bob)).Json(),
              nlohmann::json::object())
        << "owner-only objects stay hidden from others";
}

}  // namespace
}  // namespace DevserverTests
