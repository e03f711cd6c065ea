#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/maps/interfaces/IMapLoaderService.h"

#include <set>
#include <string>
#include <vector>

namespace TestSupport {

// The map loader as a test programs it: the slugs in `available` are available; each LoadMapAsync is
// recorded and stays in flight until the test calls Progress, Finish (with a map root or none) or
// Throw. Main thread only.
class FakeMapLoaderService final : public Interfaces::IMapLoaderService {
public:
    std::set<std::string> available;
    std::vector<std::string> loads;

    bool IsCatalogLoaded() const override { return true; }
    std::optional<std::string> CatalogVersion() const override { return std::nullopt; }
    Engine::Async::Task<bool> CheckForUpdatesAsync() override {
        return Engine::Async::Task<bool>::FromResult(false);
    }
    Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadMapAsync(
        std::string locationSlug, ProgressHandler handler) override {
        loads.push_back(std::move(locationSlug));
        onProgress = std::move(handler);
        pending = Engine::Async::CompletionSource<Engine::Scene::Ref<Engine::Scene::GameObject>>();
        return pending.GetTask();
    }
    bool IsMapAvailable(const std::string& locationSlug) const override {
        return available.contains(locationSlug);
    }
    void UnloadMap(const std::string&) override {}
    std::shared_ptr<const Models::ContentMapInfo> GetMapInfo(const std::string&) const override {
        return nullptr;
    }

    void Progress(float value) {
        if (onProgress) {
            onProgress(value);
        }
    }
    void Finish(Engine::Scene::GameObject* root) {
        pending.SetResult(root ? Engine::Scene::Ref<Engine::Scene::GameObject>(*root)
                               : Engine::Scene::Ref<Engine::Scene::GameObject>());
    }
    void Throw(const std::string& message) {
        pending.SetException(std::make_exception_ptr(std::runtime_error(message)));
    }

private:
    ProgressHandler onProgress;
    Engine::Async::CompletionSource<Engine::Scene::Ref<Engine::Scene::GameObject>> pending;
};

}  // namespace TestSupport
