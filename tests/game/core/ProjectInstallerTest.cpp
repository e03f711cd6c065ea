#include "app/ProjectInstaller.h"

#include "game/core/Events/EventBus.h"
#include "game/core/Logging/GameLogger.h"
#include "game/core/Services/ConfigService.h"

#include <gtest/gtest.h>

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
