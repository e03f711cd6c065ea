/*
 * Holds the preferences as one JSON object in memory and moves it to and from disk as a whole.
 * Construction loads the file; the setters and DeleteKey change only the object and raise dirty;
 * Save writes the object out and lowers dirty once the write has succeeded; the destructor saves
 * if dirty is still raised. A file that exists but cannot be used is renamed during loading, and
 * if that fails too, keepDamagedFile makes later saves refuse. The shared instance sits in the
 * engine runtime and is built on first use. Nothing here takes a lock.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PersistentDataPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine::Platform {

// Defined here so that the header needs no JSON library. The member starts as an empty object
// rather than JSON null, so preferences without a file still save as an object.
struct Preferences::Values {
    nlohmann::json object = nlohmann::json::object();
};

namespace {

// Never destroyed: the process-wide instance must outlive every static that may still use it at exit.
struct SharedPreferences {
    std::shared_ptr<Preferences> preferences;
};

// Returns the holder by reference, so Shared() and SetShared() fill or replace the pointer in
// place.
std::shared_ptr<Preferences>& SharedHolder() {
    return Engine::Runtime::Current().Get<SharedPreferences>().preferences;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Reads the whole file. False with a reason when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = ErrnoText();
        return false;
    }
    text.clear();
    char buffer[8192];
    // One read may deliver less than the buffer holds, so reading goes on until a count of 0 marks
    // the end of the file.
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The text is taken before close, which may change errno.
            error = ErrnoText();
            ::close(descriptor);
            return false;
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return true;
}

// Writes text to file atomically, creating its folder first.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    // A bare file name such as "prefs.json" has an empty parent path, which cannot be created; the
    // current folder stands in for it.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::error_code code;
    // A folder that already exists is no error and leaves code clear.
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    try {
        AtomicFile::Write(file, std::string_view(text));
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

}  // namespace

Preferences::Preferences(std::filesystem::path preferencesFile)
    : file(std::move(preferencesFile)), values(std::make_unique<Values>()) {
    Load();
}

// Save reports its own failure on the console; changes it cannot write here are lost with the
// object.
Preferences::~Preferences() {
    if (dirty) {
        Save();
    }
}

// The path is worked out only while the holder is empty, so a later change of data folder has no
// effect until SetShared(nullptr). Do not keep the reference across SetShared, which may destroy
// the instance.
Preferences& Preferences::Shared() {
    std::shared_ptr<Preferences>& shared = SharedHolder();
    if (!shared) {
        shared = std::make_shared<Preferences>(PersistentDataPath::Get() / FILE_NAME);
    }
    return *shared;
}

// If the holder had the last reference to the old instance, that instance is destroyed here and
// saves its unsaved changes to its own file.
void Preferences::SetShared(std::shared_ptr<Preferences> preferences) {
    SharedHolder() = std::move(preferences);
}

void Preferences::Load() {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(file, code);
    // Tested before code, because a missing file may set code as well, and it is an ordinary start
    // with empty preferences, not damage.
    if (status.type() == std::filesystem::file_type::not_found) {
        return;
    }
    std::string text;
    std::string reason;
    // When the status query failed, the file is not opened and the reason comes from code.
    bool readable = !code && ReadWholeFile(file, text, reason);
    if (code) {
        reason = code.message();
    }
    if (readable) {
        // The last argument turns parse exceptions off: malformed text, an empty file included,
        // gives a discarded value that fails the object test.
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object()) {
            values->object = std::move(parsed);
            return;
        }
        readable = false;
        reason = parsed.is_discarded() ? "not valid JSON" : "not a JSON object";
    }
    // Keep the damaged file for inspection; the next Save writes a fresh one.
    const std::filesystem::path damagedCopy = file.string() + CORRUPT_SUFFIX;
    // An earlier damaged copy of the same name is replaced, so just the latest one is kept.
    std::filesystem::rename(file, damagedCopy, code);
    if (code) {
        keepDamagedFile = true;
        Console::Error("Preferences file " + file.string() + " is unreadable (" + reason +
                       ") and cannot be moved aside (" + code.message() +
                       "); starting with empty preferences that will not be saved");
        return;
    }
    Console::Warning("Preferences file " + file.string() + " is unreadable (" + reason +
                     "); starting with empty preferences, the damaged file is kept as " +
                     damagedCopy.string());
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values->object.find(key);
    if (found == values->object.end() || !found->is_string()) {
        return std::string(defaultValue);
    }
    return found->get<std::string>();
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto found = values->object.find(key);
    if (found == values->object.end()) {
        return defaultValue;
    }
    // Must come before the signed test, which also accepts unsigned numbers: 18446744073709551615
    // read as int64 would turn into -1 and pass the range check. Both branches are needed, since
    // SetInt stores signed values while the parser makes non-negative ones unsigned.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                   ? static_cast<std::int32_t>(value)
                   : defaultValue;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return value >= std::numeric_limits<std::int32_t>::min() &&
                       value <= std::numeric_limits<std::int32_t>::max()
                   ? static_cast<std::int32_t>(value)
                   : defaultValue;
    }
    // Numbers with a fraction part end here too, so 3.0 in the file gives the default.
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values->object.find(key);
    // An integer is refused as well: a hand-written 3 gives the default, 3.0 is read.
    if (found == values->object.end() || !found->is_number_float()) {
        return defaultValue;
    }
    return static_cast<float>(found->get<double>());
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    // Adds the key or replaces its value, whatever type it had before.
    values->object[std::string(key)] = std::string(value);
    dirty = true;
}

void Preferences::SetInt(std::string_view key, std::int32_t value) {
    values->object[std::string(key)] = static_cast<std::int64_t>(value);
    dirty = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
    // The JSON library would write NaN or infinity as null. Returning early keeps the value
    // already stored under the key.
    if (!std::isfinite(value)) {
        Console::Warning("Preferences: the value of '" + std::string(key) +
                         "' is not a finite number and is not stored");
        return;
    }
    // Widening to double is exact, so GetFloat narrows back to the same float.
    values->object[std::string(key)] = static_cast<double>(value);
    dirty = true;
}

bool Preferences::HasKey(std::string_view key) const {
    return values->object.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
    const auto found = values->object.find(key);
    if (found != values->object.end()) {
        values->object.erase(found);
        dirty = true;
    }
}

// Does not look at dirty: a call without changes still writes the file.
bool Preferences::Save() {
    if (keepDamagedFile) {
        Console::Error("Preferences are not saved: " + file.string() +
                       " is damaged and could not be moved aside, so it is left untouched");
        return false;
    }
    // Invalid UTF-8 in a stored string is written with replacement characters rather than failing.
    const std::string text =
        values->object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        Console::Error("Preferences are not saved: " + error);
        return false;
    }
    // Lowered only after a successful write, so after a failure the destructor tries again.
    dirty = false;
    return true;
}

}  // namespace Engine::Platform
