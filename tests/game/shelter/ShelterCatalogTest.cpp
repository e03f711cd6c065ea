/*
 * Exercises the shelter catalog and the objects placed from it, driving both through real game
 * objects and checking results through return values, an event and captured console text. Catalog
 * tests fill three item lists on an inactive object and then activate it, after which the merged
 * lookup, type filter and placement rules can be queried. Object tests pass a saved record into a
 * component, read a fresh record back out, and probe rotation and interaction range. The fixture
 * gives each test its own frame harness and console capture, so message counts start afresh.
 */
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObject.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Shelter::ShelterCatalog;
using Shelter::ShelterCatalogItem;
using Shelter::ShelterObject;

// Builds a catalog entry with only the fields these tests look at. With the defaults, level 0 and
// no unlock list, an entry carries no placement condition.
ShelterCatalogItem Item(std::string id, std::string type, int level = 0,
                        std::optional<std::vector<std::string>> unlocks = std::nullopt) {
    ShelterCatalogItem item;
    item.catalogId = std::move(id);
    // Reads item.catalogId rather than id, because id has already been moved from. "carrot" gives
    // "carrot name".
    item.name = item.catalogId + " name";
    item.objectType = std::move(type);
    item.requiredShelterLevel = level;
    item.requiredUnlocks = std::move(unlocks);
    return item;
}

// Keeps the order of the input, so comparing against the result checks sequence as well as
// membership.
std::vector<std::string> Ids(const std::vector<ShelterCatalogItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item.catalogId);
    }
    return ids;
}

class ShelterCatalogTest : public ::testing::Test {
protected:
    // The object stays inactive until the three lists are in place, because activation is what
    // makes the catalog load them. Activating it first would load empty lists.
    ShelterCatalog& MakeCatalog(std::vector<ShelterCatalogItem> buildings,
                                std::vector<ShelterCatalogItem> crops,
                                std::vector<ShelterCatalogItem> decorations) {
        auto& object = Engine::Scene::GameObject::Create("ShelterCatalog");
        object.SetActive(false);
        auto& catalog = object.AddComponent<ShelterCatalog>();
        catalog.buildings = std::move(buildings);
        catalog.crops = std::move(crops);
        catalog.decorations = std::move(decorations);
        object.SetActive(true);
        return catalog;
    }

    // Declared before the console capture, so it is constructed first and destroyed last.
    TestSupport::FrameHarness harness;
    Engine::ConsoleCapture console;
};

TEST_F(ShelterCatalogTest, LookupMergesTheListsAndALaterIdReplacesTheEarlierInPlace) {
    // Set up by hand instead of through MakeCatalog, since the handler has to be subscribed before
    // activation raises the event.
    int loaded = 0;
    auto& object = Engine::Scene::GameObject::Create("ShelterCatalog");
    object.SetActive(false);
    auto& catalog = object.AddComponent<ShelterCatalog>();
    catalog.buildings = {Item("well", "building"), Item("shed", "building")};
    catalog.crops = {Item("carrot", "crop")};
    catalog.decorations = {Item("fence", "decoration"), Item("well", "decoration")};
    catalog.OnCatalogLoaded += [&loaded] { ++loaded; };
    object.SetActive(true);

    EXPECT_EQ(loaded, 1);
    // Five entries go in, but "well" appears twice, so four distinct ids are counted.
    EXPECT_EQ(console.Count("[ShelterCatalog] Загружено 4 объектов"), 1u);
    EXPECT_EQ(Ids(catalog.GetAllItems()), (std::vector<std::string>{"well", "shed", "carrot", "fence"}));
    // ASSERT ends the test here if the lookup fails, which keeps the next line from dereferencing
    // an empty optional.
    ASSERT_TRUE(catalog.GetItem("well").has_value());
    EXPECT_EQ(catalog.GetItem("well")->objectType, "decoration");
    EXPECT_FALSE(catalog.GetItem("Well").has_value()) << "ids match exactly";
    // "well" comes first because it kept its slot from the buildings list while taking its type
    // from the decorations entry.
    EXPECT_EQ(Ids(catalog.GetItemsByType("decoration")), (std::vector<std::string>{"well", "fence"}));
    EXPECT_TRUE(catalog.GetItemsByType("Building").empty());
}

TEST_F(ShelterCatalogTest, AnItemWithoutIdIsLeftOutWithAWarning) {
    auto& catalog = MakeCatalog({Item("", "building"), Item("shed", "building")}, {}, {});
    EXPECT_EQ(Ids(catalog.GetAllItems()), std::vector<std::string>{"shed"});
    EXPECT_EQ(console.Count("[ShelterCatalog] Объект без catalogId пропущен"), 1u);
}

TEST_F(ShelterCatalogTest, PlacementNeedsTheLevelAndEveryUnlock) {
    struct Case {
        const char* what;
        ShelterCatalogItem item;
        int level;
        std::vector<std::string> unlocked;
        bool expected;
    };
    // Each row isolates one condition: the level passes when equal to the requirement, an empty
    // unlock list counts as no requirement, and the unlocked ids may come in a different order
    // with extras, as {"y", "z", "x"} does for {"x", "y"}.
    const std::vector<Case> cases = {
        {"level reached, no unlocks", Item("a", "building", 3), 3, {}, true},
        {"level short", Item("a", "building", 3), 2, {}, false},
        {"empty unlock list", Item("a", "building", 0, std::vector<std::string>{}), 0, {}, true},
        {"one of two unlocks", Item("a", "building", 0, std::vector<std::string>{"x", "y"}), 5, {"x"}, false},
        {"both unlocks",
         Item("a", "building", 0, std::vector<std::string>{"x", "y"}),
         5,
         {"y", "z", "x"},
         true},
        {"unlock ids match exactly",
         Item("a", "building", 0, std::vector<std::string>{"x"}),
         5,
         {"X"},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShelterCatalog::CanPlaceItem(c.item, c.level, c.unlocked), c.expected) << c.what;
    }

    auto& catalog = MakeCatalog({Item("low", "building", 1), Item("high", "building", 4)},
                                {Item("locked", "crop", 0, std::vector<std::string>{"seeds"})}, {});
    // At level 2, "low" passes with 1, "high" fails with 4, and "locked" meets its level of 0 but
    // lacks "seeds".
    EXPECT_EQ(Ids(catalog.GetAvailableItems(2, {})), std::vector<std::string>{"low"});
    EXPECT_EQ(Ids(catalog.GetAvailableItems(4, {"seeds"})),
              (std::vector<std::string>{"low", "high", "locked"}));
}

