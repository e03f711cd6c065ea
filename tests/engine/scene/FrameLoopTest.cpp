/*
 * Runs whole frames through the harness and checks what the frame loop calls, in which order and
 * how often. Where order matters, hooks, components and coroutines write to one log, which is
 * cleared just before the measured frame and compared as a whole, so an extra call fails as surely
 * as a missing one. The cases cover the phase order, fixed steps from accumulated time, coroutines
 * whose component is destroyed, quitting with shutdown, and pausing.
 */
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace SceneTests {
namespace {

using Engine::Async::Task;
using Engine::Scene::Component;
using Engine::Scene::FrameHooks;
using Engine::Scene::GameObject;
using Engine::Scene::Object;
using Engine::Scene::Ref;
using Engine::Scene::Scene;
using TestSupport::FrameHarness;

// The hooks keep a reference to the log, so it must outlive the harness that is given them. The
// poll hook returns true because false makes the loop quit.
FrameHooks RecordingHooks(Log& log) {
    FrameHooks hooks;
    hooks.pollEvents = [&log] {
        log.push_back("events");
        return true;
    };
    hooks.processInput = [&log] { log.push_back("input"); };
    hooks.physicsStep = [&log](float step) { log.push_back("physics " + std::to_string(step)); };
    hooks.deliverTriggers = [&log] { log.push_back("triggers"); };
    hooks.render = [&log] { log.push_back("render"); };
    return hooks;
}

// The log comes as a pointer, which the coroutine copies into its own state; the log itself must
// outlive the task. The wait stands before the write, so starting the coroutine logs nothing and
// each entry marks one resumption.
Task<void> WriteEveryFrame(Log* log, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        co_await Engine::Async::NextFrame();
        log->push_back("task");
    }
}

// In its first armed Update: destroys a victim and asks for a scene.
class Phases final : public Component {
public:
    Phases(Log& target, GameObject& victimObject) : log(target), victim(victimObject) {}
    void Arm() { armed = true; }

protected:
    void FixedUpdate() override { log.push_back("FixedUpdate"); }
    void Update() override {
        log.push_back("Update");
        if (armed) {
            // Disarmed before acting, so later frames neither touch the destroyed victim nor ask
            // for the scene again.
            armed = false;
            Destroy(*victim);
            Engine::Scene::SceneManager::Instance().LoadScene("Next");
        }
    }
    void LateUpdate() override { log.push_back("LateUpdate"); }

private:
    Log& log;
    Ref<GameObject> victim;
    bool armed = false;
};

TEST(FrameLoop, OneFrameRunsItsPhasesInTheEngineOrder) {
    Log log;
    FrameHarness harness(RecordingHooks(log));
    harness.Scenes().RegisterScene("Next", [](Scene&) {});
    harness.Scenes().AddSceneLoadedListener(
        [&log](Scene& scene) { log.push_back("loaded " + scene.Name()); });
    GameObject& victim = GameObject::Create("Victim");
    victim.AddComponent<Recorder>("victim", log);
    GameObject& persistent = GameObject::Create("Persistent");
    // Kept apart from the scene being replaced, so the component survives the load that it
    // requests itself.
    Object::DontDestroyOnLoad(persistent);
    Phases& phases = persistent.AddComponent<Phases>(log, victim);
    // Gets the Start calls out of the way. At 0.001 s it is too short for a fixed step of 0.02 s;
    // the next frame brings the total to 0.021 s, which allows exactly one.
    harness.Step(1, 0.001);
    // Started after the warm-up frame, so its single wait ends within the measured frame.
    Task<void> task = WriteEveryFrame(&log, 1);
    phases.Arm();
    log.clear();

    harness.Step(1, 0.02);

    const std::string step = "physics " + std::to_string(Engine::Time::Time::FixedDeltaTime());
    // The task resumes between Update and LateUpdate. Both the destruction and the load requested
    // in Update are held back until LateUpdate is over, and both are finished before render.
    EXPECT_EQ(log, (Log{"events", "input", "victim.FixedUpdate", "FixedUpdate", step, "triggers",
                        "victim.Update", "Update", "task", "LateUpdate", "victim.OnDisable",
                        "victim.OnDestroy", "loaded Next", "render"}))
        << "the victim, destroyed in Update, has no LateUpdate";
    EXPECT_TRUE(task.IsSucceeded());
}

// The two vectors run in parallel: entry i of one belongs to entry i of the other, so they need
// the same length.
struct FixedStepCase {
    std::vector<double> frames;      // real seconds of each frame
    std::vector<int> stepsPerFrame;  // fixed steps each frame runs
};

// Builds the name from the frame times alone, so two cases with identical frames would get the
// same name, which GoogleTest does not accept within one suite. Each number passes through
// CaseName because a point is not allowed in a test name.
std::string FixedStepCaseName(const FixedStepCase& c) {
    std::string name = "Frames";
    for (const double seconds : c.frames) {
        std::ostringstream text;
        text << seconds;
        name += "_" + TestSupport::CaseName(text.str());
    }
    return name;
}

class FixedSteps : public testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedSteps, EachFrameRunsTheStepsItsAccumulatedTimeAllows) {
    int steps = 0;
    int fixedUpdates = 0;
    float lastStep = 0.0f;
    FrameHooks hooks;
    hooks.physicsStep = [&](float step) {
        ++steps;
        lastStep = step;
    };
    FrameHarness harness(hooks);
    class Counter final : public Component {
    public:
        explicit Counter(int& target) : count(target) {}

