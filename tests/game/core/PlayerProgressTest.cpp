/*
 * Tests the saved player document: its starting values, its item and shelter edits, and its JSON
 * form. Edits are checked through return values, list contents and the modification time, which
 * changes only when something really changed. The storage tests write a document and read it back,
 * then feed in older, partial and broken text. Absent keys keep the values of a new document,
 * while wrong types and out-of-range floats throw. Time checks compare against a clock reading
 * taken just before the action.
 */
#include "game/core/Data/PlayerProgress.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Data::PlayerProgress;
using Data::ShelterObjectData;

// Builds a shared record for the tests. An empty id is stored as given and replaces the generated
// one, which is how a record without an id is made.
std::shared_ptr<ShelterObjectData> Object(std::string id, std::string type = "decoration") {
    auto object = std::make_shared<ShelterObjectData>();
    object->SetObjectId(std::move(id));
    object->SetObjectType(std::move(type));
    return object;
}

TEST(PlayerProgress, NewDocumentHasTheInitialValues) {
    // Read before construction, so the stamps set by the constructor cannot be earlier.
    const auto before = std::chrono::system_clock::now();
    const PlayerProgress progress;
    EXPECT_EQ(progress.Level(), 1);
    EXPECT_EQ(progress.Experience(), 0);
    EXPECT_EQ(progress.Coins(), 0);
    EXPECT_EQ(progress.PlayerPosition(), Engine::Vector2());
    EXPECT_TRUE(progress.UnlockedItems().empty());
    EXPECT_TRUE(progress.Inventory().empty());
    EXPECT_EQ(progress.PlayTime(), 0.0f);
    EXPECT_TRUE(progress.ShelterObjects().empty());
    EXPECT_EQ(progress.ShelterLevel(), 1);
    EXPECT_GE(progress.LastSaveTime(), before);
    EXPECT_GE(progress.ShelterLastModified(), before);
}

TEST(PlayerProgress, ItemCountsAddAndRemove) {
    PlayerProgress progress;
    progress.AddItem("a", 2);
    progress.AddItem("a", 2);
    EXPECT_EQ(progress.GetItemCount("a"), 4);
    EXPECT_EQ(progress.GetItemCount("b"), 0);

    // Removal is all or nothing: asking for 5 out of 4 fails and leaves 4.
    EXPECT_FALSE(progress.RemoveItem("a", 5));
    EXPECT_EQ(progress.GetItemCount("a"), 4);
    EXPECT_TRUE(progress.RemoveItem("a", 1));
    EXPECT_EQ(progress.GetItemCount("a"), 3);
    EXPECT_TRUE(progress.RemoveItem("a", 3));
    // Taking the last 3 erases the entry itself, so the inventory holds no zero counts from
    // removal.
    EXPECT_FALSE(progress.Inventory().contains("a"));
    EXPECT_FALSE(progress.RemoveItem("missing", 1));
}

TEST(PlayerProgress, UnlockingTwiceKeepsOneEntryAndComparesOrdinally) {
    PlayerProgress progress;
    progress.UnlockItem("Sword");
    progress.UnlockItem("Sword");
    EXPECT_EQ(progress.UnlockedItems().size(), 1u);
    EXPECT_TRUE(progress.IsItemUnlocked("Sword"));
    EXPECT_FALSE(progress.IsItemUnlocked("sword"));
}

