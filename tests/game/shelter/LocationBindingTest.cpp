// The location map binding (the shelter's raid entry zones and Use triggers, a raid's loot crates),
// with the real player walking a small map built in the test: physics and input run each frame, the
// overlays render headless.
#include "engine/core/Base64.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/lights2d/Light2D.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/CompositeCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tiled/TiledMapInstance.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiResources.h"
#include "game/camera/CameraConfiner2D.h"
#include "game/camera/FollowCamera.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Events/RaidEntryDismissedEvent.h"
#include "game/core/Events/RaidEntryRequestedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Binding/LocationGameplayController.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/screens/Common/UIDocument.h"
#include "game/screens/Quest/QuestModalController.h"
#include "game/screens/Raid/ContainerViewController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/Triggers/QuestBoardTrigger.h"
#include "game/shelter/Triggers/RaidZoneTrigger.h"
#include "tests/game/characters/Player/PlayerScene.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/game/screens/ScreenFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeMatchmakingService.h"
#include "tests/support/FakeRaidLauncher.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Engine::Scene::GameObject;
using Maps::LocationGameplayController;
using Ui::Raid::RaidModalController;

// RegisterScene and LoadScene in the set-up both use this name and have to agree on it.
constexpr const char* SCENE = "LocationBindingTest";

// A map object as the importer makes one: a rectangle's box collider (its corner at the object's
// position, y up) and its custom properties.
GameObject& MapObject(GameObject& parent, const std::string& name, Vector2 corner, Vector2 size,
                      std::vector<Engine::Tiled::Property> properties = {}) {
    GameObject& object = GameObject::Create(name, &parent.transform());
    object.transform().SetLocalPosition({corner.x, corner.y, 0.0f});
    auto& box = object.AddComponent<Engine::Physics::BoxCollider2D>();
    box.SetSize(size);
    // The offset of half the size puts the box's corner on the object's position. A corner of {4,
    // -2} with a size of {2, 2} gives a box centred at (5, -1) that covers x 4 to 6 and y -2 to 0;
    // the tests pick their player positions from such numbers.
    box.SetOffset({size.x * 0.5f, size.y * 0.5f});
    // The component is added even when the list is empty, so an object without properties still
    // carries one.
    object.AddComponent<Engine::Tiled::TiledCustomProperties>().properties.items = std::move(properties);
    return object;
}

// A tile layer with the given filled cells.
Engine::Render::Tilemap& TileLayer(GameObject& grid, const std::string& name,
                                   const std::vector<Engine::Vector3Int>& cells) {
    // The layer gets tiles and a renderer but no body and no colliders, so whatever colliders a
    // test finds on it later were put there by the binding.
    GameObject& layer = GameObject::Create(name, &grid.transform());
    auto& tilemap = layer.AddComponent<Engine::Render::Tilemap>();
    layer.AddComponent<Engine::Render::TilemapRenderer>();
    const auto tile = std::make_shared<Engine::Render::Tile>();
    for (const auto cell : cells) {
        tilemap.SetTile(cell, tile);
    }
    return tilemap;
}