// A placed object whose state is its own, to see what the base does with a record's state.
class StatefulObject final : public ShelterObject {
public:
    // Stores every call, so a test can tell a state that was never applied from one applied as an
    // empty string.
    void ApplyState(const std::string& stateJson) override { applied.push_back(stateJson); }
    // Differs from the growth of 1 in the record, so a saved value of 2 must have come from this
    // override and not from the loaded state.
    std::string GetCurrentState() const override { return R"({"growth":2})"; }
    std::vector<std::string> applied;
};

TEST_F(ShelterCatalogTest, ARecordRoundTripsThroughAPlacedObject) {
    Data::ShelterObjectData record;
    record.SetObjectId("obj-1");
    record.SetObjectType("crop");
    record.SetCatalogId("carrot");
    record.SetPosition({3.5f, -2.0f, 0.25f});
    record.SetRotation(90.0f);
    record.SetState(std::string(R"({"growth":1})"));

    auto& placed = Engine::Scene::GameObject::Create("Placed").AddComponent<StatefulObject>();
    placed.Initialize(record);
    EXPECT_EQ(placed.ObjectId(), "obj-1");
    EXPECT_EQ(placed.CatalogId(), "carrot");
    EXPECT_EQ(placed.transform().Position(), (Engine::Vector3{3.5f, -2.0f, 0.25f}));
    EXPECT_FLOAT_EQ(placed.transform().Rotation(), 90.0f);
    EXPECT_EQ(placed.applied, std::vector<std::string>{R"({"growth":1})"});

    // Taken before GetData so that neither stamp can be earlier. The checks allow equality because
    // two clock reads may return the same value.
    const auto before = std::chrono::system_clock::now();
    const auto saved = placed.GetData();
    EXPECT_EQ(saved->ObjectId(), "obj-1");
    EXPECT_EQ(saved->ObjectType(), "crop");
    EXPECT_EQ(saved->CatalogId(), "carrot");
    EXPECT_EQ(saved->Position(), (Engine::Vector3{3.5f, -2.0f, 0.25f}));
    EXPECT_EQ(saved->State(), R"({"growth":2})");
    EXPECT_GE(saved->PlacedAt(), before) << "each save stamps the record anew";
    EXPECT_GE(saved->LastModified(), before);

    // An empty state is not handed on.
    auto& plain = Engine::Scene::GameObject::Create("Plain").AddComponent<StatefulObject>();
    // Reuses the record with only its state changed, on a new object whose applied list starts
    // empty.
    record.SetState(std::string());
    plain.Initialize(record);
    EXPECT_TRUE(plain.applied.empty());
}

TEST_F(ShelterCatalogTest, SavedRotationIsBetweenZeroAndAFullTurn) {
    auto& placed = Engine::Scene::GameObject::Create("Placed").AddComponent<ShelterObject>();
    // Pairs of the rotation set and the rotation saved, wrapped by whole turns: -45 + 360 = 315
    // and 450 - 360 = 90. Zero is inside the range and 360 is not, so a full turn saves as 0.
    const std::pair<float, float> cases[] = {
        {-45.0f, 315.0f}, {360.0f, 0.0f}, {450.0f, 90.0f}, {-720.0f, 0.0f}};
    for (const auto& [turned, saved] : cases) {
        placed.transform().SetRotation(turned);
        EXPECT_FLOAT_EQ(placed.GetData()->Rotation(), saved) << turned;
    }
}

TEST_F(ShelterCatalogTest, InteractionNeedsTheFlagAndTheDistance) {
    auto& placed = Engine::Scene::GameObject::Create("Placed").AddComponent<ShelterObject>();
    auto& player = Engine::Scene::GameObject::Create("Player");
    player.transform().SetPosition({1.2f, 1.6f, 0.0f});  // 2.0 away
    EXPECT_TRUE(placed.CanInteract(player));
    // The distance is now the root of 1.44 + 2.56 + 0.25, about 2.06, just out of reach. Ignoring
    // z would still give 2.0 and pass.
    player.transform().SetPosition({1.2f, 1.6f, 0.5f});
    EXPECT_FALSE(placed.CanInteract(player)) << "the distance is measured in 3D";
    // Well within reach at 0.5, so only the cleared flag can cause the refusal.
    player.transform().SetPosition({0.5f, 0.0f, 0.0f});
    placed.SetIsInteractable(false);
    EXPECT_FALSE(placed.CanInteract(player));

    placed.SetCatalogId("well");
    // The flag is still false here, yet the message is expected: Interact does not consult it, so
    // callers ask CanInteract first.
    placed.Interact(player);
    EXPECT_EQ(console.Count("[ShelterObject] Взаимодействие с объектом: well"), 1u);
}

}  // namespace
