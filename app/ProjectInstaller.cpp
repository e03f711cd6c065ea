#include "app/ProjectInstaller.h"

#include "game/backend/Services/MetaserverService.h"
#include "game/backend/Services/NakamaService.h"
#include "game/backend/Services/PlayerProgressService.h"
#include "game/backend/Services/ThemeService.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Logging/GameLogger.h"
#include "game/core/Services/ConfigService.h"
#include "game/maps/Services/AssetBundleManager.h"
#include "game/maps/Services/MapLoaderService.h"
#include "game/maps/Services/MapReadyGate.h"
#include "game/maps/Services/MapStreamingHandler.h"
#include "game/match/MatchEvents/MatchEventHandler.h"
#include "game/match/Services/BinaryClientInputEncoder.h"
#include "game/match/Services/BinaryProtocolLayout.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManagerProvider.h"
#include "game/scenes/RaidLauncher/RaidLauncher.h"
#include "game/screens/LoadingScreen/LoadingScreenService.h"
#include "game/screens/Update/AppUpdatePrompt.h"

namespace App {

// The registry in its fixed order. Constructor dependencies are listed after the implementation;
// the other dependencies are injected fields, filled through each implementation's Inject.
void ProjectInstaller::InstallBindings(Engine::Di::Container& container) const {
    // 1. ILogger
    container.Bind<Logging::ILogger, Logging::GameLogger>();
    // 2. INakamaService: disposed with the container
    container.Bind<Network::IClientInputEncoder, Network::Binary::BinaryClientInputEncoder>();
    container.Bind<Interfaces::INakamaService, Services::NakamaService, Logging::ILogger,
                   Network::IClientInputEncoder>();
    // 3. IConfigService
    container.Bind<Services::IBinaryProtocolLayout, Network::Binary::BinaryProtocolLayout>();
    container.Bind<Services::IConfigService, Services::ConfigService, Services::IBinaryProtocolLayout>();
    // 4. IPlayerProgressService: injects nakamaService
    container.Bind<Interfaces::IPlayerProgressService, Services::PlayerProgressService>();
    // 5. IEventBus
    container.Bind<Services::IEventBus, Services::EventBus>();
    // 6. INetworkingManager: injects eventBus, matchmakingService, nakamaService; disposed
    container.Bind<Interfaces::INetworkingManager, Services::NetworkingManager>();
    // 7. IMatchmakingService: injects nakamaService, eventBus, playerSpawnManagerProvider,
    //    matchEventHandler, configService
    container.Bind<Interfaces::IMatchmakingService, Services::MatchmakingService>();
    // 8. IPlayerSpawnManagerProvider
    container.Bind<Interfaces::IPlayerSpawnManagerProvider, Services::PlayerSpawnManagerProvider>();
    // 9. IMatchEventHandler: injects nakamaService, eventBus, playerSpawnManagerProvider, configService;
    //    the matchmaking service disposes it (the container's own call on quit only unsubscribes again)
    container.Bind<Interfaces::IMatchEventHandler, Network::MatchEventHandler>();
    // 10. IMetaserverService
    container.Bind<Interfaces::IMetaserverService, Services::MetaserverService>();
    // 11. IAssetBundleManager
    container.Bind<Interfaces::IAssetBundleManager, Services::AssetBundleManager>();
    // 12. IMapLoaderService
    container.Bind<Interfaces::IMapLoaderService, Services::MapLoaderService, Interfaces::IMetaserverService,
                   Interfaces::IAssetBundleManager>();
    // 13. IMapReadyGate
    container.Bind<Interfaces::IMapReadyGate, Services::MapReadyGate>();
    // 14. IMapStreamingHandler: disposed with the container
    container.Bind<Interfaces::IMapStreamingHandler, Services::MapStreamingHandler, Services::IEventBus>();
    // 15. IRaidLauncher
    container.Bind<Interfaces::IRaidLauncher, Services::RaidLauncher, Interfaces::IMetaserverService,
                   Interfaces::IMatchmakingService>();
    // 16. IThemeService
    container.Bind<Interfaces::IThemeService, Services::ThemeService>();
    // The screens the scene boots and the update service show without building them.
    container.Bind<Ui::LoadingScreen::ILoadingScreenService, Ui::LoadingScreen::LoadingScreenService>();
    container.Bind<Ui::Update::IAppUpdatePrompt, Ui::Update::AppUpdatePrompt>();
}

}  // namespace App
