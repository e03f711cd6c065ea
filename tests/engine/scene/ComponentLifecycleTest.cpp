/*
 * Checks the order and timing of component callbacks by comparing a shared log with the exact
 * sequence expected. Recorder components append their name and the callback to the log, and the
 * harness runs frames of a chosen length, which decides whether a fixed step takes place. The
 * tests clear the log between phases, so a comparison covers just the calls since the last clear.
 * Small helper components change the scene, throw or destroy objects in the middle of a pass, to
 * show that the remaining components are still served correctly.
 */
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace SceneTests {
namespace {

using Engine::Scene::Component;
using Engine::Scene::GameObject;
using Engine::Scene::Object;
using Engine::Scene::Ref;
using TestSupport::FrameHarness;

// Frames of exactly one fixed step each keep the logs deterministic.
constexpr double ONE_FIXED_STEP = 0.02;

TEST(ComponentLifecycle, CallbacksFollowTheEngineOrderOverAComponentsLife) {
    Log log;  // outlives the harness, whose teardown still calls back
    FrameHarness harness;
    GameObject& object = GameObject::Create("A");

    object.AddComponent<Recorder>("a", log);
    // Both calls happen inside AddComponent, before any frame has run, because the object is
    // active.
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));

    log.clear();
    harness.Step(2, ONE_FIXED_STEP);
    // Start comes once, ahead of the first fixed step, and is missing from the second frame.
    EXPECT_EQ(log, (Log{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.FixedUpdate", "a.Update",
                        "a.LateUpdate"}));

    log.clear();
    object.SetActive(false);
    // A whole frame passes while the object is inactive and adds nothing to the log. Activating it
    // again brings OnEnable but no second Start.
    harness.Step(1, ONE_FIXED_STEP);
    object.SetActive(true);
    harness.Step(1, ONE_FIXED_STEP);
    EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    log.clear();
    Object::Destroy(object);
    EXPECT_TRUE(log.empty()) << "destruction callbacks wait for the end of the frame";
    harness.Step(1, ONE_FIXED_STEP);
    EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnDestroy"}));
}

