/*
 * Checks how position, rotation and scale combine through a chain of parents, and what a change of
 * parent does to an object. Rotation is a single angle in degrees. Reparenting keeps the world
 * placement by default, takes on the new parent's scene and active state, and is refused when it
 * would make a loop.
 */
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SceneTests {
namespace {

using Engine::Vector3;
using Engine::Scene::GameObject;
using Engine::Scene::Object;
using Engine::Scene::Transform;
using TestSupport::FrameHarness;

// Rotated values come from rounded sines and cosines, so they are compared with a tolerance rather
// than exactly.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Transform, WorldValuesComposeThroughRotatedAndScaledParents) {
    FrameHarness harness;
    Transform& parent = GameObject::Create("Parent").transform();
    parent.SetPosition({10.0f, 0.0f, 1.0f});
    parent.SetLocalRotation(90.0f);
    parent.SetLocalScale({2.0f, 2.0f, 1.0f});
    Transform& child = GameObject::Create("Child", &parent).transform();
    child.SetLocalPosition({1.0f, 0.0f});
    child.SetLocalRotation(10.0f);

    // The local point (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (10,
    // 0, 1), which gives (10, 2, 1).
    ExpectNear(child.Position(), {10.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(child.Rotation(), 100.0f);
    ExpectNear(child.LossyScale(), {2.0f, 2.0f, 1.0f});

    child.SetPosition({10.0f, 4.0f, 1.0f});
    // The same steps backwards: the offset from the parent is (0, 4), turning it back gives (4,
    // 0), and dividing by the scale gives (2, 0).
    ExpectNear(child.LocalPosition(), {2.0f, 0.0f, 0.0f});
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.3f, -0.7f})), {0.3f, -0.7f, 0.0f});
}

TEST(Transform, SetParentKeepsTheWorldPlacementUnlessAskedNotTo) {
    FrameHarness harness;
    Transform& parent = GameObject::Create("Parent").transform();
    parent.SetPosition({5.0f, 5.0f});
    parent.SetLocalRotation(45.0f);
    Transform& kept = GameObject::Create("Kept").transform();
    kept.SetPosition({1.0f, 2.0f});
    Transform& local = GameObject::Create("Local").transform();
    local.SetPosition({1.0f, 2.0f});

    kept.SetParent(&parent);
    // With false the local numbers stay as they are and are now read relative to the parent, so
    // the object moves in the world.
    local.SetParent(&parent, false);

    ExpectNear(kept.Position(), {1.0f, 2.0f, 0.0f});
    EXPECT_NEAR(kept.Rotation(), 0.0f, 1e-4f);
    ExpectNear(local.LocalPosition(), {1.0f, 2.0f, 0.0f});
    EXPECT_EQ(parent.ChildCount(), 2U);
    EXPECT_EQ(parent.Find("Local"), &local);
    EXPECT_EQ(GameObject::Find("Parent/Kept"), &kept.gameObject());

    kept.SetParent(nullptr);
    ExpectNear(kept.Position(), {1.0f, 2.0f, 0.0f});
    // The roots are the parent and the object just detached; the other one is still a child.
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 2U);
}

TEST(Transform, ParentInsideOwnSubtreeIsRefused) {
    FrameHarness harness;
    Transform& top = GameObject::Create("Top").transform();
    Transform& middle = GameObject::Create("Middle", &top).transform();
    Transform& bottom = GameObject::Create("Bottom", &middle).transform();
    Engine::ConsoleCapture console;

    // The new parent lies below the object itself, so accepting it would close a loop. The next
    // call tries the shortest such loop, an object as its own parent.
    top.SetParent(&bottom);
    top.SetParent(&top);

    EXPECT_EQ(top.Parent(), nullptr);
    EXPECT_EQ(console.Lines().size(), 2U);
    // A refused call leaves the existing chain as it was.
    EXPECT_EQ(top.Find("Middle/Bottom"), &bottom);
}

TEST(Transform, ReparentingFollowsTheNewParentsActivationAndScene) {
    Log log;
    FrameHarness harness;
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.SetActive(false);
    GameObject& kept = GameObject::Create("Kept");
    Object::DontDestroyOnLoad(kept);
    GameObject& moving = GameObject::Create("Moving");
    moving.AddComponent<Recorder>("moving", log);
    log.clear();

    moving.transform().SetParent(&hidden.transform());
    EXPECT_FALSE(moving.ActiveInHierarchy());
    moving.transform().SetParent(&kept.transform());

    // Going under the inactive parent disables the component and going under the active one
    // enables it again. The change of scene in the second move adds no entries of its own.
    EXPECT_EQ(log, (Log{"moving.OnDisable", "moving.OnEnable"}));
    EXPECT_TRUE(moving.ActiveInHierarchy());
    EXPECT_EQ(&moving.scene(), &harness.Scenes().PersistentScene());
}

}  // namespace
}  // namespace SceneTests