TEST(PlayerProgress, AddedShelterObjectIsTheSameRecordAndGetsAGuidWhenItHasNoId) {
    PlayerProgress progress;
    auto unnamed = Object("");
    progress.AddShelterObject(unnamed);
    progress.AddShelterObject(nullptr);
    ASSERT_EQ(progress.ShelterObjects().size(), 1u);
    // Shared pointers compare by address: the list holds the caller's record, not a copy, which is
    // why the id assigned on adding is visible through the caller's pointer below.
    EXPECT_EQ(progress.ShelterObjects()[0], unnamed);
    // Checks only the shape, lowercase hex in groups of 8-4-4-4-12, since the value differs on
    // each run.
    EXPECT_TRUE(std::regex_match(unnamed->ObjectId(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // A default-constructed record already has an id of its own, and two of them differ.
    EXPECT_NE(ShelterObjectData().ObjectId(), ShelterObjectData().ObjectId());
}

TEST(PlayerProgress, DuplicateIdsAreKeptAndRemovalTakesTheFirst) {
    PlayerProgress progress;
    auto first = Object("x", "crop");
    auto second = Object("x", "building");
    progress.AddShelterObject(first);
    progress.AddShelterObject(second);
    // With two records under one id, both lookup and removal act on the earlier one; the second
    // moves up only after that.
    EXPECT_EQ(progress.GetShelterObject("x"), first);
    EXPECT_TRUE(progress.RemoveShelterObject("x"));
    ASSERT_EQ(progress.ShelterObjects().size(), 1u);
    EXPECT_EQ(progress.ShelterObjects()[0], second);
    EXPECT_FALSE(progress.RemoveShelterObject("nope"));
    EXPECT_EQ(progress.GetShelterObject("nope"), nullptr);
}

TEST(PlayerProgress, UpdateReplacesInPlaceAndRefusesAnEmptyReplacement) {
    PlayerProgress progress;
    progress.AddShelterObject(Object("a"));
    progress.AddShelterObject(Object("b"));
    auto replacement = Object("c");
    // The slot is found by the id passed in, while the replacement carries a different one. Its
    // place in the list stays the same.
    EXPECT_TRUE(progress.UpdateShelterObject("a", replacement));
    EXPECT_EQ(progress.ShelterObjects()[0], replacement);
    // A null replacement is refused even though the id exists, so the list never gains an empty
    // slot this way.
    EXPECT_FALSE(progress.UpdateShelterObject("b", nullptr));
    EXPECT_FALSE(progress.UpdateShelterObject("zzz", Object("d")));
    EXPECT_EQ(progress.ShelterObjects().size(), 2u);
}

TEST(PlayerProgress, ObjectsByTypeInListOrder) {
    PlayerProgress progress;
    auto a = Object("1", "crop");
    auto b = Object("2", "decoration");
    auto c = Object("3", "crop");
    progress.AddShelterObject(a);
    progress.AddShelterObject(b);
    progress.AddShelterObject(c);
    EXPECT_EQ(progress.GetShelterObjectsByType("crop"),
              (std::vector<std::shared_ptr<ShelterObjectData>>{a, c}));
    // The type is compared with case, and no match gives an empty list.
    EXPECT_TRUE(progress.GetShelterObjectsByType("Crop").empty());
}

TEST(PlayerProgress, ClearShelterKeepsTheLevelAndResetsThePosition) {
    PlayerProgress progress;
    progress.SetShelterLevel(4);
    progress.SetLastShelterPosition({3, 4});
    progress.AddShelterObject(Object("a"));
    progress.ClearShelter();
    EXPECT_TRUE(progress.ShelterObjects().empty());
    // Clearing drops the objects and returns the position from (3, 4) to the origin, but the level
    // that was earned stays.
    EXPECT_EQ(progress.ShelterLevel(), 4);
    EXPECT_EQ(progress.LastShelterPosition(), Engine::Vector2());
}

TEST(PlayerProgress, UpgradeShelterStopsAtTenWithoutTouchingTheModificationTime) {
    PlayerProgress progress;
    progress.SetShelterLevel(9);
    // One hour after the clock's epoch lies far in the past, so any renewal shows up as a later
    // time.
    const Data::DateTime old = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
    progress.SetShelterLastModified(old);
    EXPECT_TRUE(progress.UpgradeShelter());
    EXPECT_EQ(progress.ShelterLevel(), 10);
    EXPECT_GT(progress.ShelterLastModified(), old);
    // The successful upgrade has just renewed the time, so it is put back; otherwise the refused
    // call below could not be shown to leave it alone.
    progress.SetShelterLastModified(old);
    EXPECT_FALSE(progress.UpgradeShelter());
    EXPECT_EQ(progress.ShelterLevel(), 10);
    EXPECT_EQ(progress.ShelterLastModified(), old);
}

// Each edit of the shelter, and whether it renews the shelter's modification time; an added object is
// stamped with the moment it was placed.
TEST(PlayerProgress, ShelterEditsRenewTheModificationTimeAndPlacingStampsTheObject) {
    using std::chrono::system_clock;
    const Data::DateTime old = system_clock::time_point{} + std::chrono::hours(1);
    // One row of the table: the edit, a label for failure messages, and whether the shelter time
    // must move. The edits run on a document holding a single object with id a, so zzz is an
    // unknown id.
    struct Edit {
        const char* name;
        std::function<void(PlayerProgress&)> apply;
        bool renews;
    };
    const std::vector<Edit> edits = {
        {"add", [](PlayerProgress& p) { p.AddShelterObject(Object("new")); }, true},
        {"add nothing", [](PlayerProgress& p) { p.AddShelterObject(nullptr); }, false},
        {"remove", [](PlayerProgress& p) { p.RemoveShelterObject("a"); }, true},
        {"remove unknown", [](PlayerProgress& p) { p.RemoveShelterObject("zzz"); }, false},
        {"update", [](PlayerProgress& p) { p.UpdateShelterObject("a", Object("b")); }, true},
        {"update unknown", [](PlayerProgress& p) { p.UpdateShelterObject("zzz", Object("b")); }, false},
        {"clear", [](PlayerProgress& p) { p.ClearShelter(); }, true},
        {"mark modified", [](PlayerProgress& p) { p.UpdateShelterModifiedTime(); }, true},
        {"save time", [](PlayerProgress& p) { p.UpdateSaveTime(); }, false},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        PlayerProgress progress;
        progress.AddShelterObject(Object("a"));
        // This must follow the add above, since adding renews the time and would hide what the
        // edit does.
        progress.SetShelterLastModified(old);
        progress.SetLastSaveTime(old);
        // Taken after the setup and before the edit, so a renewed time is at or after it and an
        // untouched one is far earlier.
        const Data::DateTime before = system_clock::now();
        edit.apply(progress);
        if (edit.renews) {
            EXPECT_GE(progress.ShelterLastModified(), before);
        } else {
            EXPECT_EQ(progress.ShelterLastModified(), old);
        }
        // Both sides are booleans: the save time must move for the save row and stay old in every
        // other row. Shelter edits therefore never count as saving.
        EXPECT_EQ(progress.LastSaveTime() >= before, std::string(edit.name) == "save time");
    }

    PlayerProgress progress;
    auto placed = Object("p");
    placed->SetPlacedAt(old);
    const Data::DateTime before = system_clock::now();
    progress.AddShelterObject(placed);
    // The time set beforehand is overwritten on adding, and the two clock readings bracket the new
    // value.
    EXPECT_GE(placed->PlacedAt(), before);
    EXPECT_LE(placed->PlacedAt(), system_clock::now());
}

TEST(PlayerProgress, StoredFormKeepsTheKeyOrderInOneLine) {
    PlayerProgress progress;
    auto object = Object("id-1", "crop");
    object->SetCatalogId("wheat");
    object->SetPosition({1.5f, 2, 0});
    object->SetRotation(90);
    // The state is kept as text, not as nested JSON, so its quotes appear escaped in the stored
    // form expected below.
    object->UpdateState(R"({"stage":2})");
    progress.AddShelterObject(object);
    progress.SetPlayTime(0.1f);
    const std::string text = progress.ToJson();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const std::vector<std::string> keys = {
        "\"level\"",          "\"experience\"",          "\"coins\"",
        "\"playerPosition\"", "\"unlockedItems\"",       "\"inventory\"",
        "\"playTime\"",       "\"lastSaveTime\"",        "\"shelterObjects\"",
        "\"shelterLevel\"",   "\"lastShelterPosition\"", "\"shelterLastModified\""};
    std::size_t previous = 0;
    for (const std::string& key : keys) {
        // The search includes the opening quote, so the key for the player level does not match
        // inside the shelter level key. It finds the first occurrence, which works because these
        // names do not occur earlier inside nested records.
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, previous) << key;
        previous = at;
    }
    // The float must be written in its shortest form; widening it to double first would give
    // 0.10000000149011612.
    EXPECT_NE(text.find(R"("playTime":0.1,)"), std::string::npos) << text;
    // Whole floats keep a decimal part, 2 as 2.0 and 90 as 90.0, and the record's keys have a
    // fixed order too.
    EXPECT_NE(
        text.find(
            R"("objectId":"id-1","objectType":"crop","catalogId":"wheat","position":{"x":1.5,"y":2.0,"z":0.0},"rotation":90.0,"state":"{\"stage\":2}")"),
        std::string::npos)
        << text;
}

TEST(PlayerProgress, RoundTripKeepsEveryFieldIncludingInventoryAndTimes) {
    PlayerProgress progress;
    progress.SetLevel(3);
    progress.SetExperience(250);
    progress.SetCoins(-5);
    progress.SetPlayerPosition({1.25f, -2});
    progress.UnlockItem("axe");
    progress.AddItem("wood", 12);
    progress.AddItem("stone", 1);
    progress.SetPlayTime(3600.5f);
    progress.SetShelterLevel(7);
    progress.SetLastShelterPosition({-3, 4.5f});
    auto object = Object("o1", "building");
    // The embedded quote has to survive being escaped on writing and unescaped on reading.
    object->SetState("x\"y");
    progress.AddShelterObject(object);
    // A whole number of milliseconds, so the time can be compared exactly after the round trip.
    const Data::DateTime saved =
        std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1714566896123);
    progress.SetLastSaveTime(saved);
    // Set after the object was added, because adding stamps the placing time; the document shares
    // the record, so the change reaches it.
    object->SetPlacedAt(saved);

    const PlayerProgress read = PlayerProgress::FromJson(progress.ToJson());
    EXPECT_EQ(read.Level(), 3);
    EXPECT_EQ(read.Experience(), 250);
    EXPECT_EQ(read.Coins(), -5);
    EXPECT_EQ(read.PlayerPosition(), Engine::Vector2(1.25f, -2));
    EXPECT_EQ(read.UnlockedItems(), std::vector<std::string>{"axe"});
    EXPECT_EQ(read.GetItemCount("wood"), 12);
    EXPECT_EQ(read.GetItemCount("stone"), 1);
    EXPECT_FLOAT_EQ(read.PlayTime(), 3600.5f);
    EXPECT_EQ(read.LastSaveTime(), saved);
    EXPECT_EQ(read.ShelterLevel(), 7);
    EXPECT_EQ(read.LastShelterPosition(), Engine::Vector2(-3, 4.5f));
    // This time came from the clock and may be finer than a millisecond. The stored form keeps
    // milliseconds, so the expected value is cut to the same precision.
    EXPECT_EQ(read.ShelterLastModified(),
              std::chrono::time_point_cast<std::chrono::milliseconds>(progress.ShelterLastModified()));
    ASSERT_EQ(read.ShelterObjects().size(), 1u);
    EXPECT_EQ(read.ShelterObjects()[0]->ObjectId(), "o1");
    EXPECT_EQ(read.ShelterObjects()[0]->State(), "x\"y");
    EXPECT_EQ(read.ShelterObjects()[0]->PlacedAt(), saved);
}

TEST(PlayerProgress, OlderTextWithoutInventoryOrTimesReadsOverANewDocument) {
    const auto before = std::chrono::system_clock::now();
    const PlayerProgress read = PlayerProgress::FromJson(
        R"({"level":2,"experience":0,"coins":9,"playerPosition":{"x":1,"y":2},"unlockedItems":["a"],"playTime":5,)"
        R"("shelterObjects":[{"objectId":"k","objectType":"crop","catalogId":"c","position":{"x":1,"y":2,"z":3},"rotation":0,"state":""}],)"
        R"("shelterLevel":3,"lastShelterPosition":{"x":0,"y":1}})");
    EXPECT_EQ(read.Coins(), 9);
    EXPECT_TRUE(read.Inventory().empty());
    // With no time in the text, the value made by the constructor during reading stays in place;
    // the same holds for the placing time below.
    EXPECT_GE(read.LastSaveTime(), before);
    ASSERT_EQ(read.ShelterObjects().size(), 1u);
    EXPECT_EQ(read.ShelterObjects()[0]->Position(), Engine::Vector3(1, 2, 3));
    EXPECT_GE(read.ShelterObjects()[0]->PlacedAt(), before);
    EXPECT_EQ(read.ShelterLevel(), 3);
}

TEST(PlayerProgress, FormerShelterKeysAreReadWhenTheCurrentOnesAreAbsent) {
    // Documents with the former farm keys still load: level, position and object list each fall
    // back to the older name.
    const PlayerProgress farm = PlayerProgress::FromJson(
        R"({"farmLevel":4,"lastFarmPosition":{"x":5,"y":6},"farmObjects":[{"objectId":"f"}]})");
    EXPECT_EQ(farm.ShelterLevel(), 4);
    EXPECT_EQ(farm.LastShelterPosition(), Engine::Vector2(5, 6));
    ASSERT_EQ(farm.ShelterObjects().size(), 1u);
    EXPECT_EQ(farm.ShelterObjects()[0]->ObjectId(), "f");
    // The record gives only an id, so the type stays at its default.
    EXPECT_EQ(farm.ShelterObjects()[0]->ObjectType(), "decoration");

    // When both names are present the current one wins, 6 over 4, even though the former one comes
    // first in the text.
    EXPECT_EQ(PlayerProgress::FromJson(R"({"farmLevel":4,"shelterLevel":6})").ShelterLevel(), 6);
    // The player's own level must not be taken for the shelter's, which stays at 1.
    EXPECT_EQ(PlayerProgress::FromJson(R"({"level":5})").ShelterLevel(), 1);
}

TEST(PlayerProgress, EmptyObjectReadsAsANewDocument) {
    const PlayerProgress read = PlayerProgress::FromJson("{}");
    EXPECT_EQ(read.Level(), 1);
    EXPECT_EQ(read.ShelterLevel(), 1);
    EXPECT_TRUE(read.ShelterObjects().empty());
}

TEST(PlayerProgress, UnreadableTextThrows) {
    // These inputs fail for different reasons: cut-off text, a wrong type at the top level, a
    // wrong type inside the inventory, an unparsable time, and valid JSON whose root is not an
    // object.
    EXPECT_ANY_THROW(PlayerProgress::FromJson("{"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"level":"high"})"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"inventory":{"a":"many"}})"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"lastSaveTime":"yesterday"})"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson("[]"));
}