    protected:
        void FixedUpdate() override { ++count; }

    private:
        int& count;
    };
    GameObject::Create("Counter").AddComponent<Counter>(fixedUpdates);

    std::vector<int> observed;
    for (double frame : GetParam().frames) {
        // The hook counts over the whole run, so the difference from before the step gives the
        // count for this frame.
        const int before = steps;
        harness.Step(1, frame);
        observed.push_back(steps - before);
    }

    EXPECT_EQ(observed, GetParam().stepsPerFrame);
    // Each physics step must be matched by one FixedUpdate.
    EXPECT_EQ(fixedUpdates, steps);
    if (steps > 0) {
        EXPECT_FLOAT_EQ(lastStep, 0.02f);
    }
}

// With a step of 0.02 s, 0.1 s gives 5 steps. A frame of 0.03 s runs 1 and leaves 0.01 s, so the
// next has 0.04 s and runs 2. Four frames of 0.005 s reach 0.02 s only on the last. One second is
// cut to about 0.333 s, which holds 16 whole steps.
INSTANTIATE_TEST_SUITE_P(FrameLoop, FixedSteps,
                         testing::Values(FixedStepCase{{0.1}, {5}},            // a long frame
                                         FixedStepCase{{0.03, 0.03}, {1, 2}},  // the remainder carries over
                                         FixedStepCase{{0.005, 0.005, 0.005, 0.005}, {0, 0, 0, 1}},
                                         FixedStepCase{{1.0}, {16}}),
                         [](const auto& testCase) {
                             return FixedStepCaseName(testCase.param);
                         });  // capped at a third of a second

class Waiter final : public Component {
public:
    Waiter(std::string waiterLabel, Log& target) : label(std::move(waiterLabel)), log(target) {}

    // Uses the component's own members after the wait, so resuming it once the component is gone
    // would read freed memory. Its task therefore has to be cancelled together with the component.
    Task<void> WaitThenWrite() {
        co_await Engine::Async::WaitRealtime(1.0f);
        log.push_back(label + " resumed");
    }

private:
    std::string label;
    Log& log;
};

TEST(FrameLoop, MemberCoroutineOfADestroyedComponentIsNeverResumed) {
    Log log;
    FrameHarness harness;
    Waiter& doomed = GameObject::Create("Doomed").AddComponent<Waiter>("doomed", log);
    Waiter& survivor = GameObject::Create("Survivor").AddComponent<Waiter>("survivor", log);
    Task<void> doomedTask = doomed.WaitThenWrite();
    Task<void> survivorTask = survivor.WaitThenWrite();
    harness.Step(30);
    // Both coroutines are still waiting at this point, so the destruction hits one in mid-wait.
    Object::Destroy(doomed.gameObject());

    EXPECT_TRUE(harness.RunUntil([&] { return survivorTask.IsCompleted(); }, 120));
    // A few extra frames give a wrongly resumed coroutine the chance to show up in the log.
    harness.Step(5);

    EXPECT_EQ(log, (Log{"survivor resumed"}));
    EXPECT_TRUE(doomedTask.IsCanceled());
}

