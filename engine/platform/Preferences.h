#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Platform {

// Persistent key-value preferences: strings, 32-bit integers and floats by key, kept in one JSON
// object file ("prefs.json" in the data folder). Values are read at construction and written only by
// Save() (and by the destructor when unsaved changes remain); every write is atomic, so a crash
// leaves either the old file or the new one. A key has one type: reading it as another type gives the
// default. A file that cannot be read or parsed is renamed to "<file>.corrupt" and reported on the
// console, and the preferences start empty. Main thread only.
class Preferences final {
public:
    static constexpr const char* FILE_NAME = "prefs.json";
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt";

    // Opens the preferences kept in file (the file need not exist).
    explicit Preferences(std::filesystem::path file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The engine runtime's preferences in the data folder, opened at the first call; they go with the
    // runtime (saving what is unsaved, as any instance does). The application saves them when it quits.
    static Preferences& Shared();
    // Replaces the runtime's instance (tests, or a data folder chosen at start-up). Null drops it:
    // the next Shared() opens "prefs.json" in the data folder of that moment.
    static void SetShared(std::shared_ptr<Preferences> preferences);

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    // A value that is not finite cannot be stored as JSON: it is refused with a console warning.
    void SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes every value to the file. False (with a console error) when the file could not be written;
    // the values stay in memory and the next Save tries again.
    bool Save();

    const std::filesystem::path& File() const { return file; }

private:
    struct Values;

    void Load();

    std::filesystem::path file;
    std::unique_ptr<Values> values;
    bool dirty = false;
    // A damaged file that could not be moved aside: it is never overwritten.
    bool keepDamagedFile = false;
};

}  // namespace Engine::Platform