// A location scene as the shelter composes one (follow camera, raid modal, quest modal, the map
// binding, a shelter boot that spawns nobody) plus a raid's loot container view, on a 1280 × 720
// headless window with the game's markup and Russian strings; the event bus, a programmable raid
// launcher, a game-server client whose socket records its sends and a matchmaking service outside a
// match in the application container, the game's log recorded, the real player template at hand.
class LocationBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Content root, preferences, strings, logger and container are set before the scene is
        // loaded, because its components may ask for them as soon as they come up.
        Engine::Ui::UiResources::SetRoot(CONTENT_DIR);
        // Preferences go to a temporary folder, so a run neither reads nor changes the settings of
        // the machine it runs on.
        Engine::Platform::Preferences::SetShared(
            std::make_shared<Engine::Platform::Preferences>(prefsFolder.Path() / "prefs.json"));
        auto& localization = Engine::L10n::LocalizationSettings::Get();
        localization.SetStringTablesFolder(CONTENT_DIR);
        localization.SetDefaultLocale("ru");
        // Comes after the folder and the default locale, since those two decide what is loaded.
        // The expected texts in the tests are the Russian ones.
        localization.Initialize();
        Logging::Logger::SetInstance(log);
        harness.Project().BindInstance<Services::IEventBus>(bus);
        // The flag is read once, here. A derived fixture has to change it before it calls this
        // SetUp.
        if (withLauncher) {
            harness.Project().BindInstance<Interfaces::IRaidLauncher>(launcher);
        }
        // The socket is made before any test can press Use, since the crate tests read what was
        // sent through it.
        nakama->CreateSocket();
        harness.Project().BindInstance<Interfaces::INakamaService>(nakama);
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        CharactersTest::PreparePlayerScene(harness,
                                           CharactersTest::LoadedConfig(R"({"playerWalkingSpeed": 2})"));
        harness.Scenes().RegisterScene(SCENE, [](Engine::Scene::Scene& scene) {
            GameObject& camera = scene.CreateGameObject("FollowCamera");
            camera.AddComponent<Ui::Control::FollowCamera>();
            GameObject& raidModal = scene.CreateGameObject("RaidModal");
            // Switched off before the components are added, so the modal does not open while the
            // scene is being composed. The quest modal below is made the same way.
            raidModal.SetActive(false);
            raidModal.AddComponent<Ui::UIDocument>();
            raidModal.AddComponent<RaidModalController>();
            GameObject& questModal = scene.CreateGameObject("QuestModal");
            questModal.SetActive(false);
            questModal.AddComponent<Ui::UIDocument>();
            questModal.AddComponent<Ui::Quest::QuestModalController>();
            GameObject& containerView = scene.CreateGameObject("ContainerView");
            containerView.AddComponent<Ui::UIDocument>();
            containerView.AddComponent<Ui::Raid::ContainerViewController>();
            scene.CreateGameObject("LocationGameplay").AddComponent<LocationGameplayController>();
            // Clearing the prefab name leaves the boot loader with nobody to spawn. Tests that
            // need a player call SpawnPlayer and choose the position themselves.
            scene.CreateGameObject("ShelterBootLoader")
                .AddComponent<SceneBootLoaders::ShelterBootLoader>()
                .playerPrefab.clear();
        });
        ASSERT_TRUE(harness.LoadScene(SCENE));
        // Gives the scene's components a couple of frames to start before a test publishes events
        // at them.
        harness.Step(2);
        controller = Engine::Scene::Object::FindObjectOfType<LocationGameplayController>();
        // The true includes inactive objects. The modal is switched off at this point, and a plain
        // search would miss it.
        modal = Engine::Scene::Object::FindObjectOfType<RaidModalController>(true);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(modal, nullptr);
        // The map is made after the scene is loaded and starts with nothing but a grid. Tests fill
        // it and then announce it with PublishMap.
        map = &GameObject::Create("Map_test");
        grid = &GameObject::Create("Grid", &map->transform());
        // With cells one unit wide, cell numbers equal world coordinates, so cell 3 spans x 3 to
        // 4. The walls test changes this before it adds its layers.
        grid->AddComponent<Engine::Render::Grid>().SetCellSize({1.0f, 1.0f, 0.0f});
    }
    void TearDown() override {
        // The player's scene goes first, while the recording logger is still in place; then the
        // global logger is cleared for later tests.
        CharactersTest::TearDownPlayerScene(harness);
        Logging::Logger::SetInstance(nullptr);
    }

    // The map has to be complete before this call. The tests look for the new components straight
    // after it, without stepping a frame, so the binding does its work during Publish.
    void PublishMap() { bus->Publish(Events::MapLoadedEvent{map, "test_map", "shelter"}); }

    // The local player as the shelter spawns it: tagged "Player", its controller on.
    Characters::Player::PlayerController& SpawnPlayer(Vector3 at) {
        auto* player = CharactersTest::SpawnLocalPlayer(harness, at);
        EXPECT_NE(player, nullptr);
        // The tag is what a zone checks on entry, so it is set while the player still stands at
        // the spawn point and before any frame runs.
        player->gameObject().SetTag("Player");
        harness.Step(3);
        return *player;
    }
    // Puts the player somewhere and lets physics report what it now touches.
    void MoveTo(Characters::Player::PlayerController& player, Vector2 at) {
        // A jump, not a walk: nothing between the old and the new position is touched. The three
        // frames that follow give physics time to report what was left and what was entered.
        player.SetPosition(at);
        harness.Step(3);
    }

    bool Logged(const std::string& line) const {
        return std::find(log->lines.begin(), log->lines.end(), line) != log->lines.end();
    }
    bool ModalShown() const { return modal->gameObject().ActiveSelf(); }
    // The texts of the labels of a card.
    std::vector<std::string> CardTexts(const std::string& slug) {
        // Stays empty when there is no such card, so CardHas then answers false and the test fails
        // on its expectation, not on a null pointer.
        std::vector<std::string> texts;
        if (auto card = driver.Find("map-" + slug)) {
            for (const auto& label : card->Query<Engine::Ui::Label>()) {
                texts.push_back(label->Text());
            }
        }
        return texts;
    }
    bool CardHas(const std::string& slug, const std::string& text) {
        const auto texts = CardTexts(slug);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the harness
    // and the services below it.
    const TestSupport::TempFolder prefsFolder;
    Engine::Ui::UiDriver driver{1280, 720};
    TestSupport::FrameHarness harness{CharactersTest::PlayerSceneHooks()};
    std::shared_ptr<ScreensTest::RecordingLogger> log = std::make_shared<ScreensTest::RecordingLogger>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<TestSupport::FakeRaidLauncher> launcher =
        std::make_shared<TestSupport::FakeRaidLauncher>();
    std::shared_ptr<MatchTests::FakeNakamaService> nakama = std::make_shared<MatchTests::FakeNakamaService>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
    bool withLauncher = true;
    // These four are borrowed from the scene, which owns the objects. They are null until SetUp
    // has loaded the scene and made the map.
    LocationGameplayController* controller = nullptr;
    RaidModalController* modal = nullptr;
    GameObject* map = nullptr;
    GameObject* grid = nullptr;
};