TEST(FrameLoop, QuitDeliversOnApplicationQuitAndShutdownDestroysEverything) {
    Log log;
    int frames = 0;
    FrameHooks hooks;
    // The count reaches 1 in the harness's own frame, 2 in the step below and 3 in the first
    // direct RunFrame; the fourth poll returns false and quits.
    hooks.pollEvents = [&frames] { return ++frames < 4; };  // the harness ran the first frame
    FrameHarness harness(hooks);
    GameObject::Create("InScene").AddComponent<Recorder>("scene", log);
    GameObject& kept = GameObject::Create("Kept");
    kept.AddComponent<Recorder>("kept", log);
    Object::DontDestroyOnLoad(kept);
    // Long enough to be still waiting at shutdown, which has to clear it from the scheduler.
    Task<void> pending = WriteEveryFrame(&log, 1000);
    harness.Step(1, 0.001);
    log.clear();

    EXPECT_TRUE(harness.Loop().RunFrame());
    log.clear();
    // RunFrame is called directly here, so the test moves the clock itself.
    harness.Clock().Advance(0.001);
    EXPECT_FALSE(harness.Loop().RunFrame());
    EXPECT_EQ(log, (Log{"scene.Quit", "kept.Quit"})) << "the quitting frame runs nothing else";
    EXPECT_TRUE(harness.Loop().HasQuit());

    log.clear();
    harness.Loop().Shutdown();
    // Objects of the loaded scene go before the persistent ones, and each is disabled before it is
    // destroyed.
    EXPECT_EQ(log, (Log{"scene.OnDisable", "scene.OnDestroy", "kept.OnDisable", "kept.OnDestroy"}));
    EXPECT_EQ(Engine::Async::Scheduler::Main().PendingCoroutines(), 0U);
    // After shutdown a further call reports that the loop is over.
    EXPECT_FALSE(harness.Loop().RunFrame());
}

TEST(FrameLoop, QuitRequestedDuringAFrameEndsItAfterRender) {
    Log log;
    FrameHarness harness(RecordingHooks(log));
    class Quitter final : public Component {
    public:
        explicit Quitter(Engine::Scene::FrameLoop& frameLoop) : loop(frameLoop) {}

    protected:
        void Update() override { loop.RequestQuit(); }

    private:
        Engine::Scene::FrameLoop& loop;
    };
    GameObject::Create("Quitter").AddComponent<Quitter>(harness.Loop());
    GameObject::Create("Listener").AddComponent<Recorder>("listener", log);
    log.clear();

    harness.Step(1, 0.001);

    // The request made in Update does not cut the frame short: LateUpdate and render still run,
    // and only then is the quit callback delivered. A frame of 0.001 s is too short for a fixed
    // step, so no physics entries appear.
    EXPECT_EQ(log, (Log{"events", "input", "listener.Start", "listener.Update", "listener.LateUpdate",
                        "render", "listener.Quit"}));
    EXPECT_TRUE(harness.Loop().HasQuit());
}

TEST(FrameLoop, PauseIsDeliveredOnEachChangeOnly) {
    Log log;
    FrameHarness harness;
    GameObject::Create("Listener").AddComponent<Recorder>("listener", log);
    // Drops the entries written while the component was being added.
    log.clear();

    harness.Loop().SetPaused(true);
    harness.Loop().SetPaused(true);
    harness.Loop().SetPaused(false);

    // Three calls give two entries, because the second true repeats the current state.
    EXPECT_EQ(log, (Log{"listener.Pause", "listener.Resume"}));
}

}  // namespace
}  // namespace SceneTests
