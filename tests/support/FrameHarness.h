#pragma once
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"

#include <functional>
#include <memory>
#include <string_view>

namespace TestSupport {

// Drives engine frames for a test with a manual clock: Step advances the clock and runs frames, so
// minutes of waiting take milliseconds. It owns an engine runtime, current for its lifetime, so a test
// starts from a fresh world (no objects, scenes, templates, devices, physics worlds, UI registries,
// preferences or locales of an earlier test) and leaves nothing behind; it also drops the pending
// coroutines, installs its clock into Engine::Time and, when the application container is not set,
// installs its own (Project()) for its lifetime. Its destruction destroys every object, disposes the
// containers and clears the scheduler. Set-up that should reach the harness's world runs after the
// harness is made (declare the harness before the members that configure the engine). The constructor runs
// one frame (hooks included), so that the clock's first measured frame is the test's first Step. Main thread
// only; one harness at a time.
class FrameHarness final {
public:
    static constexpr double FRAME = 1.0 / 60.0;

    explicit FrameHarness(Engine::Scene::FrameHooks hooks = {});
    ~FrameHarness();
    FrameHarness(const FrameHarness&) = delete;
    FrameHarness& operator=(const FrameHarness&) = delete;

    Engine::Time::ManualClock& Clock() { return *clock; }
    Engine::Scene::FrameLoop& Loop() { return loop; }
    Engine::Scene::SceneManager& Scenes() { return runtime.Get<Engine::Scene::SceneManager>(); }
    // The application container the harness installed (unused when the test had set its own).
    Engine::Di::Container& Project() { return project; }

    // Advances the clock by dt, then runs one frame; frames times.
    void Step(int frames = 1, double dt = FRAME);
    // Steps until predicate holds, at most maxFrames frames; whether it held. The predicate is tested
    // before each frame and after the last.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames, double dt = FRAME);
    // Requests the scene and runs the frame that loads it; whether it is the active scene afterwards.
    bool LoadScene(std::string_view name);

    // Destroys every object and pending coroutine now (the destructor does it too). Idempotent.
    void Teardown();

private:
    Engine::Runtime runtime;
    std::shared_ptr<Engine::Time::ManualClock> clock;
    Engine::Di::Container project;
    bool installedProject = false;
    bool tornDown = false;
    Engine::Scene::FrameLoop loop;
};

}  // namespace TestSupport