// ---- Camera bounds and walls ----

TEST_F(LocationBinding, CameraBoundsConfineTheFollowCameraAsATriggerAndTheCollisionLayersBecomeWalls) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    // Written with capitals here and in lower case in the next test, so both spellings have to be
    // recognised. The box covers x 0 to 20 and y -10 to 0.
    GameObject& bounds = MapObject(objects, "Camera_Bounds", {0, -10}, {20, 10});
    // Both letter cases are walls; cells x 0..2, y 0..1 on half-unit cells.
    grid->GetComponent<Engine::Render::Grid>()->SetCellSize({0.5f, 0.5f, 0.0f});
    const std::vector<Engine::Vector3Int> six = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                                 {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    Engine::Render::Tilemap& lower = TileLayer(*grid, "collision", six);
    Engine::Render::Tilemap& upper = TileLayer(*grid, "COLLISION", {{5, 5, 0}});
    // This name merely begins with the word, so the layer has to stay an ordinary one; the check
    // further down finds no body on it.
    TileLayer(*grid, "collision_hint", {{9, 9, 0}});
    // A layer with a matching name but no tiles, there to bring out the warning checked at the end
    // of the test.
    TileLayer(*grid, "Collision", {});

    PublishMap();

    auto* camera = Engine::Scene::Object::FindObjectOfType<Ui::Control::FollowCamera>();
    auto* confiner = camera->GetComponent<Ui::Control::CameraConfiner2D>();
    // The set-up adds the camera without a confiner, so finding one shows that the binding
    // attached it.
    ASSERT_NE(confiner, nullptr);
    auto* shape = bounds.GetComponent<Engine::Physics::BoxCollider2D>();
    EXPECT_EQ(confiner->BoundingShape(), shape);
    // As a trigger the box can still serve as the camera's limit without holding back bodies that
    // touch it.
    EXPECT_TRUE(shape->IsTrigger());

    const int walls = Engine::Physics::Physics2D::NameToLayer("Walls");
    ASSERT_GT(walls, 0);
    GameObject& layer = lower.gameObject();
    EXPECT_EQ(layer.Layer(), walls);
    // The tiles mark where the walls are and are not meant to be seen, so the layer stops being
    // drawn.
    EXPECT_FALSE(layer.GetComponent<Engine::Render::TilemapRenderer>()->enabled());
    EXPECT_EQ(layer.GetComponent<Engine::Physics::Rigidbody2D>()->BodyType(),
              Engine::Physics::RigidbodyType2D::Static);
    const auto boxes = layer.GetComponents<Engine::Physics::BoxCollider2D>();
    // One box for each filled cell, three across and two up. They are merged by the composite
    // collider checked below.
    ASSERT_EQ(boxes.size(), 6u);
    std::vector<std::pair<float, float>> centres;
    for (const auto* box : boxes) {
        EXPECT_TRUE(box->UsedByComposite());
        EXPECT_FLOAT_EQ(box->Size().x, 0.5f);
        EXPECT_FLOAT_EQ(box->Size().y, 0.5f);
        centres.emplace_back(box->Offset().x, box->Offset().y);
    }
    // Sorted so that the order in which the boxes were added does not matter.
    std::sort(centres.begin(), centres.end());
    // A box sits at the middle of its cell, (index + 0.5) × 0.5 on each axis. Cell (2, 1)
    // therefore gives (1.25, 0.75), and cell (0, 0) gives (0.25, 0.25).
    EXPECT_EQ(
        centres,
        (std::vector<std::pair<float, float>>{
            {0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {1.25f, 0.25f}, {1.25f, 0.75f}}));
    EXPECT_GT(layer.GetComponent<Engine::Physics::CompositeCollider2D>()->ShapeCount(), 0u);
    EXPECT_EQ(upper.gameObject().GetComponents<Engine::Physics::BoxCollider2D>().size(), 1u);
    EXPECT_EQ(
        grid->transform().Find("collision_hint")->gameObject().GetComponent<Engine::Physics::Rigidbody2D>(),
        nullptr);
    EXPECT_TRUE(Logged("LocationGameplay|Collision-слой 'Collision' пуст — препятствий нет"));
}

TEST_F(LocationBinding, PlayerStopsAtTheWallsAndWalksThroughTheCameraBounds) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    // The box surrounds the player's start and the whole path, so if it were solid the player
    // could not move freely inside it.
    MapObject(objects, "camera_bounds", {-10, -10}, {20, 20});
    std::vector<Engine::Vector3Int> column;
    // Ten cells from y -5 to 4 make a wall from -5 to 5, tall enough that the player at y 0.5
    // cannot slip round its ends.
    for (int y = -5; y < 5; ++y) {
        column.push_back({3, y, 0});
    }
    TileLayer(*grid, "collision", column);
    PublishMap();
    auto& player = SpawnPlayer({0.0f, 0.5f, 0.0f});

    player.MoveBody({2.5f, 0.5f});
    for (int frame = 0; frame < 120; ++frame) {
        // The target is set from where the player really is, so the pressure on the wall stays
        // small and steady. Unblocked, 120 frames of 0.05 would carry the player up to 6 units,
        // well past the wall.
        player.MoveBody(player.Position() + Vector2{0.05f, 0.0f});
        harness.Step();
    }
    // Inside the bounds the player moved freely; the wall's face at x = 3 holds its 0.3 radius back.
    EXPECT_GT(player.Position().x, 2.0f);
    // The player's centre should stop at 3 - 0.3 = 2.7; the bound leaves 0.05 for the physics
    // engine's contact tolerance.
    EXPECT_LT(player.Position().x, 2.75f);
}

