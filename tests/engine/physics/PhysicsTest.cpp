/*
 * Tests 2D physics through scene objects: trigger callbacks, solid contacts, merged and concave
 * shapes, layers, and the point, ray and sphere queries. Most tests build their objects, let the
 * fixture's harness run frames with the physics hooks installed, then look at positions, logged
 * events or query results. Tests of movement depend on those frames, while several geometry checks
 * ask right after the colliders are set up. The last test uses no fixture and makes its own
 * runtimes, because it is about the order in which they are torn down.
 */
#include "engine/core/Runtime.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/CompositeCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Physics::BoxCollider2D;
using Engine::Physics::CircleCollider2D;
using Engine::Physics::CompositeCollider2D;
using Engine::Physics::Physics2D;
using Engine::Physics::PolygonCollider2D;
using Engine::Physics::Rigidbody2D;
using Engine::Physics::RigidbodyType2D;
using Engine::Scene::GameObject;

// Records the trigger callbacks its object receives.
class TriggerLog final : public Engine::Scene::Component {
public:
    // Kept in order of arrival, so a test can compare the whole sequence and notice a doubled or
    // missing callback.
    std::vector<std::string> events;

protected:
    // The name logged is the other object's, so the zone's log speaks of the player and the
    // player's log of the zone.
    void OnTriggerEnter2D(GameObject& other) override { events.push_back("enter " + other.Name()); }
    void OnTriggerExit2D(GameObject& other) override { events.push_back("exit " + other.Name()); }
};

// The harness takes its hooks when it is constructed, so they have to be filled in beforehand.
Engine::Scene::FrameHooks PhysicsHooks() {
    Engine::Scene::FrameHooks hooks;
    Physics2D::InstallHooks(hooks);
    return hooks;
}

// GoogleTest constructs a new fixture for each test, so each one gets its own harness, and it
// exists before the test body creates its first object.
class PhysicsTest : public ::testing::Test {
protected:
    void TearDown() override { harness.Teardown(); }
    TestSupport::FrameHarness harness{PhysicsHooks()};
};

TEST_F(PhysicsTest, TriggerEnterAndExitReachBothObjectsAfterTheStep) {
    GameObject& zone = GameObject::Create("zone");
    zone.AddComponent<BoxCollider2D>().SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<TriggerLog>();

    GameObject& player = GameObject::Create("player");
    player.transform().SetPosition({-1.5f, 0.0f});
    auto& body = player.AddComponent<Rigidbody2D>();
    player.AddComponent<CircleCollider2D>().SetRadius(0.25f);
    auto& playerLog = player.AddComponent<TriggerLog>();

    // The zone reaches x -0.5 and the player's circle only -1.25, so these frames must pass
    // without an event.
    harness.Step(3);
    EXPECT_TRUE(zoneLog.events.empty());

    body.MovePosition({0.0f, 0.0f});  // swept through one step
    // Callbacks follow a physics step, so the test waits up to 10 frames for them instead of
    // counting on an exact one.
    harness.RunUntil([&] { return !zoneLog.events.empty(); }, 10);
    EXPECT_EQ(zoneLog.events, std::vector<std::string>{"enter player"});
    EXPECT_EQ(playerLog.events, std::vector<std::string>{"enter zone"});
    EXPECT_NEAR(player.transform().Position().x, 0.0f, 1e-3f);

    player.transform().SetPosition({5.0f, 0.0f});  // a teleport of a dynamic body moves it too
    // At x 5 the circle's left edge is at 4.75, far outside the zone, so the second event has to
    // be the exit.
    harness.RunUntil([&] { return zoneLog.events.size() == 2; }, 10);
    ASSERT_EQ(zoneLog.events.size(), 2u);
    ASSERT_EQ(playerLog.events.size(), 2u);
    EXPECT_EQ(zoneLog.events.back(), "exit player");
    EXPECT_EQ(playerLog.events.back(), "exit zone");
}

