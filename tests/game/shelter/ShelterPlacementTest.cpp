// The placement mode driven as a player drives it: a virtual mouse and keyboard, a camera over a
// ground collider, frames on a manual clock.
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/shelter/ShelterObject.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Input::Key;
using Engine::Input::Mouse;
using Engine::Scene::GameObject;
using Shelter::ShelterObject;
using Shelter::ShelterObjectPlacement;

// Plays the placement mode from start to finish: a preview is made from a registered template,
// follows the pointer over the ground, turns with the keys, and ends in a placed copy or a cancel.
// The fixture turns world points into mouse positions, steps frames, and logs the mode's two
// events in the order they arrive. The scene tests rest on that log, the preview's tint and
// position, and the ShelterObjects found in the scene. Grid snapping and the choice of an object
// type are tested apart, without frames or input.
constexpr const char* TEMPLATE = "Crate";
// The template's own colour. The placed copy is compared with it to show that the preview's tint
// was not carried over.
const Color TEMPLATE_COLOR{0.8f, 0.6f, 0.4f, 1.0f};

// Input is updated inside the frame, so what a test queues is seen by the game in the next step
// and not before.
Engine::Scene::FrameHooks PlacementHooks() {
    Engine::Scene::FrameHooks hooks;
    Engine::Physics::Physics2D::InstallHooks(hooks);
    hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
    return hooks;
}

// Both event handlers write into the fixture, so a test can check what was raised and in which
// order.
class ShelterPlacement : public ::testing::Test {
protected:
    ShelterPlacement() {
        mouse = &Engine::Input::InputSystem::AddDevice<Mouse>("Mouse");
        keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
        harness.Scenes().RegisterTemplate(TEMPLATE, [](GameObject& root) {
            auto sprite = std::make_shared<Engine::Render::Sprite>();
            // 16 pixels at 16 pixels per unit make a sprite one unit wide and high, the size of
            // one cell when gridSize is 1.
            sprite->rect = {0.0f, 0.0f, 16.0f, 16.0f};
            sprite->pixelsPerUnit = 16.0f;
            auto& renderer = root.AddComponent<Engine::Render::SpriteRenderer>();
            renderer.SetSprite(sprite);
            renderer.SetColor(TEMPLATE_COLOR);
            root.AddComponent<Engine::Physics::BoxCollider2D>();
        });
        // A 40 x 40 ground around the origin, seen through a camera at the origin: 16 pixels per unit
        // on the default 1280 x 720 screen.
        GameObject& ground = GameObject::Create("Ground");
        auto& box = ground.AddComponent<Engine::Physics::BoxCollider2D>();
        box.SetSize({40.0f, 40.0f});
        // The ground overlaps the spots that the tests expect to be free, so this box must not
        // count as an obstacle.
        box.SetIsTrigger(true);
        GameObject::Create("Camera").AddComponent<Ui::Control::PixelPerfectCamera>();
        placement = &GameObject::Create("Placement").AddComponent<ShelterObjectPlacement>();
        // The handlers capture this, so the fixture's log and record must outlive the
        // subscriptions.
        placement->OnObjectPlaced.Subscribe([this](std::shared_ptr<Data::ShelterObjectData> record) {
            events.push_back("placed");
            placed = std::move(record);
        });
        placement->OnPlacementCancelled.Subscribe([this] { events.push_back("cancelled"); });
        harness.Step();
    }
    // Tears the scene down while events and placed are still alive, as a cancel raised on the way
    // out would write to them. Waiting for the harness's own destructor would be too late: it is
    // declared first and so destroyed last.
    ~ShelterPlacement() override { harness.Teardown(); }