TEST(PlayerProgress, FloatsBeyondFloatRangeAreRefusedNotTurnedIntoInfinity) {
    // The float maximum is about 3.4e38, so 1e39 is a valid JSON number that does not fit. The
    // refusal also covers negative values and fields inside nested records.
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"playTime":1e39})"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"playerPosition":{"x":-1e39,"y":0}})"));
    EXPECT_ANY_THROW(PlayerProgress::FromJson(R"({"shelterObjects":[{"rotation":1e300}]})"));
    // The largest float, written as its shortest text, still reads back as itself.
    PlayerProgress largest;
    largest.SetPlayTime(std::numeric_limits<float>::max());
    EXPECT_EQ(PlayerProgress::FromJson(largest.ToJson()).PlayTime(), std::numeric_limits<float>::max());

    PlayerProgress infinite;
    infinite.SetPlayTime(std::numeric_limits<float>::infinity());
    // JSON has no number for infinity, so the failure comes on writing, before a document that
    // cannot be read back is produced.
    EXPECT_THROW(infinite.ToJson(), std::invalid_argument);
}

// Sample state type for the typed accessors; the JSON library finds the two conversion functions
// below by their names and argument types.
struct Crop {
    int stage = 0;
};
void from_json(const nlohmann::json& json, Crop& crop) {
    // Using at makes a missing key throw instead of leaving the old stage in place.
    crop.stage = json.at("stage").get<int>();
}
void to_json(nlohmann::json& json, const Crop& crop) {
    json = nlohmann::json{{"stage", crop.stage}};
}

TEST(ShelterObjectData, StateReadsBackAndUnreadableStateYieldsNothing) {
    ShelterObjectData object;
    // A new record has no state to convert, which gives an empty result and not a default Crop.
    EXPECT_FALSE(object.GetState<Crop>().has_value());
    const auto before = object.LastModified();
    // Lets the clock move on, so the strict comparison below cannot fail on two equal readings.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A typed value passes through to_json and is stored as compact text; the raw text and the
    // typed value are both checked below.
    object.SetState(Crop{3});
    EXPECT_EQ(object.State(), R"({"stage":3})");
    EXPECT_GT(object.LastModified(), before);
    EXPECT_EQ(object.GetState<Crop>()->stage, 3);
    // Text that is not JSON is accepted here without an error; the problem appears only on a typed
    // read, as an empty result instead of an exception.
    object.UpdateState("not json");
    EXPECT_FALSE(object.GetState<Crop>().has_value());
}

}  // namespace