// Covers three ways of being held back: a disabled component on an inactive parent, an enabled one
// on a child that is inactive through that parent, and one on an object that is not activated at
// all.
TEST(ComponentLifecycle, InactiveObjectsAndDisabledComponentsWaitForActivation) {
    Log log;  // outlives the harness, whose teardown still calls back
    FrameHarness harness;
    GameObject& parent = GameObject::Create("P");
    parent.SetActive(false);
    GameObject& child = GameObject::Create("C", &parent.transform());
    Recorder& onParent = parent.AddComponent<Recorder>("p", log);
    onParent.SetEnabled(false);
    child.AddComponent<Recorder>("c", log);
    GameObject& neverActive = GameObject::Create("N");
    neverActive.SetActive(false);
    neverActive.AddComponent<Recorder>("n", log);

    harness.Step(1, ONE_FIXED_STEP);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"p.Awake", "c.Awake", "c.OnEnable"}))
        << "Awake even when disabled, OnEnable only when enabled";

    log.clear();
    harness.Step(1, ONE_FIXED_STEP);
    EXPECT_EQ(log, (Log{"c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));

    log.clear();
    onParent.SetEnabled(true);
    harness.Step(1, ONE_FIXED_STEP);
    // The component enabled late starts before any update of this frame, yet runs after "c" in the
    // update passes although its object is the parent: being enabled later put it behind.
    EXPECT_EQ(log, (Log{"p.OnEnable", "p.Start", "c.FixedUpdate", "p.FixedUpdate", "c.Update", "p.Update",
                        "c.LateUpdate", "p.LateUpdate"}));

    log.clear();
    Object::DestroyImmediate(neverActive);
    EXPECT_TRUE(log.empty()) << "a component that never woke gets no OnDestroy";
}

// Mutates the scene from inside the Update pass: spawns an object, destroys an object deferred and a
// component at once, both of which come later in the same pass.
class Mutator final : public Component {
public:
    Mutator(Log& target, GameObject& deferredVictim, GameObject& immediateHolder)
        : log(target), deferred(deferredVictim), holder(immediateHolder) {}

    // The mutator does nothing until armed, so that one frame can first start all the components
    // and the next shows the mutation alone.
    void Arm() { armed = true; }

protected:
    void Update() override {
        if (!armed) {
            return;
        }
        // Disarmed before acting, so the mutation happens once. A second round would find the
        // holder's Recorder gone and dereference a null pointer.
        armed = false;
        // Awake and OnEnable run inside this call, but the new component gets no Start or Update
        // in the current pass.
        GameObject::Create("Spawned").AddComponent<Recorder>("spawned", log);
        Destroy(*deferred);
        DestroyImmediate(*holder->GetComponent<Recorder>());
    }

private:
    Log& log;
    Ref<GameObject> deferred;
    Ref<GameObject> holder;
    bool armed = false;
};

TEST(ComponentLifecycle, CallbacksMayAddAndDestroyDuringAPass) {
    Log log;  // outlives the harness, whose teardown still calls back
    FrameHarness harness;
    GameObject& deferredVictim = GameObject::Create("Deferred");
    GameObject& holder = GameObject::Create("Holder");
    // Added before the two recorders, so its Update runs ahead of theirs. Were it added last, both
    // would have updated before being destroyed, and the log below would differ.
    Mutator& mutator = GameObject::Create("Mutator").AddComponent<Mutator>(log, deferredVictim, holder);
    deferredVictim.AddComponent<Recorder>("deferred", log);
    holder.AddComponent<Recorder>("immediate", log);
    harness.Step(1, 0.001);  // everything has started; no fixed step yet
    log.clear();
    mutator.Arm();

    harness.Step(1, 0.001);
    // The immediate victim's callbacks come from within the Update pass, the deferred one's after
    // the passes have ended, which is why they stand last.
    EXPECT_EQ(log, (Log{"spawned.Awake", "spawned.OnEnable", "immediate.OnDisable", "immediate.OnDestroy",
                        "deferred.OnDisable", "deferred.OnDestroy"}))
        << "neither victim updates after being destroyed, and the new component waits for its Start";
    EXPECT_EQ(holder.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("Deferred"), nullptr);

    log.clear();
    harness.Step(1, 0.001);
    EXPECT_EQ(log, (Log{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

class Thrower final : public Component {
protected:
    void Update() override { throw std::runtime_error("boom in update"); }
};

TEST(ComponentLifecycle, AThrowingCallbackIsReportedAndTheFrameGoesOn) {
    Log log;  // outlives the harness, whose teardown still calls back
    FrameHarness harness;
    // Created ahead of the good object, so the exception is thrown before that one's Update and
    // would cut it off if it escaped the pass.
    GameObject::Create("Bad").AddComponent<Thrower>();
    GameObject::Create("Good").AddComponent<Recorder>("good", log);
    Engine::ConsoleCapture console;
    log.clear();

    harness.Step(1, 0.001);

    EXPECT_EQ(log, (Log{"good.Start", "good.Update", "good.LateUpdate"}));
    EXPECT_TRUE(console.Contains("boom in update"));
    // The report names the callback as well as the message; the message itself has "update" in
    // lower case and cannot satisfy this check.
    EXPECT_TRUE(console.Contains("Update"));
}

// Destroys whatever enters its trigger, at once.
class Crusher final : public Component {
protected:
    // The object ends while the sender may still have components to tell about it, so delivery
    // must notice that the contact is gone.
    void OnTriggerEnter2D(GameObject& other) override { DestroyImmediate(other); }
};

TEST(ComponentLifecycle, TriggersReachWokenComponentsEvenDisabledOnesWhileTheContactLives) {
    Log log;
    FrameHarness harness;
    GameObject& zone = GameObject::Create("Zone");
    zone.AddComponent<Recorder>("enabled", log);
    // Disabled after being added to an active object, so it has already had its Awake. That is
    // what makes it eligible for triggers.
    zone.AddComponent<Recorder>("disabled", log).SetEnabled(false);
    GameObject& visitor = GameObject::Create("Visitor");
    log.clear();

    zone.SendTriggerEnter2D(visitor);
    zone.SendTriggerExit2D(visitor);
    EXPECT_EQ(log, (Log{"enabled.TriggerEnter:Visitor", "disabled.TriggerEnter:Visitor",
                        "enabled.TriggerExit:Visitor", "disabled.TriggerExit:Visitor"}));

    log.clear();
    GameObject& pit = GameObject::Create("Pit");
    pit.AddComponent<Crusher>();
    pit.AddComponent<Recorder>("after", log);
    log.clear();
    // The Crusher was added before the Recorder and so hears first, leaving nothing to report to
    // "after". The visitor reference is dead from here on, which is why the last trigger below
    // sends the pit instead.
    pit.SendTriggerEnter2D(visitor);
    EXPECT_TRUE(log.empty()) << "the contact was destroyed by an earlier component";
    zone.SetActive(false);
    zone.SendTriggerEnter2D(pit);
    // One OnDisable, since the other component was already disabled when the object was switched
    // off.
    EXPECT_EQ(log, (Log{"enabled.OnDisable"})) << "an inactive object hears no trigger";
}

}  // namespace
}  // namespace SceneTests
