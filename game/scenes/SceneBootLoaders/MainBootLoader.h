#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>

namespace Interfaces {
class IMapLoaderService;
class IMetaserverService;
class INakamaService;
class IPlayerProgressService;
class IThemeService;
}  // namespace Interfaces

namespace Services {
class IConfigService;
class IEventBus;
}  // namespace Services
namespace Events {
struct GameServerConnectionLostEvent;
}

namespace Ui::Auth {
class IAuthScreen;
}
namespace Ui::Hub {
class IHubScreen;
}
namespace Ui::Status {
class IConnectionErrorScreen;
}

namespace SceneBootLoaders {

// The start-up sequence of the main menu: theme, metaserver sign-in (the sign-in screen when no token
// is held), game-server sign-in with the five configuration documents, the content catalog check, and
// the hub. The steps run one after another, each awaited; the sequence runs on every entry into the
// scene. Main thread only.
class MainBootLoader final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "MainBootLoader";
    // The documents fetched from the game server, in this order.
    static constexpr const char* CONFIG_NAMES[] = {"some_config", "app_config", "enemy_config",
                                                   "player_config", "maps_config"};

    void Inject(Engine::Di::Container& container) override;

    // The running sequence (empty before Start), for tests and diagnostics.
    const Engine::Async::Task<void>& Sequence() const { return sequence; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Async::Task<void> Initialize();
    Engine::Async::Task<void> LoadTheme();
    Engine::Async::Task<void> AuthenticateMetaserver();
    Engine::Async::Task<bool> InitNakama();
    bool NakamaCheckInject();
    Engine::Async::Task<void> LoadConfig();
    Engine::Async::Task<void> CheckContentUpdates();
    void ShowHub();
    // The player would otherwise face an empty screen with no word of what happened.
    void ShowGameServerFailure();
    // A match's realtime connection was lost: the same notice, so the player is not left in a dead match.
    void OnConnectionLost(const Events::GameServerConnectionLostEvent& evt);

    std::shared_ptr<Interfaces::INakamaService> nakamaService;
    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Services::IConfigService> configService;
    std::shared_ptr<Interfaces::IPlayerProgressService> playerProgressService;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoaderService;
    std::shared_ptr<Interfaces::IThemeService> themeService;
    std::shared_ptr<Services::IEventBus> eventBus;

    Engine::Scene::Ref<Ui::Auth::IAuthScreen> authScreen;
    Engine::Scene::Ref<Ui::Hub::IHubScreen> hubScreen;
    Engine::Scene::Ref<Ui::Status::IConnectionErrorScreen> connectionErrorScreen;
    Engine::Async::Task<void> sequence;
};

}  // namespace SceneBootLoaders
