/*
 * Drives the engine one frame at a time by calling the SceneManager, the coroutine scheduler and
 * the optional hooks in a fixed order. A quit request only sets a flag; RunFrame looks at it after
 * the events and again after rendering, and DeliverQuit makes sure the scenes hear of it once. Run
 * goes on to Shutdown by itself, while a caller that steps frames with RunFrame has to call it.
 */
#include "engine/scene/FrameLoop.h"

#include "engine/async/ExitWork.h"
#include "engine/async/Scheduler.h"
#include "engine/core/Console.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

#include <string>

namespace Engine::Scene {

FrameLoop::FrameLoop(FrameHooks frameHooks)
    : hooks(std::move(frameHooks)), scenes(SceneManager::Instance()) {}

bool FrameLoop::RunFrame() {
    if (quitDelivered) {
        return false;
    }
    Time::Time::BeginFrame();
    if (hooks.pollEvents && !hooks.pollEvents()) {
        quitRequested = true;
    }
    if (quitRequested) {
        DeliverQuit();
        return false;
    }
    if (hooks.pauseChange) {
        if (const std::optional<bool> paused = hooks.pauseChange()) {
            SetPaused(*paused);
        }
    }
    if (hooks.processInput) {
        hooks.processInput();
    }

    // Start also runs before the fixed steps, so that what woke at the end of the last frame (a
    // loaded scene) has started before its first FixedUpdate.
    scenes.RunStart();
    while (Time::Time::FixedStepDue()) {
        Time::Time::ConsumeFixedStep();
        scenes.RunFixedUpdate();
        if (hooks.physicsStep) {
            hooks.physicsStep(Time::Time::FixedDeltaTime());
        }
        if (hooks.deliverTriggers) {
            hooks.deliverTriggers();
        }
    }
    scenes.RunStart();
    scenes.RunUpdate();
    Async::Scheduler::Main().RunFrame();
    scenes.RunLateUpdate();
    // Runs after the frame's updates and before render, so objects destroyed during them are gone
    // from the picture.
    scenes.ProcessDestroyed();
    scenes.ProcessPendingLoad();
    if (hooks.render) {
        hooks.render();
    }

    // Catches a RequestQuit made during the frame, which has by now been updated and rendered in
    // full.
    if (quitRequested) {
        DeliverQuit();
        return false;
    }
    return true;
}

void FrameLoop::Run() {
    while (RunFrame()) {
    }
    Shutdown();
}

void FrameLoop::SetPaused(bool paused) {
    if (paused == isPaused) {
        return;
    }
    isPaused = paused;
    scenes.SendApplicationPause(paused);
}

void FrameLoop::DeliverQuit() {
    if (quitDelivered) {
        return;
    }
    // Set before sending, so a callback that leads back here does not deliver the quit twice.
    quitDelivered = true;
    scenes.SendApplicationQuit();
}

bool FrameLoop::FinishExitWork(double boundSeconds, const std::function<void()>& idle) {
    const double start = Time::Time::RealtimeSinceStartupAsDouble();
    while (Async::ExitWork::Pending() > 0) {
        // Checked before idle and the pass, so a bound of 0 gives up at once when work is pending;
        // a long pass can overrun the bound.
        if (Time::Time::RealtimeSinceStartupAsDouble() - start >= boundSeconds) {
            std::string left;
            for (const std::string& name : Async::ExitWork::PendingNames()) {
                left += (left.empty() ? "" : ", ") + name;
            }
            Console::Warning("[FrameLoop] Exiting without waiting longer for: " + left);
            return false;
        }
        if (idle) {
            idle();
        }
        Async::Scheduler::Main().RunFrame();
    }
    return true;
}

void FrameLoop::Shutdown() {
    DeliverQuit();
    scenes.UnloadAll();
    Async::Scheduler::Main().Clear();
}

}  // namespace Engine::Scene