// ---- Raid entry zones from the map ----

struct EntryCase {
    const char* name;
    // The object's name and its properties are the input; the three strings after them are what
    // the zone should hold.
    const char* objectName;
    std::vector<Engine::Tiled::Property> properties;
    const char* slug;
    const char* raidName;
    const char* difficulty;
};

class RaidEntryBinding : public LocationBinding, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RaidEntryBinding, ZoneTakesTheObjectsPropertiesOrItsDefaults) {
    const EntryCase& entry = GetParam();
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    GameObject& object = MapObject(objects, entry.objectName, {4, -2}, {2, 2}, entry.properties);
    PublishMap();

    auto* zone = object.GetComponent<Shelter::RaidEntryZone>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->LocationSlug(), entry.slug);
    EXPECT_EQ(zone->RaidName(), entry.raidName);
    EXPECT_EQ(zone->Difficulty(), entry.difficulty);
    EXPECT_TRUE(object.GetComponent<Engine::Physics::BoxCollider2D>()->IsTrigger());
    // The line is expected for an empty slug too, where it ends in an empty pair of quotes.
    EXPECT_TRUE(Logged("LocationGameplay|Зона перехода '" + std::string(entry.objectName) + "' → '" +
                       entry.slug + "'"));
}

// The prefix is matched in any letter case, but the rest of the name is kept as written:
// "RAID_ENTRY_Mine" gives "Mine". A slug property overrides the name, while an empty property
// counts as absent. When the name has nothing after the prefix either, the slug stays empty and
// the zone is still made.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaidEntryBinding,
    ::testing::Values(EntryCase{"NameGivesTheSlugInAnyCase", "RAID_ENTRY_Mine", {}, "Mine", "Поле", "easy"},
                      EntryCase{"PropertyWinsOverTheName",
                                "raid_entry_dark_forest",
                                {{"target_location_slug", "string", "birch_grove"},
                                 {"raid_name", "string", "Роща"},
                                 {"difficulty", "string", "hard"}},
                                "birch_grove",
                                "Роща",
                                "hard"},
                      EntryCase{"EmptyPropertiesKeepTheDefaults",
                                "raid_entry_",
                                {{"target_location_slug", "string", ""},
                                 {"raid_name", "string", ""},
                                 {"difficulty", "string", ""}},
                                "",
                                "Поле",
                                "easy"}),
    TestSupport::ByName());

// The card the modal shows for a request: the name falls back to the slug, the difficulty gets its
// label only when written exactly.
struct CardCase {
    const char* name;
    const char* raidName;
    const char* difficulty;
    // The two texts expected on the card, kept apart from the request's own fields because either
    // may be replaced on the way.
    const char* shownName;
    const char* shownLabel;
};

class RaidEntryCard : public LocationBinding, public ::testing::WithParamInterface<CardCase> {};

TEST_P(RaidEntryCard, RequestShowsOneCardWithTheNameAndTheDifficultyLabel) {
    const CardCase& card = GetParam();
    // Sent straight over the bus with no map or zone, so this covers the road from the request to
    // the card by itself.
    bus->Publish(Events::RaidEntryRequestedEvent{"dark_forest", card.raidName, card.difficulty});
    ASSERT_TRUE(ModalShown());
    ASSERT_TRUE(driver.Exists("map-dark_forest"));
    // On failure the card's actual texts are printed, since a plain false would not show what was
    // there instead.
    EXPECT_TRUE(CardHas("dark_forest", card.shownName)) << ::testing::PrintToString(CardTexts("dark_forest"));
    EXPECT_TRUE(CardHas("dark_forest", card.shownLabel))
        << ::testing::PrintToString(CardTexts("dark_forest"));
    EXPECT_EQ(modal->SelectedMapSlug(), "dark_forest");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaidEntryCard,
    ::testing::Values(CardCase{"Easy", "Тёмный бор", "easy", "Тёмный бор", "Легко"},
                      CardCase{"Medium", "Тёмный бор", "medium", "Тёмный бор", "Средне"},
                      CardCase{"Hard", "Тёмный бор", "hard", "Тёмный бор", "Сложно"},
                      CardCase{"CapitalEasyShownAsWritten", "Тёмный бор", "Easy", "Тёмный бор", "Easy"},
                      CardCase{"EmptyNameShowsTheSlug", "", "easy", "dark_forest", "Легко"}),
    TestSupport::ByName());

