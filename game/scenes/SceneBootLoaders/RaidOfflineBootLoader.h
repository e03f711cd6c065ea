#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>

namespace Engine::Di {
class Container;
}
namespace Engine::Scene {
class GameObject;
}
namespace Interfaces {
class IMapLoaderService;
class IMapReadyGate;
class IMapStreamingHandler;
}  // namespace Interfaces
namespace Network {
class PlayerSpawnManager;
}
namespace Services {
class IEventBus;
}
namespace Ui::LoadingScreen {
class ILoadingScreen;
class ILoadingScreenService;
}  // namespace Ui::LoadingScreen

namespace SceneBootLoaders {

// The offline raid scene's boot: resets the map-ready gate, loads the map of RaidSessionContext's
// location behind the loading screen, announces it, waits for its tiles, opens the gate and spawns the
// local player at one of the map's "spawn_player_*" points (else "spawn_player", else the origin)
// through the scene's player spawn manager, then hides the screen. No match, no socket. Every injected
// service may be missing. Main thread only.
class RaidOfflineBootLoader final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "RaidOfflineBootLoader";
    static constexpr const char* LOCATION_TYPE = "raid_offline";

    void Inject(Engine::Di::Container& container) override;

    // Designer setting; when not set, the scene's spawn manager is looked up when it is needed.
    Engine::Scene::Ref<Network::PlayerSpawnManager> playerSpawnManager;

    Engine::Scene::GameObject* LoadedMap() const { return loadedMap.Get(); }
    // Where the local player was spawned; the origin before the spawn.
    Engine::Vector2 SpawnPosition() const { return spawnPosition; }
    // The running start chain (empty before Start), for tests and diagnostics.
    const Engine::Async::Task<void>& Sequence() const { return sequence; }

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Async::Task<void> Initialize();
    Engine::Async::Task<void> PrepareBehindScreenAsync(
        std::string slug, Engine::Scene::Ref<Ui::LoadingScreen::ILoadingScreen> screen);
    void SpawnLocalPlayer();

    std::shared_ptr<Ui::LoadingScreen::ILoadingScreenService> loadingScreenService;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoaderService;
    std::shared_ptr<Interfaces::IMapReadyGate> mapReadyGate;
    std::shared_ptr<Services::IEventBus> eventBus;
    // Never called: held so that the streaming handler exists before the map is announced.
    std::shared_ptr<Interfaces::IMapStreamingHandler> streamingHandler;

    Engine::Scene::Ref<Engine::Scene::GameObject> loadedMap;
    Engine::Vector2 spawnPosition;
    Engine::Async::Task<void> sequence;
};

}  // namespace SceneBootLoaders
