/*
 * Runs App::ProjectInstaller against a real container and checks the bindings that come out. Each
 * test builds its own container, calls InstallBindings on it, and then looks at it through
 * HasBinding, IsCreated and Resolve. The Registry tuple holds the expected contract and
 * implementation pairs as types, and ForEachRow replays them so that one test body covers the
 * whole table. The tests that go on to build services needing a data folder first point the static
 * PersistentDataPath at a temporary one and empty it again at the end.
 */
#include "app/ProjectInstaller.h"

#include "engine/platform/PersistentDataPath.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/INakamaService.h"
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
#include "game/maps/interfaces/IAssetBundleManager.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/maps/interfaces/IMapStreamingHandler.h"
#include "game/match/MatchEvents/MatchEventHandler.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Services/BinaryProtocolLayout.h"
#include "game/match/Services/MatchmakingService.h"
#include "game/match/Services/NetworkingManager.h"
#include "game/match/Spawning/PlayerSpawnManagerProvider.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/RaidLauncher/RaidLauncher.h"
#include "game/screens/LoadingScreen/LoadingScreenService.h"
#include "game/screens/Update/AppUpdatePrompt.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace {

// One row of the registry: the contract and the implementation that answers for it.
template <typename Contract, typename Implementation>
struct Row {
    using C = Contract;
    using I = Implementation;
};

// The nineteen rows, in registration order.
using Registry =
    std::tuple<Row<Logging::ILogger, Logging::GameLogger>,
               Row<Interfaces::INakamaService, Services::NakamaService>,
               Row<Services::IBinaryProtocolLayout, Network::Binary::BinaryProtocolLayout>,
               Row<Services::IConfigService, Services::ConfigService>,
               Row<Interfaces::IPlayerProgressService, Services::PlayerProgressService>,
               Row<Services::IEventBus, Services::EventBus>,
               Row<Interfaces::INetworkingManager, Services::NetworkingManager>,
               Row<Interfaces::IMatchmakingService, Services::MatchmakingService>,
               Row<Interfaces::IPlayerSpawnManagerProvider, Services::PlayerSpawnManagerProvider>,
               Row<Interfaces::IMatchEventHandler, Network::MatchEventHandler>,
               Row<Interfaces::IMetaserverService, Services::MetaserverService>,
               Row<Interfaces::IAssetBundleManager, Services::AssetBundleManager>,
               Row<Interfaces::IMapLoaderService, Services::MapLoaderService>,
               Row<Interfaces::IMapReadyGate, Services::MapReadyGate>,
               Row<Interfaces::IMapStreamingHandler, Services::MapStreamingHandler>,
               Row<Interfaces::IRaidLauncher, Services::RaidLauncher>,
               Row<Interfaces::IThemeService, Services::ThemeService>,
               Row<Ui::LoadingScreen::ILoadingScreenService, Ui::LoadingScreen::LoadingScreenService>,
               Row<Ui::Update::IAppUpdatePrompt, Ui::Update::AppUpdatePrompt>>;

// The tuple pointer serves type deduction alone and is not read, which is why callers may pass a
// null pointer. Each row is an empty struct built on the spot to carry its two types into the
// generic lambda. The comma fold runs left to right, so rows are visited in the order they are
// listed.
template <typename... Rows, typename Visit>
void ForEachRow(std::tuple<Rows...>*, Visit&& visit) {
    (visit(Rows{}), ...);
}