TEST_F(LocationBinding, WalkingIntoAZoneOpensItsCardAndWalkingOutClosesIt) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    MapObject(objects, "raid_entry_birch_grove", {4, -2}, {2, 2},
              {{"raid_name", "string", "Берёзовая роща"}, {"difficulty", "string", "easy"}});
    // This zone covers x -6 to -4 and the first one x 4 to 6, so the player at the origin touches
    // neither and can visit them in turn.
    MapObject(objects, "raid_entry_abandoned_mine", {-6, -2}, {2, 2}, {{"difficulty", "string", "hard"}});
    PublishMap();
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(ModalShown());

    MoveTo(player, {5.0f, -1.0f});
    ASSERT_TRUE(ModalShown());
    EXPECT_TRUE(CardHas("birch_grove", "Берёзовая роща"));
    // The modal holds the entered zone's card alone; the other zone on the map adds nothing to it.
    EXPECT_FALSE(driver.Exists("map-abandoned_mine"));

    // Back at the origin the player touches no zone, and leaving is enough to close the modal
    // without a click.
    MoveTo(player, {0.0f, 0.0f});
    EXPECT_FALSE(ModalShown());

    MoveTo(player, {-5.0f, -1.0f});
    ASSERT_TRUE(ModalShown());
    // Without "raid_name" the zone keeps its own name.
    EXPECT_TRUE(CardHas("abandoned_mine", "Поле"));
    EXPECT_TRUE(CardHas("abandoned_mine", "Сложно"));
    EXPECT_FALSE(driver.Exists("map-birch_grove"));
}

TEST_F(LocationBinding, OnlyTheObjectTaggedPlayerOpensAZone) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    MapObject(objects, "raid_entry_birch_grove", {4, -2}, {2, 2});
    PublishMap();
    // Has a body and a circle of 0.3 like a player's but no tag yet, so the tag is the one thing
    // that changes between the two halves of the test.
    GameObject& other = GameObject::Create("RemotePlayer");
    other.AddComponent<Engine::Physics::Rigidbody2D>();
    other.AddComponent<Engine::Physics::CircleCollider2D>().SetRadius(0.3f);
    harness.Step(3);

    other.transform().SetPosition({5.0f, -1.0f, 0.0f});
    harness.Step(3);
    EXPECT_FALSE(ModalShown());

    other.SetTag("Player");
    // The object is taken out and brought in again because the zone acts on entering; a tag set
    // while it is already inside brings no new entry.
    other.transform().SetPosition({0.0f, 0.0f, 0.0f});
    harness.Step(3);
    other.transform().SetPosition({5.0f, -1.0f, 0.0f});
    harness.Step(3);
    EXPECT_TRUE(ModalShown());
}

TEST_F(LocationBinding, ASwitchedOffZoneIgnoresLeavingSoTheModalStaysOpen) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    GameObject& entry = MapObject(objects, "raid_entry_birch_grove", {4, -2}, {2, 2});
    PublishMap();
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    MoveTo(player, {5.0f, -1.0f});
    ASSERT_TRUE(ModalShown());

    // Switched off while the player is inside, so the exit that follows reaches a zone that is off
    // and sends no dismissal.
    entry.GetComponent<Shelter::RaidEntryZone>()->SetActive(false);
    MoveTo(player, {0.0f, 0.0f});
    EXPECT_TRUE(ModalShown());
    // Nor does walking in again open anything while it is off.
    modal->Close();
    MoveTo(player, {5.0f, -1.0f});
    EXPECT_FALSE(ModalShown());
}

// ---- Confirming a raid ----