TEST_F(PhysicsTest, ABodyTeleportedAfterItFellAsleepLeavesAndEntersTriggers) {
    GameObject& zone = GameObject::Create("zone");
    zone.AddComponent<BoxCollider2D>().SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<TriggerLog>();
    GameObject& player = GameObject::Create("player");
    player.AddComponent<Rigidbody2D>();
    player.AddComponent<CircleCollider2D>().SetRadius(0.25f);
    harness.Step(3);
    ASSERT_EQ(zoneLog.events, std::vector<std::string>{"enter player"});

    harness.Step(120);  // two seconds at rest: the body sleeps
    player.transform().SetPosition({5.0f, 0.0f});
    harness.Step(3);
    // Lets the body come to rest again in its new place, so the way back into the zone also starts
    // from a sleeping body.
    harness.Step(120);
    player.transform().SetPosition({0.0f, 0.0f});
    harness.Step(3);
    // The full list is compared: a missed wake-up would leave out an event, and a repeated one
    // would add to it.
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter player", "exit player", "enter player"}));
}

TEST_F(PhysicsTest, SolidStaticBoxesStopADynamicBody) {
    GameObject& wall = GameObject::Create("wall");
    wall.transform().SetPosition({2.0f, 0.0f});
    wall.AddComponent<BoxCollider2D>().SetSize({1.0f, 4.0f});

    GameObject& player = GameObject::Create("player");
    auto& body = player.AddComponent<Rigidbody2D>();
    player.AddComponent<CircleCollider2D>().SetRadius(0.5f);
    body.SetVelocity({5.0f, 0.0f});
    harness.Step(60);
    // The wall's near face is at x 1.5 and the circle's radius is 0.5, so its centre must stop
    // near 1.0. Unhindered, it would get to about 5 in these 60 frames. The 0.05 allows for slight
    // overlap in the contact.
    EXPECT_LT(player.transform().Position().x, 1.0f + 0.05f);
    // The point is inside the wall, which reaches up to y 2, but above the player's circle, so the
    // wall is the only possible answer.
    EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 1.5f}), wall.GetComponent<BoxCollider2D>());
}

TEST_F(PhysicsTest, CompositeMergesRowsOfCellBoxesIntoOneShapePerRun) {
    GameObject& walls = GameObject::Create("walls");
    auto& composite = walls.AddComponent<CompositeCollider2D>();
    walls.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Static);
    // Cells x 0..2 in row 0 and x 0..2 in row 1, plus a lone cell at x 5 in row 0.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {5, 0}}) {
        auto& box = walls.AddComponent<BoxCollider2D>();
        box.SetUsedByComposite(true);
        // The half puts the box's centre in the middle of its cell, so cell (2, 1) covers x 2 to 3
        // and y 1 to 2.
        box.SetOffset({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        box.SetSize({1.0f, 1.0f});
    }
    composite.GenerateGeometry();
    // One shape for cells 0 to 2 of each row and one for the lone cell. Rows that touch are not
    // joined with each other, or there would be 2.
    EXPECT_EQ(composite.ShapeCount(), 3u);
    EXPECT_TRUE(composite.OverlapPoint({2.9f, 1.9f}));
    EXPECT_TRUE(composite.OverlapPoint({5.5f, 0.5f}));
    // Cells 3 and 4 of row 0 are empty; a run that bridged the gap would cover this point.
    EXPECT_FALSE(composite.OverlapPoint({4.0f, 0.5f}));
    for (BoxCollider2D* box : walls.GetComponents<BoxCollider2D>()) {
        // The boxes hand their area to the composite and keep no shapes themselves, so nothing
        // collides twice in the same place.
        EXPECT_EQ(box->ShapeCount(), 0u);
    }
}

