#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"
#include "game/backend/Interfaces/IThemeService.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

// The UI theme: fetched from the metaserver (GET "/ui-theme", no sign-in), compared by version with
// the one cached on the device, background images downloaded only when the version changed.
//
// Device cache in the persistent data folder: "ui_theme.json" (the theme text as received),
// "theme_backgrounds/<key>.jpg" (each image re-encoded as JPEG at quality 85) and the preference
// "ui_theme.version". Every file is replaced atomically; the version is stored last and only when
// every background of the theme was downloaded and stored, so an incomplete cache is completed at the
// next start. Main thread only; member coroutines stop with the service.
class ThemeService final : public Interfaces::IThemeService, public Engine::Async::AsyncOwner {
public:
    static constexpr std::string_view Tag = "ThemeService";
    static constexpr std::string_view VersionPrefsKey = "ui_theme.version";
    static constexpr std::string_view ThemeCacheFileName = "ui_theme.json";
    static constexpr std::string_view BackgroundsFolder = "theme_backgrounds";
    static constexpr double FETCH_TIMEOUT_SECONDS = 10.0;
    static constexpr double DOWNLOAD_TIMEOUT_SECONDS = 30.0;
    static constexpr int JPEG_QUALITY = 85;

    // Downloads through an HTTP client of its own.
    ThemeService();
    // Downloads through transport. Reads the cached theme at once.
    explicit ThemeService(std::shared_ptr<Engine::Net::IHttpTransport> transport);
    ~ThemeService() override;
    ThemeService(const ThemeService&) = delete;
    ThemeService& operator=(const ThemeService&) = delete;

    bool IsLoaded() const override { return isLoaded; }
    std::shared_ptr<const Interfaces::ThemeData> CurrentTheme() const override { return currentTheme; }
    Engine::Async::Task<bool> LoadThemeAsync() override;
    std::shared_ptr<const Interfaces::ThemeBackground> GetBackground(std::string_view key) const override;
    Engine::Color GetColor(std::string_view key) const override;
    std::string GetColorCSS(std::string_view key) const override;

private:
    Engine::Async::Task<std::optional<std::string>> FetchThemeJsonAsync();
    // Downloads each non-empty background in member order, one after another; whether every one of
    // them was downloaded and stored.
    Engine::Async::Task<bool> DownloadAllBackgroundsAsync(
        std::optional<Interfaces::ThemeBackgrounds> backgrounds);
    // Whether the image was downloaded and its file written.
    Engine::Async::Task<bool> DownloadBackgroundAsync(std::string key, std::string url);
    void LoadAllBackgroundsFromCache();
    void TryLoadCachedTheme();
    // Whether the file was written.
    bool SaveThemeToCache(const std::string& json);
    void EnsureCacheDirectory();
    std::filesystem::path GetCachePath(std::string_view key) const;
    std::optional<std::string> GetColorHex(std::string_view key) const;

    std::shared_ptr<Engine::Net::IHttpTransport> transport;
    bool isLoaded = false;
    std::shared_ptr<const Interfaces::ThemeData> currentTheme;
    std::map<std::string, std::shared_ptr<const Interfaces::ThemeBackground>, std::less<>> _backgroundCache;
};

}  // namespace Services