// Walks the registry twice: the first pass shows that installing builds nothing, the second
// resolves each row. The passes can't be merged, because resolving one contract also creates the
// services its constructor takes, and a later row would then already count as created.
TEST(ProjectInstaller, EveryRowResolvesToItsImplementationAsOneInstance) {
    const TestSupport::TempFolder data;
    Engine::Platform::PersistentDataPath::Set(data.Path());
    Engine::Di::Container project;
    App::ProjectInstaller().InstallBindings(project);
    ForEachRow(static_cast<Registry*>(nullptr), [&project](auto row) {
        using R = decltype(row);
        // The implementation's type name is printed on failure, since the line number is the same
        // for all rows.
        EXPECT_FALSE(project.IsCreated<typename R::C>()) << typeid(typename R::I).name();
    });
    int rows = 0;
    ForEachRow(static_cast<Registry*>(nullptr), [&](auto row) {
        using R = decltype(row);
        ++rows;
        // Names the row in any failure below, for example "row 6" for the event bus.
        SCOPED_TRACE("row " + std::to_string(rows));
        const auto instance = project.TryResolve<typename R::C>();
        // ASSERT leaves the lambda, not the test, so a contract that fails to resolve ends its own
        // row while the rows after it are still checked.
        ASSERT_NE(instance, nullptr);
        // Contract pointers hide the concrete type, so a dynamic_cast is what proves which class
        // answers.
        EXPECT_NE(dynamic_cast<typename R::I*>(instance.get()), nullptr);
        EXPECT_EQ(project.Resolve<typename R::C>(), instance);
        EXPECT_FALSE(project.HasBinding<typename R::I>());
    });
    // Catches a row added to or dropped from the tuple without a matching change here.
    EXPECT_EQ(rows, 19);
    // Disposed while the temporary folder still exists and the data path still points at it.
    project.Dispose();
    // The path is static and outlives this test, so it is emptied to keep later tests from
    // inheriting this folder.
    Engine::Platform::PersistentDataPath::Set({});
}

// Spells out the rules for a few services without the registry table: nothing is built before the
// first Resolve, and later calls return the same pointer.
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

// The layout is never passed by hand here. Loading the application config through the resolved
// config service must be enough for the static BinaryProtocol::ProtocolSpec to return it, which
// shows that the installer's bindings connect the two.
TEST(ProjectInstaller, TheConfigurationStoreHandsTheBinaryLayoutToTheCodec) {
    Engine::Di::Container project;
    App::ProjectInstaller().InstallBindings(project);
    // The version text is unusual on purpose, so a layout left by another test or a default can't
    // satisfy the comparison below.
    project.Resolve<Services::IConfigService>()->LoadAppConfig(
        R"({"binaryProtocol":{"version":"installer-7","clientInput":{"opCode":100}}})");
    const auto spec = Network::Binary::BinaryProtocol::ProtocolSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->version, "installer-7");
}

// Neither child container installs anything itself. A contract resolved through a child must come
// from the parent's single instance, whether the other side is a sibling or the parent.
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

// Shows creation on demand in both directions: asking for the map loader builds what it depends on
// and leaves the unrelated services untouched.
TEST(ProjectInstaller, CreatesConstructorDependenciesFirstAndOnlyWhatIsAskedFor) {
    const TestSupport::TempFolder data;
    Engine::Platform::PersistentDataPath::Set(data.Path());
    Engine::Di::Container project;
    App::ProjectInstaller().InstallBindings(project);
    EXPECT_TRUE(project.HasBinding<Interfaces::IMapLoaderService>());
    EXPECT_TRUE(project.HasBinding<Interfaces::IMatchmakingService>());

    (void)project.Resolve<Interfaces::IMapLoaderService>();
    // These two were not resolved by name; they exist because the map loader needed them.
    EXPECT_TRUE(project.IsCreated<Interfaces::IMetaserverService>());
    EXPECT_TRUE(project.IsCreated<Interfaces::IAssetBundleManager>());
    // Bound but not requested by anything on the map loader's chain, so still not created.
    EXPECT_FALSE(project.IsCreated<Interfaces::INakamaService>());
    EXPECT_FALSE(project.IsCreated<Interfaces::IMatchmakingService>());

    // The streaming handler subscribes on construction; disposing the container twice is harmless.
    (void)project.Resolve<Interfaces::IMapStreamingHandler>();
    // The service is disposed by hand before its container, so the container's own Dispose must
    // cope with one that is already shut down.
    project.Resolve<Interfaces::INakamaService>()->Dispose();
    project.Dispose();
    project.Dispose();
    Engine::Platform::PersistentDataPath::Set({});
}

}  // namespace