    // The pointer over a world point, for the next frame.
    void PointAt(Vector2 world) {
        // The world origin is the screen's centre (640, 360), and screen y grows downwards, hence
        // the minus. The point (2.5, 1.4) becomes (680, 337.6).
        mouse->QueueValue("position", Vector2(640.0f + world.x * 16.0f, 360.0f - world.y * 16.0f));
        harness.Step();
    }
    // A press in one frame and the release in the next.
    void Click(const char* button) {
        mouse->QueueValue(button, 1.0f);
        harness.Step();
        mouse->QueueValue(button, 0.0f);
        harness.Step();
    }
    // The release has its own frame, so pressing Q twice gives two separate turns and not one long
    // press.
    void Press(Key key) {
        keyboard->QueueKey(key, true);
        harness.Step();
        keyboard->QueueKey(key, false);
        harness.Step();
    }
    // Call it only while a placement is under way. EXPECT_NE records a failure but does not stop,
    // and the ASSERT forms cannot be used in a function that returns a value.
    GameObject& Preview() {
        GameObject* preview = placement->CurrentPreview();
        EXPECT_NE(preview, nullptr);
        return *preview;
    }
    static Color Tint(const GameObject& object) {
        return object.GetComponent<Engine::Render::SpriteRenderer>()->GetColor();
    }
    // The preview carries no ShelterObject and is not counted, so the size is right during a
    // placement too.
    static std::vector<ShelterObject*> PlacedObjects() {
        return Engine::Scene::Object::FindObjectsOfType<ShelterObject>();
    }
    // An object already placed at a point: a ShelterObject with a collider.
    static void PlaceExisting(Vector3 at) {
        GameObject& object = GameObject::Create("Existing");
        object.transform().SetPosition(at);
        object.AddComponent<Engine::Physics::BoxCollider2D>();
        object.AddComponent<ShelterObject>().SetCatalogId("building_old");
    }

    TestSupport::FrameHarness harness{PlacementHooks()};
    Mouse* mouse = nullptr;
    Engine::Input::Keyboard* keyboard = nullptr;
    ShelterObjectPlacement* placement = nullptr;
    std::vector<std::string> events;
    // Null until something is placed, then the record of the latest placement.
    std::shared_ptr<Data::ShelterObjectData> placed;
};

TEST_F(ShelterPlacement, PreviewFollowsThePointerSnappedTurnsWithEAndAClickPlacesAnUntintedCopy) {
    Engine::ConsoleCapture console;
    placement->StartPlacement("building_crate", TEMPLATE);
    ASSERT_TRUE(placement->IsPlacing());
    // The preview's collider is switched off, so it cannot be found as an obstacle on its own
    // spot.
    EXPECT_FALSE(Preview().GetComponent<Engine::Physics::BoxCollider2D>()->enabled());
    EXPECT_TRUE(console.Contains("[ShelterObjectPlacement] Режим размещения: building_crate"));

    PointAt({2.5f, 1.4f});  // an exact half goes to the even cell
    // On the grid of 1, 2.5 is as near to 2 as to 3 and goes to the even 2, while 1.4 goes to 1.
    EXPECT_EQ(Preview().transform().Position(), Vector3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(Tint(Preview()), placement->validPlacementMaterial);
    PointAt({3.5f, -2.6f});
    // Here the half goes up, as 4 is the even neighbour of 3.5, and -2.6 goes to -3.
    EXPECT_EQ(Preview().transform().Position(), Vector3(4.0f, -3.0f, 0.0f));
    // The ground ends 20 units from the origin, so x = 100 hits nothing and the last snapped
    // position is kept.
    PointAt({100.0f, 0.0f});  // off the ground: the preview stays
    EXPECT_EQ(Preview().transform().Position(), Vector3(4.0f, -3.0f, 0.0f));

    Press(Key::E);
    EXPECT_FLOAT_EQ(Preview().transform().Rotation(), 45.0f) << "one press, one step";
    Press(Key::Q);
    Press(Key::Q);
    EXPECT_FLOAT_EQ(Preview().transform().Rotation(), -45.0f);

    // Another point of the same cell: 4.2 and -3.1 snap to 4 and -3, so the object lands on the
    // cell and not under the exact pointer.
    PointAt({4.2f, -3.1f});
    Click("leftButton");
    // A successful placement raises both events, placed first. A listener must not take
    // "cancelled" as a sign that nothing was placed.
    EXPECT_EQ(events, (std::vector<std::string>{"placed", "cancelled"}));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->CatalogId(), "building_crate");
    EXPECT_EQ(placed->ObjectType(), "building");
    EXPECT_EQ(placed->Position(), Vector3(4.0f, -3.0f, 0.0f));
    // The record holds the angle within a full turn, -45 + 360 = 315, while the object's transform
    // below keeps -45.
    EXPECT_FLOAT_EQ(placed->Rotation(), 315.0f);
    EXPECT_TRUE(placed->State().empty());
    EXPECT_EQ(placed->ObjectId().size(), 36u);
    EXPECT_FALSE(placement->IsPlacing());
    EXPECT_EQ(placement->CurrentPreview(), nullptr);
    EXPECT_TRUE(
        console.Contains("[ShelterObjectPlacement] Объект размещен: building_crate at (4.00, -3.00, 0.00)"));

    const auto objects = PlacedObjects();
    ASSERT_EQ(objects.size(), 1u);
    const GameObject& copy = objects[0]->gameObject();
    EXPECT_EQ(objects[0]->CatalogId(), "building_crate");
    EXPECT_EQ(objects[0]->ObjectType(), "building");
    // The new id is in the record only; the component in the scene has none at this point.
    EXPECT_TRUE(objects[0]->ObjectId().empty());
    EXPECT_EQ(copy.transform().Position(), Vector3(4.0f, -3.0f, 0.0f));
    EXPECT_FLOAT_EQ(copy.transform().Rotation(), -45.0f);
    EXPECT_EQ(Tint(copy), TEMPLATE_COLOR) << "the placed object keeps no preview tint";
    const auto colliders = copy.GetComponents<Engine::Physics::BoxCollider2D>();
    ASSERT_EQ(colliders.size(), 1u) << "the template's collider gives way to one trigger box";
    EXPECT_TRUE(colliders[0]->IsTrigger());
    EXPECT_TRUE(colliders[0]->enabled());
}

