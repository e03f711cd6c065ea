#pragma once
#include "engine/async/Task.h"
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
class IMatchmakingService;
class INakamaService;
class INetworkingManager;
}  // namespace Interfaces
namespace Services {
class IEventBus;
}
namespace Ui::LoadingScreen {
class ILoadingScreen;
class ILoadingScreenService;
}  // namespace Ui::LoadingScreen

namespace SceneBootLoaders {

// The online raid scene's boot, for a match the raid launcher has joined: resets the map-ready gate,
// loads the map of RaidSessionContext's location behind the loading screen, announces it, waits for
// its tiles, opens the gate, hides the screen and then starts the match networking. A raid without
// its map is not played: the screen says so, the match is left and the player goes back to the
// shelter, with the gate left closed. Leaving the scene or quitting leaves the match. Every injected
// service may be missing. Main thread only.
class RaidBootLoader final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "RaidBootLoader";
    static constexpr const char* LOCATION_TYPE = "raid";
    static constexpr const char* SHELTER_SCENE = "Shelter";
    static constexpr const char* MAP_FAILED_STATUS = "Карта рейда недоступна";
    // How long the map failure stays on the loading screen before the way back, in real seconds.
    static constexpr float MAP_FAILED_DISPLAY_SECONDS = 2.0f;

    void Inject(Engine::Di::Container& container) override;

    Engine::Scene::GameObject* LoadedMap() const { return loadedMap.Get(); }
    // The running start chain (empty before Start), for tests and diagnostics.
    const Engine::Async::Task<void>& Sequence() const { return sequence; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    Engine::Async::Task<void> Initialize();
    Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadMapAndPublishAsync(
        Engine::Scene::Ref<Ui::LoadingScreen::ILoadingScreen> screen);
    Engine::Async::Task<void> LeaveAfterMapFailureAsync(std::string failure);
    Engine::Async::Task<void> InitializeMultiplayer();

    std::shared_ptr<Ui::LoadingScreen::ILoadingScreenService> loadingScreenService;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;
    std::shared_ptr<Interfaces::INetworkingManager> networkingManager;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoaderService;
    std::shared_ptr<Interfaces::IMapReadyGate> mapReadyGate;
    std::shared_ptr<Services::IEventBus> eventBus;
    // Never called: held so that the streaming handler exists before the map is announced.
    std::shared_ptr<Interfaces::IMapStreamingHandler> streamingHandler;

    Engine::Scene::Ref<Engine::Scene::GameObject> loadedMap;
    Engine::Async::Task<void> sequence;
};

}  // namespace SceneBootLoaders