TEST_F(LocationBinding, ConfirmingTwiceStartsTheRaidOnceAndBlocksNewRequestsMeanwhile) {
    // Keeps the launch unfinished until Finish is called, which gives the test time to confirm
    // again in the middle of it.
    launcher->hold = true;
    bus->Publish(Events::RaidEntryRequestedEvent{"birch_grove", "Берёзовая роща", "easy"});
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    // The first confirmation closed the modal, but its selection remains, so after reopening the
    // same button asks for the same raid.
    modal->Show();
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();

    // The second confirmation is logged and dropped before it reaches the launcher, so a single
    // launch is recorded.
    EXPECT_EQ(launcher->launches, std::vector<std::string>{"birch_grove"});
    EXPECT_TRUE(controller->IsProcessingRaid());
    EXPECT_TRUE(Logged("LocationGameplay|Запрос перехода в локацию: birch_grove"));
    EXPECT_TRUE(Logged("LocationGameplay|Переход уже идёт, игнорируем повтор 'birch_grove'"));
    EXPECT_TRUE(Logged("LocationGameplay|RaidLauncher status: Запуск birch_grove"));
    // Closed by hand first, so that a modal found open below could only come from the new request.
    modal->Close();
    bus->Publish(Events::RaidEntryRequestedEvent{"dark_forest", "Тёмный бор", "medium"});
    EXPECT_FALSE(ModalShown());

    // The launch is completed here and the controller gets one frame to take up the result.
    launcher->Finish();
    harness.Step();
    // A started raid keeps the guard: the launcher changes the scene.
    EXPECT_TRUE(controller->RaidStart().IsCompleted());
    EXPECT_TRUE(controller->IsProcessingRaid());
}

// A launch that fails, by its answer or by throwing, leaves raid entry working.
struct FailureCase {
    const char* name;
    // True makes the launcher throw, false makes it answer with a refusal; the expected log line
    // differs between the two.
    bool throws;
    const char* line;
};

class FailedLaunch : public LocationBinding, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedLaunch, FailedStartLetsThePlayerConfirmAgain) {
    launcher->result = false;
    launcher->throws = GetParam().throws;
    bus->Publish(Events::RaidEntryRequestedEvent{"birch_grove", "Берёзовая роща", "easy"});
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    harness.Step();
    // Both kinds of failure have to release the guard. If it stayed set, the next request would be
    // ignored and the player could not try again without reloading the scene.
    EXPECT_FALSE(controller->IsProcessingRaid());
    EXPECT_TRUE(Logged(GetParam().line));

    bus->Publish(Events::RaidEntryRequestedEvent{"birch_grove", "Берёзовая роща", "easy"});
    ASSERT_TRUE(ModalShown());
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    // The same slug twice: the second attempt really reached the launcher and was not swallowed as
    // a repeat.
    EXPECT_EQ(launcher->launches, (std::vector<std::string>{"birch_grove", "birch_grove"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedLaunch,
    ::testing::Values(
        FailureCase{"ReportedFalse", false, "LocationGameplay|RaidLauncher вернул false для 'birch_grove'"},
        FailureCase{"Thrown", true,
                    "LocationGameplay|RaidLauncher завершился ошибкой для 'birch_grove': launch exploded"}),
    TestSupport::ByName());

class WithoutLauncher : public LocationBinding {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which reads the flag while it fills the container.
        withLauncher = false;
        LocationBinding::SetUp();
    }
};

TEST_F(WithoutLauncher, ConfirmingOnlyLogsAndKeepsRaidEntryOpen) {
    bus->Publish(Events::RaidEntryRequestedEvent{"birch_grove", "", ""});
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    EXPECT_TRUE(Logged("LocationGameplay|RaidLauncher не инжектирован"));
    // With no launcher nothing is under way, so the guard must not stay on and shut out later
    // requests.
    EXPECT_FALSE(controller->IsProcessingRaid());
}

// ---- Use triggers ----

TEST_F(LocationBinding, LeavingTheQuestBoardKeepsTheOverlappingRaidZoneAndUseOpensItsModal) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    // The board covers x 2 to 4 and the zone below x 3 to 6, so they overlap from 3 to 4. The
    // stops at 2.5, 3.5 and 5 are then on the board alone, in both, and in the zone alone.
    GameObject& board = MapObject(objects, "quest_board", {2, -2}, {2, 2});
    GameObject& zone = MapObject(objects, "raid_zone", {3, -2}, {3, 2});
    auto& quest = board.AddComponent<Interactable::QuestBoardTrigger>();
    auto& raid = zone.AddComponent<Interactable::RaidZoneTrigger>();
    // This map is never published: adding the trigger component is what turned the box into a
    // trigger.
    EXPECT_TRUE(board.GetComponent<Engine::Physics::BoxCollider2D>()->IsTrigger());
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto* interaction = player.InteractableController();
    ASSERT_NE(interaction, nullptr);

    MoveTo(player, {2.5f, -1.0f});
    EXPECT_EQ(interaction->CurrentInteractable(), &quest);
    EXPECT_TRUE(Logged("QuestBoard|Игрок подошёл к доске объявлений"));
    // Into the overlap, then out of the board's area while still in the zone.
    MoveTo(player, {3.5f, -1.0f});
    // With both areas touched, the one entered last becomes current.
    EXPECT_EQ(interaction->CurrentInteractable(), &raid);
    MoveTo(player, {5.0f, -1.0f});
    // Leaving the board must clear the current object only if it is still the board; otherwise the
    // player would stand in the zone with nothing to use.
    EXPECT_EQ(interaction->CurrentInteractable(), &raid);

    interaction->UseCurrentInteractable();
    EXPECT_TRUE(Logged("RaidZone|Открываем выбор рейда"));
    EXPECT_TRUE(ModalShown());
    // The cards come from the trigger's own list, since this test publishes no request and no map.
    EXPECT_TRUE(driver.Exists("map-abandoned_mine"));
    // The shelter's own list confirms through the same road to the launcher.
    ASSERT_TRUE(driver.Click("map-dark_forest")) << driver.LastError();
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    EXPECT_EQ(launcher->launches, std::vector<std::string>{"dark_forest"});

    MoveTo(player, {8.0f, -1.0f});
    EXPECT_EQ(interaction->CurrentInteractable(), nullptr);
    EXPECT_TRUE(Logged("RaidZone|Игрок покинул зону рейда"));
}

TEST_F(LocationBinding, UseAtTheQuestBoardShowsTheIronOreQuest) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    GameObject& board = MapObject(objects, "quest_board", {2, -2}, {2, 2});
    board.AddComponent<Interactable::QuestBoardTrigger>();
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    MoveTo(player, {3.0f, -1.0f});

