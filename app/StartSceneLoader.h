#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"

namespace App {

// Stands in for the web-publishing platform's start script on the first scene: after the scene's
// delay (real time) it loads the next scene in build order.
class StartSceneLoader final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "StartSceneLoader";

    explicit StartSceneLoader(float delaySeconds) : delay(delaySeconds) {}

protected:
    void Start() override;

private:
    Engine::Async::Task<void> LoadNextSceneAsync();

    float delay;
};

}  // namespace App