TEST_F(PhysicsTest, ConcavePolygonsAreSplitIntoTrianglesThatCoverTheShape) {
    // An L shape, clockwise as a y-down editor would list it.
    const std::vector<Engine::Vector2> shape{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    const auto triangles = PolygonCollider2D::Triangulate(shape);
    // A simple polygon with n corners splits into n - 2 triangles, here 6 - 2 = 4.
    EXPECT_EQ(triangles.size(), 4u);

    GameObject& object = GameObject::Create("l");
    object.transform().SetPosition({10.0f, 10.0f});
    auto& polygon = object.AddComponent<PolygonCollider2D>();
    polygon.SetPoints(shape);
    // The points are relative to the object at (10, 10). The first two queries fall in the two
    // arms of the L, and the third, local (1.5, 1.5), in the notch that must stay open.
    EXPECT_TRUE(polygon.OverlapPoint({10.5f, 11.5f}));
    EXPECT_TRUE(polygon.OverlapPoint({11.5f, 10.5f}));
    EXPECT_FALSE(polygon.OverlapPoint({11.5f, 11.5f}));
}

TEST_F(PhysicsTest, LayersNamedAndIgnoredPairsPassThrough) {
    Physics2D::SetLayerName(8, "Walls");
    EXPECT_EQ(Physics2D::NameToLayer("Walls"), 8);
    EXPECT_EQ(Physics2D::NameToLayer("Nope"), -1);
    // The ghost is left on layer 0, so this pair covers it and the wall on layer 8.
    Physics2D::IgnoreLayerCollision(8, 0);

    GameObject& wall = GameObject::Create("wall");
    wall.SetLayer(8);
    wall.transform().SetPosition({2.0f, 0.0f});
    wall.AddComponent<BoxCollider2D>().SetSize({1.0f, 4.0f});
    GameObject& ghost = GameObject::Create("ghost");
    ghost.AddComponent<Rigidbody2D>().SetVelocity({5.0f, 0.0f});
    ghost.AddComponent<CircleCollider2D>().SetRadius(0.5f);
    harness.Step(60);
    // The same set-up as for a solid wall, where the body stops near x 1; past 4 it has gone right
    // through.
    EXPECT_GT(ghost.transform().Position().x, 4.0f);
}

// Without a harness: the objects of a runtime go before its physics worlds, so colliders and bodies
// still find their world while they are destroyed.
// The ray and sphere queries see the flat colliders as standing in their object's z plane.
TEST_F(PhysicsTest, RayFromAboveHitsTheNearestColliderOfTheMaskedLayersWhereItMeetsItsPlane) {
    // The ground spans -10 to 10 in x and y at z 0. The raised box spans x 2.5 to 3.5 at z -2, so
    // a ray going down at x 3.2 crosses both.
    GameObject& ground = GameObject::Create("ground");
    ground.AddComponent<BoxCollider2D>().SetSize({20.0f, 20.0f});
    GameObject& raised = GameObject::Create("raised");
    raised.transform().SetPosition({3.0f, 0.0f, -2.0f});
    raised.SetLayer(5);
    raised.AddComponent<BoxCollider2D>().SetIsTrigger(true);
    harness.Step();

    const Engine::Ray down{{3.2f, 0.1f, -10.0f}, {0.0f, 0.0f, 1.0f}};
    const auto all = Physics2D::Raycast(down, 1000.0f, Physics2D::ALL_LAYERS);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(&all->collider->gameObject(), &raised) << "the trigger in front is met first";
    // From z -10 to the raised box's plane at -2 is 8 units; the ground would be 10 away.
    EXPECT_FLOAT_EQ(all->distance, 8.0f);
    EXPECT_EQ(all->point, Engine::Vector3(3.2f, 0.1f, -2.0f));

    // The mask has one bit for each layer. 1u is layer 0 alone, so the raised box on layer 5 is
    // passed over and the ray goes on to the ground.
    const auto defaultOnly = Physics2D::Raycast(down, 1000.0f, 1u);
    ASSERT_TRUE(defaultOnly.has_value());
    EXPECT_EQ(&defaultOnly->collider->gameObject(), &ground);
    EXPECT_EQ(defaultOnly->point, Engine::Vector3(3.2f, 0.1f, 0.0f));

    // Five units bring the ray only to z -5, short of both planes.
    EXPECT_FALSE(Physics2D::Raycast(down, 5.0f, Physics2D::ALL_LAYERS)) << "beyond the length";
    EXPECT_FALSE(Physics2D::Raycast({{30.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}}, 1000.0f, 1u))
        << "off the map";
    EXPECT_FALSE(Physics2D::Raycast({{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}}, 1000.0f, 1u)) << "behind";
    // This ray stays at z -1 and never crosses the ground's plane, so there is no meeting point to
    // work out.
    EXPECT_FALSE(Physics2D::Raycast({{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}}, 1000.0f, 1u)) << "parallel";

    ground.GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast(down, 1000.0f, 1u)) << "a disabled collider is not hit";
}