    player.InteractableController()->UseCurrentInteractable();
    // Searched with inactive objects included, so a modal that failed to open is reported by the
    // next checks and not as a null pointer.
    auto* questModal = Engine::Scene::Object::FindObjectOfType<Ui::Quest::QuestModalController>(true);
    ASSERT_NE(questModal, nullptr);
    EXPECT_TRUE(questModal->gameObject().ActiveSelf());
    EXPECT_EQ(questModal->CurrentQuestId(), "quest_iron_ore");
    EXPECT_TRUE(Logged("QuestBoard|Открываем доску объявлений"));

    // A trigger that goes away while current clears itself from the player.
    Engine::Scene::Object::Destroy(board);
    // Destruction takes effect with the frame, so the player's reference is checked after a step.
    harness.Step();
    EXPECT_EQ(player.InteractableController()->CurrentInteractable(), nullptr);
}

// ---- Loot crates ----

// The match messages the socket tried to send, as (opcode, decoded body).
std::vector<std::pair<std::string, std::string>> MatchSends(const MatchTests::FakeNakamaService& nakama) {
    std::vector<std::pair<std::string, std::string>> sends;
    for (const std::string& text : nakama.SocketSends()) {
        // Both parse and at throw on what they do not expect, so a socket message of another kind
        // would end the test with an exception.
        const nlohmann::json send = nlohmann::json::parse(text).at("match_data_send");
        EXPECT_EQ(send.at("match_id"), "m-1");
        sends.emplace_back(send.at("op_code").get<std::string>(),
                           Engine::Base64::DecodeToString(send.value("data", "")).value_or("<bad base64>"));
    }
    return sends;
}

TEST_F(LocationBinding, UseOnALootCrateAsksForThatContainerAndUseAwayFromCratesAsksNothing) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    MapObject(objects, "loot_crate_1", {2, -2}, {1, 1});
    GameObject& locked = MapObject(objects, "locked_crate_3", {8, -2}, {1, 1});
    // The name resembles a crate's but does not fit the pattern, so this object must not become
    // usable. It lies between the two real crates, at x 5 to 6.
    MapObject(objects, "loot_crates_legend", {5, -2}, {1, 1});
    PublishMap();
    EXPECT_TRUE(locked.GetComponent<Engine::Physics::BoxCollider2D>()->IsTrigger());
    matchmaking->inMatch = true;
    // The match is created in place and given its id, which MatchSends then expects to find in
    // each message.
    matchmaking->match.emplace().MatchId = "m-1";
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto* interaction = player.InteractableController();
    ASSERT_NE(interaction, nullptr);
    using Sends = std::vector<std::pair<std::string, std::string>>;

    // Pressed with nothing in reach, this must do no more than nothing: no message and no failure.
    interaction->UseCurrentInteractable();
    harness.Step();
    EXPECT_EQ(MatchSends(*nakama), Sends{}) << "Use before any crate";

    MoveTo(player, {2.5f, -1.5f});
    interaction->UseCurrentInteractable();
    harness.Step();
    EXPECT_EQ(MatchSends(*nakama), (Sends{{"102", R"({"container_id":"loot_crate_1"})"}}));
    auto* view = Engine::Scene::Object::FindObjectOfType<Ui::Raid::ContainerViewController>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CurrentContainerId(), "loot_crate_1");

    // Off the crate (onto an object that only shares the words) nothing is current and Use asks nothing.
    MoveTo(player, {5.5f, -1.5f});
    EXPECT_EQ(interaction->CurrentInteractable(), nullptr);
    interaction->UseCurrentInteractable();
    harness.Step();
    // The size is still one, so the earlier request was neither repeated nor followed by another.
    EXPECT_EQ(MatchSends(*nakama).size(), 1u);

    // A locked crate asks the same way; the server answers with what it needs.
    MoveTo(player, {8.5f, -1.5f});
    interaction->UseCurrentInteractable();
    harness.Step();
    // The list holds the sends in order since the start of the test, so the first crate's request
    // is expected again before the locked one's.
    EXPECT_EQ(MatchSends(*nakama), (Sends{{"102", R"({"container_id":"loot_crate_1"})"},
                                          {"102", R"({"container_id":"locked_crate_3"})"}}));

    // A crate that goes away while current clears itself from the player.
    Engine::Scene::Object::Destroy(locked);
    harness.Step();
    EXPECT_EQ(interaction->CurrentInteractable(), nullptr);
}