TEST_F(ShelterPlacement, OccupiedSpotIsShownInvalidAndAClickThereNeitherPlacesNorEndsTheMode) {
    PlaceExisting({4.0f, 0.0f});
    // A frame passes with the obstacle in place before the mode first looks for a free spot.
    harness.Step();
    placement->StartPlacement("crop_wheat", TEMPLATE);
    // The point snaps to (4, 0), the obstacle's own cell, so validity is judged at the snapped
    // position.
    PointAt({4.3f, 0.2f});
    EXPECT_EQ(Tint(Preview()), placement->invalidPlacementMaterial);
    Click("leftButton");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(placement->IsPlacing());
    // Still only the obstacle itself.
    EXPECT_EQ(PlacedObjects().size(), 1u);

    // The next free cell is fine; the preview (a copy of a template that carries a collider) never
    // blocks its own spot.
    PointAt({5.6f, 0.0f});
    EXPECT_EQ(Tint(Preview()), placement->validPlacementMaterial);
    // The same answer from a direct query at (6, 0), the cell that 5.6 snaps to.
    EXPECT_TRUE(placement->IsPositionValid({6.0f, 0.0f, 0.0f}));
    Click("leftButton");
    EXPECT_EQ(events, (std::vector<std::string>{"placed", "cancelled"}));
    EXPECT_EQ(placed->ObjectType(), "crop");
    // The obstacle and the new object, 1 + 1.
    EXPECT_EQ(PlacedObjects().size(), 2u);
}

TEST_F(ShelterPlacement, RightButtonEscapeAndDisablingEachCancelWithoutPlacing) {
    // Each entry is one way to end the mode, run in turn against the same placement component.
    const std::vector<std::function<void()>> cancels = {
        [this] { Click("rightButton"); },
        [this] { Press(Key::Escape); },
        [this] {
            // Disabling alone must cancel. The component is enabled again so that the checks after
            // it see it in its usual state.
            placement->SetEnabled(false);
            harness.Step();
            placement->SetEnabled(true);
        },
    };
    for (std::size_t i = 0; i < cancels.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this the second round would find two "cancelled" entries and fail the exact
        // comparison below.
        events.clear();
        placement->StartPlacement("decor", TEMPLATE);
        PointAt({1.0f, 1.0f});
        cancels[i]();
        EXPECT_EQ(events, std::vector<std::string>{"cancelled"});
        EXPECT_FALSE(placement->IsPlacing());
        EXPECT_FALSE(placement->CurrentCatalogId().has_value());
        // One more frame lets the removal of the preview take effect before the search. The ground
        // and the camera are given no SpriteRenderer here, so zero means that the preview is gone.
        harness.Step();
        EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<Engine::Render::SpriteRenderer>().size(), 0u)
            << "the preview is gone";
    }
    EXPECT_TRUE(PlacedObjects().empty());
}

