#include "app/ProjectInstaller.h"

#include "engine/platform/PersistentDataPath.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Logging/GameLogger.h"
#include "game/core/Services/ConfigService.h"
#include "game/maps/interfaces/IAssetBundleManager.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/maps/interfaces/IMapStreamingHandler.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProjectInstaller, RegistersLazySingleInstancesByTheirContractOnly) {
    Engine::Di::Container container;
    App::ProjectInstaller().InstallBindings(container);
    EXPECT_FALSE(container.IsCreated<Logging::ILogger>());
    EXPECT_FALSE(container.IsCreated<Services::IConfigService>());
    EXPECT_FALSE(container.IsCreated<Services::IEventBus>());

    const auto logger = container.Resolve<Logging::ILogger>();
    EXPECT_NE(dynamic_cast<Logging::GameLogger*>(logger.get()), nullptr);
    EXPECT_EQ(container.Resolve<Logging::ILogger>(), logger);
    EXPECT_NE(dynamic_cast<Services::ConfigService*>(container.Resolve<Services::IConfigService>().get()),
              nullptr);
    EXPECT_EQ(container.Resolve<Services::IEventBus>(), container.Resolve<Services::IEventBus>());

    // Answering for the contract only, not for the implementation type.
    EXPECT_FALSE(container.HasBinding<Services::EventBus>());
    EXPECT_FALSE(container.HasBinding<Logging::GameLogger>());
}

TEST(ProjectInstaller, SceneContainersShareTheApplicationInstances) {
    Engine::Di::Container project;
    App::ProjectInstaller().InstallBindings(project);
    auto first = project.CreateChild();
    auto second = project.CreateChild();
    EXPECT_EQ(first->Resolve<Services::IEventBus>(), second->Resolve<Services::IEventBus>());
    EXPECT_EQ(first->Resolve<Services::IConfigService>(), project.Resolve<Services::IConfigService>());
}

}  // namespace

namespace {

TEST(ProjectInstaller, CreatesConstructorDependenciesFirstAndOnlyWhatIsAskedFor) {
    const TestSupport::TempFolder data;
    Engine::Platform::PersistentDataPath::Set(data.Path());
    Engine::Di::Container project;
    App::ProjectInstaller().InstallBindings(project);
    EXPECT_TRUE(project.HasBinding<Interfaces::IMapLoaderService>());
    EXPECT_TRUE(project.HasBinding<Interfaces::IMatchmakingService>());

    (void)project.Resolve<Interfaces::IMapLoaderService>();
    EXPECT_TRUE(project.IsCreated<Interfaces::IMetaserverService>());
    EXPECT_TRUE(project.IsCreated<Interfaces::IAssetBundleManager>());
    EXPECT_FALSE(project.IsCreated<Interfaces::INakamaService>());
    EXPECT_FALSE(project.IsCreated<Interfaces::IMatchmakingService>());

    // The streaming handler subscribes on construction; disposing the container twice is harmless.
    (void)project.Resolve<Interfaces::IMapStreamingHandler>();
    project.Resolve<Interfaces::INakamaService>()->Dispose();
    project.Dispose();
    project.Dispose();
    Engine::Platform::PersistentDataPath::Set({});
}

}  // namespace
