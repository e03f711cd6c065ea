#include "tests/support/FrameHarness.h"

#include "engine/async/Scheduler.h"
#include "engine/time/Time.h"

namespace TestSupport {

FrameHarness::FrameHarness(Engine::Scene::FrameHooks hooks)
    : clock(std::make_shared<Engine::Time::ManualClock>()), loop(std::move(hooks)) {
    Engine::Async::Scheduler::Main().Clear();
    Engine::Time::Time::SetClock(clock);
    if (Engine::Di::ProjectContext::Get() == nullptr) {
        Engine::Di::ProjectContext::Set(&project);
        installedProject = true;
    }
    // The first frame of a clock measures no time; run it here so that the test's first Step does.
    loop.RunFrame();
}

FrameHarness::~FrameHarness() {
    Teardown();
}

void FrameHarness::Step(int frames, double dt) {
    for (int frame = 0; frame < frames; ++frame) {
        clock->Advance(dt);
        loop.RunFrame();
    }
}

bool FrameHarness::RunUntil(const std::function<bool()>& predicate, int maxFrames, double dt) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (predicate()) {
            return true;
        }
        Step(1, dt);
    }
    return predicate();
}

bool FrameHarness::LoadScene(std::string_view name) {
    Scenes().LoadScene(name);
    Step();
    return Scenes().ActiveScene().Name() == name;
}

void FrameHarness::Teardown() {
    if (tornDown) {
        return;
    }
    tornDown = true;
    // Scenes first: their containers are children of the application container.
    Scenes().Reset();
    Engine::Async::Scheduler::Main().Clear();
    project.Dispose();
    if (installedProject && Engine::Di::ProjectContext::Get() == &project) {
        Engine::Di::ProjectContext::Set(nullptr);
    }
}

}  // namespace TestSupport
