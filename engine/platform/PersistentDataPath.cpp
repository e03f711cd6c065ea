/*
 * Chooses the folder for the player's data and creates it on demand. Get prefers a folder given to
 * Set over Default, and remembers the last folder it found or created so that repeated calls skip
 * the disk. Set clears that memory, which makes the next Get check again. The shared state is
 * guarded by one mutex, which is released during the folder creation itself.
 */
#include "engine/platform/PersistentDataPath.h"

#include "engine/core/Console.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace Engine::Platform {

namespace {

struct State {
    std::mutex mutex;
    std::filesystem::path overridden;  // empty: the default
    std::filesystem::path ensured;     // the folder last known to exist
    std::filesystem::path reported;    // the folder whose creation failure was last reported
};

// A function-local static is built at first use, and the language makes that safe when several
// threads arrive together.
State& GetState() {
    static State state;
    return state;
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are
    // tested. The strings of entry lie in buffer, so the path is copied out before it goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// Creates the parents as usual and the folder itself readable by its owner only: it holds the
// player's preferences and identifiers.
bool EnsureFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(folder, code)) {
        return true;
    }
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), code);
        if (code) {
            error = code.message();
            return false;
        }
    }
    // EEXIST is accepted because another thread or process may have created the folder since the
    // first test; the check below then makes sure that it is a folder and not, say, a file.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = std::strerror(errno);
        return false;
    }
    if (!std::filesystem::is_directory(folder, code)) {
        error = "exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path PersistentDataPath::Default() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / APP_FOLDER_NAME;
    }
    std::filesystem::path home = HomeFolder();
    if (home.empty()) {
        std::error_code code;
        // Last resort when neither HOME nor the user database gives an absolute path.
        home = std::filesystem::temp_directory_path(code);
        return home / APP_FOLDER_NAME;
    }
    return home / ".local" / "share" / APP_FOLDER_NAME;
}

std::filesystem::path PersistentDataPath::Get() {
    State& state = GetState();
    std::filesystem::path folder;
    {
        std::lock_guard lock(state.mutex);
        // Default is worked out anew on each call without an override, so a changed environment
        // variable gives a different folder, which no longer equals ensured and is checked again.
        folder = state.overridden.empty() ? Default() : state.overridden;
        if (folder == state.ensured) {
            return folder;
        }
    }
    std::string error;
    // Runs without the lock so that slow disk work does not hold up other threads. Two threads may
    // both get here for one folder, which EnsureFolder tolerates.
    const bool created = EnsureFolder(folder, error);
    std::lock_guard lock(state.mutex);
    // A failure leaves ensured as it was, so the next call tries again, while reported keeps the
    // same folder from logging repeatedly. The path is returned either way.
    if (created) {
        state.ensured = folder;
    } else if (state.reported != folder) {
        state.reported = folder;
        Console::Error("Persistent data folder " + folder.string() + " cannot be created: " + error);
    }
    return folder;
}

void PersistentDataPath::Set(std::filesystem::path folder) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!folder.empty()) {
        std::error_code code;
        // Fixed against the working directory of this moment, so a later change of directory does
        // not move the data: "saves/../data" set from /game becomes /game/data. An empty path
        // skips this and restores the default.
        std::filesystem::path absolute = std::filesystem::absolute(folder, code);
        folder = code ? folder.lexically_normal() : absolute.lexically_normal();
    }
    state.overridden = std::move(folder);
    state.ensured.clear();
    state.reported.clear();
}

}  // namespace Engine::Platform