// ---- Sound and particles ----

TEST_F(LocationBinding, ZonePlaysItsAmbientLoopAndEffectOnlyWhileThePlayerIsInside) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    GameObject& entry = MapObject(objects, "raid_entry_birch_grove", {4, -2}, {2, 2});
    PublishMap();
    auto& player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto* zone = entry.GetComponent<Shelter::RaidEntryZone>();
    // The zone came from a plain map object, so its sound and effect were supplied by the binding.
    // Both are asserted before they are dereferenced.
    ASSERT_NE(zone->AmbientSource(), nullptr);
    ASSERT_TRUE(zone->zoneEffect);
    const auto& sound = *zone->AmbientSource();
    const auto& effect = *zone->zoneEffect;
    EXPECT_TRUE(sound.Loop());
    EXPECT_FLOAT_EQ(sound.Volume(), 0.5f);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(effect.IsPlaying());

    MoveTo(player, {5.0f, -1.0f});
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(effect.IsPlaying());
    harness.Step(60);  // long enough for the player's body to fall asleep: leaving must still count
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(effect.Emitter().Particles().empty());
    for (const auto& particle : effect.Emitter().Particles()) {
        EXPECT_NEAR(particle.position.x, 5.0f, 1.5f);  // over the zone's box, not its corner
        EXPECT_GT(particle.position.y, -2.0f);
    }

    MoveTo(player, {0.0f, 0.0f});
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(effect.IsPlaying());

    // Switched off with the player inside: both end at once.
    MoveTo(player, {5.0f, -1.0f});
    ASSERT_TRUE(sound.IsPlaying());
    // No frame is stepped before the checks, so both have to stop within this call.
    zone->SetActive(false);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(effect.IsPlaying());
}

// ---- Light ----

TEST_F(LocationBinding, MapMadeZoneGetsALightOverItsBoxThatTakesTheZonesColourWhenItStarts) {
    GameObject& objects = GameObject::Create("objects", &grid->transform());
    GameObject& entry = MapObject(objects, "raid_entry_birch_grove", {4, -2}, {2, 2});
    PublishMap();
    auto* zone = entry.GetComponent<Shelter::RaidEntryZone>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->zoneLight);
    const auto& light = *zone->zoneLight;
    const Vector3 centre = light.transform().Position();
    EXPECT_FLOAT_EQ(centre.x, 5.0f);  // the box's centre, not the object's corner
    EXPECT_FLOAT_EQ(centre.y, -1.0f);
    // The box is two units wide, so its edges lie one unit from the centre and the radius has to
    // be greater than that.
    EXPECT_GT(light.Light().Def().radius, 1.0f);  // reaches the box's edges

    // A colour given after the dressing is what the light shows once the zone has started.
    const Engine::Color amber{1.0f, 0.6f, 0.1f, 1.0f};
    // Set after the map was bound but before the first frame, so the zone has not started yet and
    // still picks the colour up.
    zone->zoneColor = amber;
    harness.Step();
    EXPECT_EQ(light.GetColor(), amber);
}

TEST_F(LocationBinding, HandPlacedZoneTintsItsDesignersLightAndLeavesOtherLightsAlone) {
    GameObject& lamps = GameObject::Create("Lamps");
    auto& designersLight =
        GameObject::Create("ZoneLamp", &lamps.transform()).AddComponent<Engine::Lights2D::Light2D>();
    auto& otherLight =
        GameObject::Create("StreetLamp", &lamps.transform()).AddComponent<Engine::Lights2D::Light2D>();
    const Engine::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    designersLight.SetColor(white);
    otherLight.SetColor(white);
    GameObject& zoneObject = GameObject::Create("HandPlacedZone");
    // Kept inactive while its fields are filled, so the zone does not start before it has its
    // light and colour.
    zoneObject.SetActive(false);
    auto& zone = zoneObject.AddComponent<Shelter::RaidEntryZone>();
    zone.zoneLight = Engine::Scene::Ref<Engine::Lights2D::Light2D>(&designersLight);
    zone.zoneColor = {1.0f, 0.0f, 0.2f, 1.0f};
    zoneObject.SetActive(true);
    harness.Step();
    EXPECT_EQ(designersLight.GetColor(), zone.zoneColor);
    // This lamp hangs under the same parent as the zone's one, so tinting anything beyond the
    // referenced light would show here.
    EXPECT_EQ(otherLight.GetColor(), white);
}

}  // namespace
