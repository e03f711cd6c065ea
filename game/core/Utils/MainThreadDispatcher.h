#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <functional>

namespace Utils {

// Moves work from any thread to the main thread. Producers call Enqueue from any thread and never
// block; the one dispatcher component, kept across scene loads on "__MainThreadDispatcher", runs
// every queued action once per frame until the queue is empty, so an action queued during the drain
// still runs in that frame. Actions from one thread run in the order that thread queued them; an
// action that throws is reported on the console and the next one runs.
class MainThreadDispatcher final : public Engine::Scene::Component {
public:
    static constexpr const char* OBJECT_NAME = "__MainThreadDispatcher";

    // Creates the dispatcher object when there is none. Called once before the first scene loads.
    static void Initialize();
    // Callable from any thread; an empty action is ignored.
    static void Enqueue(std::function<void()> action);
    // The dispatcher component, or null before Initialize (or after it was destroyed).
    static MainThreadDispatcher* Instance() { return instance.Get(); }

protected:
    void Update() override;

private:
    // Runs queued actions until none is left. Main thread.
    static void Drain();

    static Engine::Scene::Ref<MainThreadDispatcher> instance;
};

}  // namespace Utils
