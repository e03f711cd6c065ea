// The client program: composes the application, opens the window (or runs headless) and runs frames
// until the player quits or the requested number of frames has run.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/GameScenes.h"
#include "app/ProjectInstaller.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiRuntime.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/core/Utils/MainThreadDispatcher.h"

namespace {

constexpr const char* USAGE = R"(Usage: client [options]

Options:
  --headless               run without a window (SDL's dummy video driver)
  --frames N               stop after N frames
  --data-dir DIR           keep preferences, caches and settings in DIR
  --content-dir DIR        the game's content folder (UI, strings; default: the build's content/)
  --width N, --height N    window size in pixels (default 1280x720)
  --metaserver-url URL     metaserver base, e.g. http://127.0.0.1:8080
  --nakama-host HOST       game-server host
  --nakama-port PORT       game-server port
  --nakama-scheme SCHEME   http or https
  --nakama-key KEY         game-server client key
  --help                   show this text

Endpoint options may also be written as --option=value, and read from endpoints.json in the data folder.
)";

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string contentDir = CLIENT_CONTENT_DIR;
    int width = 1280;
    int height = 720;
    std::vector<std::string> endpointArgs;
};

std::optional<long> ParseNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Returns nothing when the program should stop at once (help shown, or an error reported).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "client: %s needs a value\n", name);
                return std::nullopt;
            }
            return args[++i];
        };
        auto number = [&](const char* name) -> std::optional<long> {
            const auto text = value(name);
            if (!text) {
                return std::nullopt;
            }
            const auto parsed = ParseNumber(*text);
            if (!parsed) {
                std::fprintf(stderr, "client: %s needs a non-negative number, not '%s'\n", name,
                             text->c_str());
            }
            return parsed;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            if (!(options.frames = number("--frames"))) {
                exitCode = 2;
                return std::nullopt;
            }
        } else if (arg == "--width" || arg == "--height") {
            const auto size = number(arg.c_str());
            if (!size || *size < 1 || *size > 16384) {
                exitCode = 2;
                return std::nullopt;
            }
            (arg == "--width" ? options.width : options.height) = static_cast<int>(*size);
        } else if (arg == "--data-dir" || arg == "--content-dir") {
            const auto dir = value(arg.c_str());
            if (!dir) {
                exitCode = 2;
                return std::nullopt;
            }
            (arg == "--data-dir" ? options.dataDir : options.contentDir) = *dir;
        } else if (arg.rfind("--metaserver-url", 0) == 0 || arg.rfind("--nakama-", 0) == 0) {
            if (arg.find('=') != std::string::npos) {
                options.endpointArgs.push_back(arg);
            } else {
                const auto endpoint = value(arg.c_str());
                if (!endpoint) {
                    exitCode = 2;
                    return std::nullopt;
                }
                options.endpointArgs.push_back(arg + "=" + *endpoint);
            }
        } else {
            std::fprintf(stderr, "client: unknown option '%s' (see --help)\n", arg.c_str());
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const std::optional<Options> options = ParseOptions(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }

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
        Engine::Platform::Screen::SetSize(window.Width(), window.Height());
        Engine::Ui::UiRuntime ui(window);
        Engine::Input::InputSystem::Attach(window);
        App::GameScenes::ConfigureContent(options->contentDir);

        // The application container, filled before the first scene.
        Engine::Di::Container project;
        App::ProjectInstaller().InstallBindings(project);
        Engine::Di::ProjectContext::Set(&project);

        Utils::MainThreadDispatcher::Initialize();
        Engine::Console::Log("[App] Main-thread dispatcher created");

        auto& scenes = Engine::Scene::SceneManager::Instance();
        App::GameScenes::Register();
        scenes.AddSceneLoadedListener([](Engine::Scene::Scene& scene) {
            Engine::Console::Log("[App] Scene '" + scene.Name() + "' loaded");
        });

        Engine::Scene::FrameHooks hooks;
        hooks.pollEvents = [&window] {
            const bool open = window.PollEvents();
            // The layout reads the screen's size; a resized window is a new screen size.
            if (window.Width() != Engine::Platform::Screen::Width() ||
                window.Height() != Engine::Platform::Screen::Height()) {
                Engine::Platform::Screen::SetSize(window.Width(), window.Height());
            }
            return open;
        };
        hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
        hooks.render = [&window, &ui] {
            ui.Update();
            window.BeginFrame({0.06f, 0.07f, 0.09f, 1.0f});
            ui.Render();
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
