#pragma once
#include <functional>
#include <optional>

namespace Engine::Scene {

class SceneManager;

// What the frame loop asks of the platform, input, physics and render layers. Every hook is optional;
// the scene facility never sees the layers behind them.
struct FrameHooks {
    // Drains platform events; false when the user asked to quit. May call FrameLoop::SetPaused.
    std::function<bool()> pollEvents;
    // The platform's pause state when it changed since the last frame (the window minimised or the
    // program sent to the background: true; back: false), read after the events; it becomes
    // SetPaused.
    std::function<std::optional<bool>()> pauseChange;
    // Runs the input callbacks of the frame.
    std::function<void()> processInput;
    // One physics step of the given length (seconds), after the FixedUpdate of that step.
    std::function<void(float)> physicsStep;
    // Delivers the trigger enter and exit events of the step that has just run.
    std::function<void()> deliverTriggers;
    std::function<void()> render;
};

// Runs frames in the engine's order: time; platform events; input; Start of components that have not
// started; the fixed steps the accumulated game time allows (FixedUpdate, physics step, triggers);
// Start of components enabled meanwhile; Update; resumption of waiting tasks; LateUpdate; destruction
// of what was destroyed during the frame; a pending scene load; render. Main thread only.
class FrameLoop final {
public:
    explicit FrameLoop(FrameHooks frameHooks = {});

    FrameHooks& Hooks() { return hooks; }

    // One frame. False once the application quits (the frame in which the quit is noticed delivers
    // OnApplicationQuit and stops there); every later call does nothing and returns false.
    bool RunFrame();
    // Frames until the application quits, then Shutdown.
    void Run();

    // Makes the current frame the last one; OnApplicationQuit is delivered at its end.
    void RequestQuit() { quitRequested = true; }
    bool HasQuit() const { return quitDelivered; }

    // Delivers OnApplicationPause(paused) to every enabled component on a change of the state.
    void SetPaused(bool paused);
    bool IsPaused() const { return isPaused; }

    // After the quit, before Shutdown: keeps resuming the main thread's coroutines (with the work other
    // threads hand over) until no exit work (Async::ExitWork) is left or boundSeconds of real time
    // have passed; idle runs between the passes (the program sleeps a little, a test moves its clock).
    // Whether all of it ended; what was left is logged.
    bool FinishExitWork(double boundSeconds, const std::function<void()>& idle);

    // After the quit: destroys every object of the loaded scene and the persistent ones, disposes the
    // scene containers and destroys every pending coroutine. Delivers OnApplicationQuit first when
    // the loop has not quit yet.
    void Shutdown();

private:
    void DeliverQuit();

    FrameHooks hooks;
    SceneManager& scenes;
    bool quitRequested = false;
    bool quitDelivered = false;
    bool isPaused = false;
};

}  // namespace Engine::Scene
