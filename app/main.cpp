// The client program: composes the application, opens the window (or runs headless) and runs frames
// until the player quits or the requested number of frames has run.
#include "app/CommandLine.h"
#include "app/GameScenes.h"
#include "app/ProjectInstaller.h"
#include "engine/canvasui/CanvasInput.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/debugui/DebugOverlay.h"
#include "engine/di/Container.h"
#include "engine/events/PauseTracker.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiRuntime.h"
#include "game/camera/WorldView.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/screens/Responsive/MobileControls.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const App::CommandLine commandLine = App::CommandLine::Parse(args, CLIENT_CONTENT_DIR);
    std::fputs(commandLine.output.c_str(), stdout);
    std::fputs(commandLine.error.c_str(), stderr);
    if (!commandLine.options) {
        return commandLine.exitCode;
    }
    const App::CommandLineOptions* options = &*commandLine.options;

    try {
        // The engine's state for this run; everything below is destroyed before it.
        Engine::Runtime runtime;
        if (!options->dataDir.empty()) {
            Engine::Platform::PersistentDataPath::Set(options->dataDir);
        }
        Configs::EndpointSettings::Apply(Engine::Platform::PersistentDataPath::Get(), options->endpointArgs);

        Engine::Render::WindowDef windowDef;
        windowDef.width = options->width;
        windowDef.height = options->height;
        windowDef.headless = options->headless;
        Engine::Render::Window window(windowDef);
        // After the window, whose layer turns these signals into a quit event that a frozen frame
        // never reads: a signal ends the run at the next frame, or by force after a grace time.
        // The grace time leaves room for the exit's wait for work in flight.
        Engine::Platform::QuitSignals quitSignals(options->exitWaitSeconds + 2.0);
        Engine::Platform::Screen::SetSize(window.Width(), window.Height());
        Engine::Ui::UiRuntime ui(window);
        Engine::DebugUi::DebugOverlay debugOverlay(window);
        Engine::Input::InputSystem::Attach(window);
        Ui::Control::MobileControls mobileControls(window);
        mobileControls.SetOutputSize(window.Width(), window.Height());
        // After the UI's listener: a press the markup UI took is not the canvas's.
        Engine::CanvasUi::CanvasInput canvasInput(window, [&ui] { return ui.IsPointerOverUi(); });
        canvasInput.SetOutputSize(window.Width(), window.Height());
        App::GameScenes::ConfigureContent(options->contentDir);

        // The application container, filled before the first scene.
        Engine::Di::Container project;
        App::ProjectInstaller().InstallBindings(project);
        Engine::Di::ProjectContext::Set(&project);

        Utils::MainThreadDispatcher::Initialize();
        Engine::Console::Log("[App] Main-thread dispatcher created");

        auto& scenes = Engine::Scene::SceneManager::Instance();
        App::GameScenes::Register({options->developerWidgets});
        scenes.AddSceneLoadedListener([](Engine::Scene::Scene& scene) {
            Engine::Console::Log("[App] Scene '" + scene.Name() + "' loaded");
        });

        Engine::Scene::FrameHooks hooks;
        hooks.pollEvents = [&window, &quitSignals, &mobileControls, &canvasInput] {
            const bool open = window.PollEvents() && !quitSignals.QuitRequested();
            // The layout reads the screen's size; a resized window is a new screen size.
            if (window.Width() != Engine::Platform::Screen::Width() ||
                window.Height() != Engine::Platform::Screen::Height()) {
                Engine::Platform::Screen::SetSize(window.Width(), window.Height());
                mobileControls.SetOutputSize(window.Width(), window.Height());
                canvasInput.SetOutputSize(window.Width(), window.Height());
            }
            return open;
        };
        // Minimised or sent to the background: the application pauses (the shelter saves then).
        Engine::Events::PauseTracker pauseTracker(window);
        hooks.pauseChange = [&pauseTracker] { return pauseTracker.TakeChange(); };
        App::GameScenes::InstallFrameHooks(hooks);
        hooks.render = [&window, &ui, &mobileControls, &debugOverlay] {
            ui.Update();
            window.BeginFrame({0.06f, 0.07f, 0.09f, 1.0f});
            // The world through the scene's camera, the on-screen controls and the canvases over it, the
            // UI, and the developer overlay on top.
            Ui::Control::DrawWorld(window.GetRenderer());
            mobileControls.Draw(window.GetRenderer());
            Engine::CanvasUi::CanvasPass::Draw(window.GetRenderer());
            ui.Render();
            debugOverlay.Render();
            window.Present();
        };
        Engine::Scene::FrameLoop loop(std::move(hooks));
        scenes.LoadScene(App::GameScenes::FIRST_SCENE);

        // Frames are paced at 60 per second, with or without a display that waits for its refresh.
        constexpr auto FRAME_TIME = std::chrono::microseconds(16667);
        auto nextFrame = std::chrono::steady_clock::now();
        long frame = 0;
        while (!options->frames || frame < *options->frames) {
            if (!loop.RunFrame()) {
                break;
            }
            ++frame;
            nextFrame += FRAME_TIME;
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame < now) {
                nextFrame = now;  // a slow frame does not make the next ones hurry
            }
            std::this_thread::sleep_until(nextFrame);
        }
        if (quitSignals.QuitRequested()) {
            Engine::Console::Log("[App] Quit on signal " + std::to_string(quitSignals.Signal()));
        }
        // What the quit started (the shelter's save) may finish, within the bound, before the scene goes.
        if (!loop.HasQuit()) {
            loop.RequestQuit();
            loop.RunFrame();  // delivers the quit (the frame limit was reached)
        }
        loop.FinishExitWork(options->exitWaitSeconds,
                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        loop.Shutdown();
        Engine::Input::InputSystem::Detach();
        project.Dispose();
        Engine::Di::ProjectContext::Set(nullptr);
        Engine::Platform::Preferences::Shared().Save();
        Engine::Console::Log("[App] Quit after " + std::to_string(frame) + " frames");
    } catch (const std::exception& error) {
        Engine::Console::Error(std::string("[App] Fatal: ") + error.what());
        return 1;
    }
    return 0;
}
