#pragma once
#include "app/GameScenes.h"
#include "app/ProjectInstaller.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/render/Window.h"
#include "engine/scene/FrameLoop.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiRuntime.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/screens/Camera/WorldView.h"
#include "tests/support/FrameHarness.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace E2e {

// One run of the client: a fresh world and composition on the given data folder, set up by
// environment (what outlives a run: the credential store, the endpoints), the first scene loaded.
// Each frame draws the UI into the driver's window; a screenshot's frame draws the world under it
// (through the scene's camera), which in a sanitized build costs too much for every frame.
class ClientRun final {
public:
    ClientRun(Engine::Ui::UiDriver& uiDriver, const std::filesystem::path& dataFolder,
              const std::function<void()>& environment)
        : driver(uiDriver) {
        Engine::Platform::PersistentDataPath::Set(dataFolder);
        Engine::Scene::FrameHooks hooks;
        hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
        hooks.render = [this] {
            driver.Runtime().Update();
            driver.GetWindow().BeginFrame();
            if (drawWorld) {
                Ui::Control::DrawWorld(driver.GetWindow().GetRenderer());
            }
            driver.Runtime().Render();
            driver.GetWindow().Present();
        };
        harness = std::make_unique<TestSupport::FrameHarness>(std::move(hooks));
        environment();
        App::ProjectInstaller().InstallBindings(harness->Project());
        Utils::MainThreadDispatcher::Initialize();
        App::GameScenes::ConfigureContent(CLIENT_CONTENT_DIR);
        App::GameScenes::Register();
        harness->LoadScene(App::GameScenes::FIRST_SCENE);
    }
    ~ClientRun() { harness->Teardown(); }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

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
    // Runs one frame with the world under the UI and writes what it drew.
    bool Screenshot(const std::filesystem::path& path) {
        drawWorld = true;
        harness->Step();
        drawWorld = false;
        return driver.GetWindow().SaveScreenshot(path.string());
    }

    Engine::Ui::UiDriver& driver;
    std::unique_ptr<TestSupport::FrameHarness> harness;

private:
    bool drawWorld = false;
};

// A file under cwd/screenshots, the folder people look in.
inline std::filesystem::path ScreenshotPath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    return folder / (name + ".png");
}

}  // namespace E2e
