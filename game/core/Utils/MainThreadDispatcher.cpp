#include "game/core/Utils/MainThreadDispatcher.h"

#include "engine/async/Task.h"
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"

#include <concurrentqueue/concurrentqueue.h>

#include <exception>

namespace Utils {
namespace {

using Queue = moodycamel::ConcurrentQueue<std::function<void()>>;

// Made on first use and never replaced or cleared: producers may run before Initialize.
Queue& GetQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

Engine::Scene::Ref<MainThreadDispatcher> MainThreadDispatcher::instance;

void MainThreadDispatcher::Initialize() {
    if (instance) {
        return;
    }
    Engine::Scene::GameObject& holder = Engine::Scene::GameObject::Create(OBJECT_NAME);
    Engine::Scene::Object::DontDestroyOnLoad(holder);
    instance = &holder.AddComponent<MainThreadDispatcher>();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) {
        return;
    }
    GetQueue().enqueue(std::move(action));
}

void MainThreadDispatcher::Drain() {
    Queue& queue = GetQueue();
    std::function<void()> action;
    while (queue.try_dequeue(action)) {
        try {
            action();
        } catch (...) {
            Engine::Console::Error("[MainThreadDispatcher] Exception: " +
                                   Engine::Async::DescribeException(std::current_exception()));
        }
        action = nullptr;  // release what the action captured before waiting for the next one
    }
}

void MainThreadDispatcher::Update() {
    Drain();
}

}  // namespace Utils
