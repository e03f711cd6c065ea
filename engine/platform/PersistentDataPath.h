#pragma once
#include <filesystem>

namespace Engine::Platform {

// The application's persistent data folder: preferences, caches and downloads live here.
// Default: $XDG_DATA_HOME/survival-client, else ~/.local/share/survival-client. The folder is created
// (owner-only) on the first Get() after start-up or after Set(). Callable from any thread.
class PersistentDataPath final {
public:
    static constexpr const char* APP_FOLDER_NAME = "survival-client";

    // The folder, created when missing. A folder that cannot be created is reported on the console
    // once per path and still returned, so the file operation that follows fails with its own error.
    static std::filesystem::path Get();

    // Replaces the folder (command-line option --data-dir, tests with a temporary folder). Meant for
    // start-up, before anything has opened a file in the old folder. An empty path returns to the default.
    static void Set(std::filesystem::path folder);

    // The folder the default rules give in this environment, without creating it.
    static std::filesystem::path Default();
};

}  // namespace Engine::Platform