TEST_F(PhysicsTest, SphereOverlapFindsTriggersAndSolidsItsCutTouches) {
    GameObject& box = GameObject::Create("box");
    box.transform().SetPosition({2.0f, 0.0f});
    box.AddComponent<BoxCollider2D>().SetIsTrigger(true);  // spans x 1.5 .. 2.5
    GameObject& disc = GameObject::Create("disc");
    disc.transform().SetPosition({0.0f, 3.0f, 0.4f});
    disc.AddComponent<CircleCollider2D>().SetRadius(0.25f);
    harness.Step();

    // Turns the found colliders into object names, so that a failure prints something readable and
    // an extra hit shows up too.
    auto names = [](const std::vector<Engine::Physics::Collider2D*>& colliders) {
        std::vector<std::string> result;
        for (const auto* collider : colliders) {
            result.push_back(collider->gameObject().Name());
        }
        return result;
    };
    // The box begins at x 1.5. From 1.1 the sphere reaches 1.6 and touches it; from 0.9 it reaches
    // only 1.4.
    EXPECT_EQ(names(Physics2D::OverlapSphere({1.1f, 0.0f, 0.0f}, 0.5f, 1u)), std::vector<std::string>{"box"});
    EXPECT_TRUE(Physics2D::OverlapSphere({0.9f, 0.0f, 0.0f}, 0.5f, 1u).empty());
    // 0.3 above the box's plane the cut of a 0.5 sphere is a 0.4 disc.
    EXPECT_EQ(names(Physics2D::OverlapSphere({1.15f, 0.0f, 0.3f}, 0.5f, 1u)),
              std::vector<std::string>{"box"});
    // With a cut radius of 0.4 this reaches x 1.45 and misses, although the full radius of 0.5
    // would have reached 1.55.
    EXPECT_TRUE(Physics2D::OverlapSphere({1.05f, 0.0f, 0.3f}, 0.5f, 1u).empty());
    // The disc's plane is 0.4 away, which leaves a cut of radius 0.3. It reaches y 2.8, and the
    // disc starts at 2.75.
    EXPECT_EQ(names(Physics2D::OverlapSphere({0.0f, 2.5f, 0.0f}, 0.5f, 1u)),
              std::vector<std::string>{"disc"});
    EXPECT_TRUE(Physics2D::OverlapSphere({0.0f, 3.0f, -0.2f}, 0.5f, 1u).empty()) << "0.6 from its plane";
    EXPECT_TRUE(Physics2D::OverlapSphere({1.1f, 0.0f, 0.0f}, 0.5f, 1u << 3).empty()) << "another layer";
}

TEST(PhysicsRuntimeTest, ObjectsWithBodiesGoBeforeTheWorldWhenTheRuntimeEnds) {
    {
        // Declared first in its own block, so the closing brace ends it with the objects, bodies
        // and colliders still in place.
        Engine::Runtime runtime;
        GameObject& player = GameObject::Create("player");
        player.AddComponent<Rigidbody2D>();
        player.AddComponent<CircleCollider2D>().SetRadius(0.5f);
        GameObject::Create("wall").AddComponent<BoxCollider2D>();
        // Both colliders stand at the origin and are found without a frame having run, which shows
        // that the world really held them before it ends.
        EXPECT_NE(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    }
    Engine::Runtime fresh;
    // A new runtime starts with an empty world: nothing from the previous one may still be found
    // at the origin.
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
}

}  // namespace