// One call lacks the id and the other the template name, so either gap alone must be enough to
// refuse. The state is checked once, after both.
TEST_F(ShelterPlacement, StartingWithoutAnIdOrATemplateIsRefused) {
    Engine::ConsoleCapture console;
    placement->StartPlacement("", TEMPLATE);
    placement->StartPlacement("building_crate", "");
    EXPECT_FALSE(placement->IsPlacing());
    EXPECT_EQ(placement->CurrentPreview(), nullptr);
    EXPECT_TRUE(console.Contains("[ShelterObjectPlacement] Неверные параметры для размещения"));
}

// One row of the snapping table. The name becomes part of the test's name through ByName, so it
// must be unique within the suite.
struct SnapCase {
    std::string name;
    float gridSize;
    bool snap;
    Vector3 hit;
    Vector3 expected;
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const SnapCase& value, std::ostream* out) {
    *out << value.name;
}

// Has no scene, input or harness, because snapping needs only the two settings and the point.
class ShelterPlacementSnap : public ::testing::TestWithParam<SnapCase> {};

// The ground of this game is the map's x-y plane: both of its axes snap, the depth stays.
TEST_P(ShelterPlacementSnap, SnapsInTheMapsPlaneAndKeepsTheDepth) {
    // The component is made on its own, without a GameObject, so SnapToGrid must not reach for the
    // scene.
    ShelterObjectPlacement placement;
    placement.gridSize = GetParam().gridSize;
    placement.snapToGrid = GetParam().snap;
    EXPECT_EQ(placement.SnapToGrid(GetParam().hit), GetParam().expected);
}

// With a grid of 2, 3.1 / 2 = 1.55 rounds to 2 and 4.9 / 2 = 2.45 also rounds to 2, so both become
// 4. The halves 2.5 and 3.5 are exact in a float, so they really test the tie. With snapping off
// the point comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShelterPlacementSnap,
    ::testing::Values(SnapCase{"HalfGoesDownToEven", 1.0f, true, {2.5f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
                      SnapCase{"HalfGoesUpToEven", 1.0f, true, {3.5f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},
                      SnapCase{
                          "BothMapAxesSnapDepthStays", 1.0f, true, {1.2f, -2.6f, 0.7f}, {1.0f, -3.0f, 0.7f}},
                      SnapCase{"CoarserGrid", 2.0f, true, {3.1f, 4.9f, 0.0f}, {4.0f, 4.0f, 0.0f}},
                      SnapCase{"SnapOff", 1.0f, false, {3.1f, 4.9f, 0.0f}, {3.1f, 4.9f, 0.0f}}),
    TestSupport::ByName());

// The match is case-sensitive and includes the underscore: "Building_x" and the bare "crop" both
// fall through to "decoration", as does an unlisted prefix such as "tool_".
TEST(ShelterPlacementType, FollowsTheIdsPrefixAlone) {
    EXPECT_EQ(ShelterObjectPlacement::DetermineObjectType("building_workbench"), "building");
    EXPECT_EQ(ShelterObjectPlacement::DetermineObjectType("crop_wheat"), "crop");
    EXPECT_EQ(ShelterObjectPlacement::DetermineObjectType("tool_axe"), "decoration");
    EXPECT_EQ(ShelterObjectPlacement::DetermineObjectType("Building_x"), "decoration");
    EXPECT_EQ(ShelterObjectPlacement::DetermineObjectType("crop"), "decoration");
}

}  // namespace
