/*
 * Checks when destroyed objects leave the scene, when their callbacks run and when a Ref to them
 * turns empty. Destroy takes its target out of play at once but leaves the callbacks and the end
 * of the Refs to the end of the frame, while DestroyImmediate does it all within the call. The
 * tests therefore look at the state between the request and the next harness step, and again after
 * it.
 */
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

namespace SceneTests {
namespace {

using Engine::Scene::Component;
using Engine::Scene::GameObject;
using Engine::Scene::Object;
using Engine::Scene::Ref;
using Engine::Scene::Transform;
using TestSupport::FrameHarness;

TEST(Destroy, DeferredDestroyTakesTheTreeOutOfPlayAtOnceAndEndsItsRefsAtFrameEnd) {
    Log log;
    FrameHarness harness;
    GameObject& parent = GameObject::Create("Parent");
    parent.AddComponent<Recorder>("parent", log);
    GameObject& child = GameObject::Create("Child", &parent.transform());
    child.AddComponent<Recorder>("child", log);
    Ref<GameObject> parentRef = parent;
    Ref<GameObject> childRef = child;
    // Refs to a component and a transform are held besides those to the objects, to show that
    // destroying the parent empties them for the whole tree below it.
    Ref<Recorder> componentRef = child.GetComponent<Recorder>();
    Ref<Transform> transformRef = child.transform();
    harness.Step();
    log.clear();

    Object::Destroy(parent);

    EXPECT_TRUE(parentRef && childRef && componentRef && transformRef) << "alive until the frame ends";
    // The child was not named in the request; it goes out of play through its parent, and searches
    // by name or by type no longer find it.
    EXPECT_FALSE(childRef->ActiveInHierarchy());
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_TRUE(log.empty());

    harness.Step();

    EXPECT_EQ(log, (Log{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}))
        << "no Update after the request; OnDisable of the whole tree before any OnDestroy";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 0U);
    EXPECT_EQ(harness.Scenes().EnabledComponentCount(), 0U);
}

#ifndef NDEBUG
TEST(DestroyDeathTest, DereferencingARefWhoseTargetIsDestroyedFailsAtTheCall) {
    // In this style the test program is run again for the death statement instead of being forked
    // midway. The harness and the Ref are built inside the statement, so they exist just in that
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FrameHarness harness;
            Ref<GameObject> ref = GameObject::Create("Gone");
            Object::Destroy(*ref);
            harness.Step();
            static_cast<void>(ref->Name());
        },
        "dereferencing an empty Ref");
}
#endif

// Does not derive from Component, so a Ref to it has to follow the life of a component through an
// unrelated type.
class IThing {
public:
    virtual ~IThing() = default;
};

// Being the second base, IThing usually sits at another address than the Recorder part, hence the
// cast in the comparison of pointers below.
class Thing final : public Recorder, public IThing {
public:
    using Recorder::Recorder;
};

TEST(Destroy, DestroyingAComponentKeepsItsObjectAndEmptiesRefsToItsInterfaces) {
    Log log;
    FrameHarness harness;
    GameObject& object = GameObject::Create("Holder");
    Thing& thing = object.AddComponent<Thing>("thing", log);
    object.AddComponent<Recorder>("other", log);
    Ref<IThing> byInterface = object.GetComponent<IThing>();
    ASSERT_EQ(byInterface.Get(), static_cast<IThing*>(&thing));
    harness.Step();
    log.clear();

    Object::Destroy(thing);
    // Still readable here, since the component lives until the step below; after that the
    // reference must not be used.
    EXPECT_FALSE(thing.IsActiveAndEnabled());
    harness.Step(1, 0.001);  // no fixed step

    EXPECT_FALSE(byInterface);
    EXPECT_EQ(object.GetComponent<IThing>(), nullptr);
    // A Thing is a Recorder too, so this count would be 2 if the destroyed one were still listed.
    EXPECT_EQ(object.GetComponents<Recorder>().size(), 1U);
    EXPECT_EQ(log, (Log{"other.Update", "other.LateUpdate", "thing.OnDisable", "thing.OnDestroy"}));
}

// Destroys another object from its own OnDestroy, as an owner of a spawned object does.
class Owner final : public Component {
public:
    explicit Owner(GameObject& ownedObject) : owned(ownedObject) {}

protected:
    void OnDestroy() override {
        // The owned object may have gone first, for instance when the whole scene is torn down,
        // and then the Ref is empty.
        if (owned) {
            Destroy(*owned);
        }
    }

private:
    Ref<GameObject> owned;
};

// The request for the owned object arises while the owner is already being destroyed at the end of
// the frame. It must be taken up in that same step rather than wait for another one.
TEST(Destroy, ObjectsDestroyedByDestructionCallbacksGoInTheSameFrame) {
    FrameHarness harness;
    GameObject& owned = GameObject::Create("Owned");
    GameObject& owner = GameObject::Create("Owner");
    owner.AddComponent<Owner>(owned);
    Ref<GameObject> ownedRef = owned;

    Object::Destroy(owner);
    harness.Step();

    EXPECT_FALSE(ownedRef);
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 0U);
}

TEST(Destroy, DestroyImmediateRunsTheCallbacksNowAndDestroyingTwiceIsHarmless) {
    Log log;
    FrameHarness harness;
    GameObject& object = GameObject::Create("Once");
    object.AddComponent<Recorder>("once", log);
    Ref<GameObject> ref = object;
    log.clear();

    Object::Destroy(object);
    // Overtakes the deferred request still waiting from the line above. The object reference is
    // dead afterwards, so the checks go through the Ref and the log. No frame has run, so there
    // was no Start, but OnDestroy still comes because the component had its Awake.
    Object::DestroyImmediate(object);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log, (Log{"once.OnDisable", "once.OnDestroy"}));

    harness.Step();  // the deferred request finds nothing left
    EXPECT_EQ(log.size(), 2U);
}

}  // namespace
}  // namespace SceneTests
