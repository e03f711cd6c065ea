#pragma once
// The end-to-end flows' shared set-up: the devserver's two servers on loopback and one run of the
// client's real composition against them, headless, with frames on a manual clock.
#include "app/GameScenes.h"
#include "app/ProjectInstaller.h"
#include "devserver/gameserver/GameServer.h"
#include "devserver/metaserver/Metaserver.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/render/Window.h"
#include "engine/scene/FrameLoop.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiRuntime.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace E2eTest {

// One run of the client: a fresh world and composition on the given data folder, set up by
// environment (what outlives a run: the credential store, the endpoints), the first scene loaded.
class ClientRun final {
public:
    ClientRun(Engine::Ui::UiDriver& uiDriver, const std::filesystem::path& dataFolder,
              const std::function<void()>& environment, const App::SceneOptions& options = {})
        : driver(uiDriver) {
        Engine::Platform::PersistentDataPath::Set(dataFolder);
        Engine::Scene::FrameHooks hooks;
        hooks.render = [this] {
            driver.Runtime().Update();
            driver.GetWindow().BeginFrame();
            driver.Runtime().Render();
            driver.GetWindow().Present();
        };
        App::GameScenes::InstallFrameHooks(hooks);
        harness = std::make_unique<TestSupport::FrameHarness>(std::move(hooks));
        environment();
        App::ProjectInstaller().InstallBindings(harness->Project());
        Utils::MainThreadDispatcher::Initialize();
        App::GameScenes::ConfigureContent(CLIENT_CONTENT_DIR);
        App::GameScenes::Register(options);
        harness->LoadScene(App::GameScenes::FIRST_SCENE);
    }
    ~ClientRun() { harness->Teardown(); }

    // Frames until the condition holds; the network gets a moment of real time between frames (a
    // generous bound: a loaded machine may take seconds for the whole sign-in).
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 20000) {
        return harness->RunUntil(
            [&condition] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return condition();
            },
            maxFrames);
    }
    bool Shows(const std::string& element) { return driver.Exists(element) && driver.IsVisible(element); }

    Engine::Ui::UiDriver& driver;
    std::unique_ptr<TestSupport::FrameHarness> harness;
};

class ClientFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // No Secret Service here: the token lives in memory, kept from one run to the next.
        credentials = std::make_shared<Engine::Platform::CredentialStore>(
            std::make_unique<Engine::Platform::MemoryCredentialBackend>());

        Devserver::GameServerSettings gameSettings;
        gameSettings.configDirectory = std::filesystem::path(SERVED_CONTENT_DIR) / "config";
        gameServer = std::make_unique<Devserver::GameServer>(gameSettings);
        gameServer->Start();
        Devserver::Meta::MetaserverOptions metaOptions;
        metaOptions.contentDir = SERVED_CONTENT_DIR;
        metaserver = std::make_unique<Devserver::Meta::Metaserver>(metaOptions);
        metaserver->Start();

        endpointOptions = {"--metaserver-url=http://127.0.0.1:" + std::to_string(metaserver->Port()),
                           "--nakama-host=127.0.0.1", "--nakama-port=" + std::to_string(gameServer->Port()),
                           "--nakama-scheme=http"};
    }
    void TearDown() override {
        metaserver->Stop();
        gameServer->Stop();
        Engine::Platform::PersistentDataPath::Set({});
    }

    std::vector<std::string> MetaserverPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : metaserver->Requests()) {
            paths.push_back(request.method + " " + request.path);
        }
        return paths;
    }
    std::vector<std::string> GameServerPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : gameServer->RequestLog()) {
            paths.push_back(request.method + " " + request.path);
        }
        return paths;
    }
    static std::filesystem::path Screenshot(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
        std::filesystem::create_directories(folder);
        return folder / (name + ".png");
    }

    // What each run finds in its world before the composition starts.
    std::function<void()> Environment() {
        return [this] {
            Engine::Platform::CredentialStore::SetShared(credentials);
            for (const std::string& option : endpointOptions) {
                ASSERT_TRUE(Configs::EndpointSettings::ApplyOption(option)) << option;
            }
        };
    }

    const TestSupport::TempFolder dataFolder;
    const std::filesystem::path& data = dataFolder.Path();
    std::shared_ptr<Engine::Platform::CredentialStore> credentials;
    std::vector<std::string> endpointOptions;
    std::unique_ptr<Devserver::GameServer> gameServer;
    std::unique_ptr<Devserver::Meta::Metaserver> metaserver;
    Engine::Ui::UiDriver driver{1280, 720};
};

}  // namespace E2eTest
