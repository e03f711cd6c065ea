/*
 * Gives the screens their colours and background images from a theme that is held in memory,
 * cached on disk and refreshed from the server. Construction reads the cache, so lookups can work
 * before any request is made. A refresh compares version numbers: an equal number needs only the
 * cached images, while a different one downloads the images, then writes the theme text, then the
 * number. Downloaded images go to disk first and reach the in-memory map only through the cache
 * reader. When a refresh fails, its result tells whether an earlier theme is in use.
 */
#include "game/backend/Services/ThemeService.h"

#include "engine/net/HttpClient.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/ColorUtility.h"
#include "engine/platform/Images.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/core/Endpoints/MetaserverConfig.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace Services {
namespace {

using Interfaces::ThemeData;
using Logging::Logger;

// The answer for a colour that is missing or cannot be parsed; GetColorCSS turns it into "rgb(255,
// 0, 255)".
constexpr Engine::Color MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};

// The theme of a JSON text; null for the text null. Throws for text that is not JSON or not a theme.
std::shared_ptr<const ThemeData> ParseTheme(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    // Null is kept apart from a parse error, which throws: callers test the pointer for the one
    // and catch the other.
    if (json.is_null()) {
        return nullptr;
    }
    Models::ModelJson::RequireObject(json, "theme");
    auto theme = std::make_shared<ThemeData>();
    from_json(json, *theme);
    return theme;
}

// Returns an empty vector for an empty file and throws when the file cannot be opened or read.
// Binary mode keeps Windows from translating line ends, which would damage image data.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot open " + file.string());
    }
    // The extra parentheses around the first iterator are needed: without them the line could be
    // read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set this state; a read error does, and the bytes would
    // then be incomplete.
    if (stream.bad()) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return bytes;
}

// Expects a channel from 0 to 1 and does not clamp it. In the default rounding mode 0.5 gives
// 127.5 and so 128, while 0.3 gives 76.5 and so 76.
int ToByte(float channel) {
    // Round half to even, as the colour text of the screens does.
    return static_cast<int>(std::nearbyint(channel * 255.0f));
}

}  // namespace

ThemeService::ThemeService() : ThemeService(std::make_shared<Engine::Net::HttpClient>()) {}

ThemeService::ThemeService(std::shared_ptr<Engine::Net::IHttpTransport> httpTransport)
    : transport(std::move(httpTransport)) {
    // The folder is made here because the background downloads write into it later.
    EnsureCacheDirectory();
    TryLoadCachedTheme();
}

ThemeService::~ThemeService() = default;

// The result says whether a theme is in use, not whether the server answered: offline it is true
// with a valid cache and false without one.
Engine::Async::Task<bool> ThemeService::LoadThemeAsync() {
    const std::optional<std::string> text = co_await FetchThemeJsonAsync();
    if (!text || text->empty()) {
        Logger::Warning("Не удалось загрузить тему с сервера, используем кэш", Tag);
        co_return isLoaded;
    }
    std::optional<std::string> failure;
    try {
        std::shared_ptr<const ThemeData> serverTheme = ParseTheme(*text);
        if (!serverTheme) {
            Logger::Error("Не удалось десериализовать тему", Tag);
            co_return isLoaded;
        }
        // Applies only when a theme is already in use; with nothing loaded, even an incomplete
        // theme is accepted.
        if (isLoaded && (!serverTheme->colors || !serverTheme->backgrounds)) {
            // A theme without colours or backgrounds would blank every screen: the one in use stays.
            Logger::Warning(
                Utils::Format("Тема с сервера v{0} неполна (нет цветов или фонов), используем кэш",
                              serverTheme->version),
                Tag);
            co_return isLoaded;
        }
        Engine::Platform::Preferences& preferences = Engine::Platform::Preferences::Shared();
        // Gives 0 when no number has been stored yet.
        const std::int32_t cachedVersion = preferences.GetInt(VersionPrefsKey, 0);
        // Tests for equality, not order: with 5 cached and 4 on the server the theme is downloaded
        // again, so the server can also go back to a lower number.
        if (cachedVersion == serverTheme->version) {
            Logger::Debug(Utils::Format("Тема актуальна (v{0}), загружаем фоны из кэша", cachedVersion), Tag);
            currentTheme = serverTheme;
            LoadAllBackgroundsFromCache();
            isLoaded = true;
            co_return true;
        }

        Logger::Info(Utils::Format("Новая версия темы: {0} (кэш: {1})", serverTheme->version, cachedVersion),
                     Tag);
        // Takes effect before the downloads are awaited: colour lookups already use the new theme,
        // while GetBackground returns the earlier images until the cache is read again below.
        currentTheme = serverTheme;
        const bool backgroundsStored = co_await DownloadAllBackgroundsAsync(serverTheme->backgrounds);
        // The text is stored even if an image failed. The next start can then show this theme from
        // the cache, and the old number makes the refresh try the images again.
        const bool themeStored = SaveThemeToCache(*text);
        if (backgroundsStored && themeStored) {
            // Stored last: the number names a cache that is complete.
            Engine::Platform::Preferences::Shared().SetInt(VersionPrefsKey, serverTheme->version);
            Engine::Platform::Preferences::Shared().Save();
            Logger::Info(Utils::Format("Тема '{0}' v{1} загружена и кэширована", serverTheme->name,
                                       serverTheme->version),
                         Tag);
        } else {
            // Without the new number the next start sees a new version again and fetches what is missing.
            Logger::Warning(Utils::Format("Тема '{0}' v{1} кэширована не полностью, версия не сохранена",
                                          serverTheme->name, serverTheme->version),
                            Tag);
        }
        // Runs after a partial download too: a key whose download failed still has its earlier
        // file, if there was one, and that image is used.
        LoadAllBackgroundsFromCache();
        isLoaded = true;
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка загрузки темы: " + *failure, Tag);
    co_return isLoaded;
}

// Null for a key with no loaded image. The map's transparent comparison lets the search use the
// view without building a string.
std::shared_ptr<const Interfaces::ThemeBackground> ThemeService::GetBackground(std::string_view key) const {
    const auto it = _backgroundCache.find(key);
    return it != _backgroundCache.end() ? it->second : nullptr;
}

Engine::Color ThemeService::GetColor(std::string_view key) const {
    if (!currentTheme || !currentTheme->colors) {
        return MAGENTA;
    }
    const std::optional<std::string> hex = GetColorHex(key);
    Engine::Color color;
    // The order matters: the optional is tested before it is dereferenced, and empty text is never
    // passed to the parser.
    if (hex && !hex->empty() && Engine::Platform::ColorUtility::TryParseHtmlString(*hex, color)) {
        return color;
    }
    return MAGENTA;
}

// Alpha is dropped, since the rgb form has no place for it.
std::string ThemeService::GetColorCSS(std::string_view key) const {
    const Engine::Color color = GetColor(key);
    return Utils::Format("rgb({0}, {1}, {2})", ToByte(color.r), ToByte(color.g), ToByte(color.b));
}

// Returns no value for a failed status or an exception, after logging it. A successful reply is
// passed on even when its body is empty; LoadThemeAsync treats that as a failure.
Engine::Async::Task<std::optional<std::string>> ThemeService::FetchThemeJsonAsync() {
    std::optional<std::string> failure;
    try {
        Engine::Net::HttpRequest request;
        request.method = "GET";
        request.url = Configs::MetaserverConfig::BaseUrl() + "/ui-theme";
        request.timeoutSeconds = FETCH_TIMEOUT_SECONDS;
        request.headers.Set("Accept", "application/json");
        const Engine::Net::HttpResponse reply = co_await transport->SendAsync(std::move(request));
        if (reply.IsSuccessStatus()) {
            co_return reply.Text();
        }
        Logger::Error(Utils::Format("GET /ui-theme → {0}: {1}", reply.statusCode, reply.FailureText()), Tag);
        co_return std::nullopt;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("GET /ui-theme → Exception: " + *failure, Tag);
    co_return std::nullopt;
}

// Takes the addresses by value so that the coroutine owns them across its waits; the url reference
// in the loop points into this copy.
Engine::Async::Task<bool> ThemeService::DownloadAllBackgroundsAsync(
    std::optional<Interfaces::ThemeBackgrounds> backgrounds) {
    if (!backgrounds) {
        // Nothing to fetch counts as complete, so the caller may store the version.
        co_return true;
    }
    bool allStored = true;
    for (const Interfaces::ThemeBackgrounds::Member& member : Interfaces::ThemeBackgrounds::MEMBERS) {
        // MEMBERS pairs each key with a pointer to the field holding its address, so a new
        // background needs an entry there and no change in this loop.
        const std::string& url = (*backgrounds).*member.field;
        if (url.empty()) {
            continue;
        }
        const bool stored = co_await DownloadBackgroundAsync(std::string(member.name), url);
        // A failure is remembered but does not stop the loop: if the second of three images fails,
        // the third is still fetched and the result is false.
        if (!stored) {
            allStored = false;
        }
    }
    co_return allStored;
}

Engine::Async::Task<bool> ThemeService::DownloadBackgroundAsync(std::string key, std::string url) {
    std::optional<std::string> failure;
    try {
        Engine::Net::HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.timeoutSeconds = DOWNLOAD_TIMEOUT_SECONDS;
        // The server's URL is used as given; the HTTP layer refuses every scheme but http and https.
        const Engine::Net::HttpResponse reply = co_await transport->SendAsync(std::move(request));
        if (!reply.IsSuccessStatus()) {
            Logger::Error("Ошибка загрузки фона '" + key + "': " + reply.FailureText(), Tag);
            co_return false;
        }
        std::string reason;
        // Decoding and encoding again means that only data which really is an image reaches the
        // cache, and that the file is a JPEG whatever format the server sent.
        const auto image = Engine::Platform::Images::Decode(reply.body, &reason);
        if (!image) {
            // Caught below, so failures in decoding, encoding and writing end in the same log line
            // and the same result.
            throw std::runtime_error("изображение не читается: " + reason);
        }
        const auto jpeg = Engine::Platform::Images::EncodeJpeg(*image, JPEG_QUALITY, &reason);
        if (!jpeg) {
            throw std::runtime_error("JPEG не кодируется: " + reason);
        }
        // Reached only with a finished JPEG, so any earlier failure leaves the previous file for
        // this key in place.
        Engine::Platform::AtomicFile::Write(GetCachePath(key), *jpeg);
        // Whole kilobytes, rounded down: 1536 bytes are shown as 1KB.
        Logger::Debug(Utils::Format("Фон '{0}' сохранён ({1}KB)", key, jpeg->size() / 1024), Tag);
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка загрузки фона '" + key + "': " + *failure, Tag);
    co_return false;
}

void ThemeService::LoadAllBackgroundsFromCache() {
    for (const Interfaces::ThemeBackgrounds::Member& member : Interfaces::ThemeBackgrounds::MEMBERS) {
        const std::string key(member.name);
        // The try block is inside the loop so that one unreadable file costs only its own key.
        try {
            const std::filesystem::path file = GetCachePath(key);
            if (!std::filesystem::exists(file)) {
                continue;
            }
            const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
            auto image = Engine::Platform::Images::Decode(bytes);
            if (!image) {
                continue;  // a file that does not decode leaves the entry as it was
            }
            // A new object is put in the map instead of changing the old one, so a screen that
            // still holds the earlier background keeps a valid image.
            auto background = std::make_shared<Interfaces::ThemeBackground>();
            background->name = "theme_" + key;
            background->image = std::move(*image);
            _backgroundCache[key] = std::move(background);
        } catch (const std::exception& error) {
            Logger::Error("Ошибка загрузки кэша фона '" + key + "': " + error.what(), Tag);
        }
    }
}

// Leaves isLoaded false when the file is absent, holds null or cannot be parsed; LoadThemeAsync
// then accepts whatever theme the server offers.
void ThemeService::TryLoadCachedTheme() {
    try {
        const std::filesystem::path file = Engine::Platform::PersistentDataPath::Get() / ThemeCacheFileName;
        if (!std::filesystem::exists(file)) {
            return;
        }
        const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
        // The view points into bytes, which outlives the parse. If the parse throws, the
        // assignment does not happen.
        currentTheme =
            ParseTheme(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!currentTheme) {
            return;
        }
        LoadAllBackgroundsFromCache();
        isLoaded = true;
        Logger::Debug(
            Utils::Format("Тема загружена из кэша: '{0}' v{1}", currentTheme->name, currentTheme->version),
            Tag);
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка чтения кэша темы: ") + error.what(), Tag);
    }
}

// Reports failure as false instead of throwing, so LoadThemeAsync goes on with the theme in memory
// and only holds back the version number.
bool ThemeService::SaveThemeToCache(const std::string& json) {
    try {
        Engine::Platform::AtomicFile::Write(Engine::Platform::PersistentDataPath::Get() / ThemeCacheFileName,
                                            json);
        return true;
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка сохранения кэша темы: ") + error.what(), Tag);
        return false;
    }
}

void ThemeService::EnsureCacheDirectory() {
    const std::filesystem::path folder = Engine::Platform::PersistentDataPath::Get() / BackgroundsFolder;
    std::error_code error;
    // The error_code form does not throw for file system errors, and a folder that already exists
    // is no error. After a failure the service continues.
    std::filesystem::create_directories(folder, error);
    if (error) {
        Logger::Error("Ошибка создания папки кэша фонов: " + error.message(), Tag);
    }
}

// Writer and reader both take their path from here, so they agree on the name. The keys they pass
// are the names in MEMBERS, not text from the server.
std::filesystem::path ThemeService::GetCachePath(std::string_view key) const {
    return Engine::Platform::PersistentDataPath::Get() / BackgroundsFolder / (std::string(key) + ".jpg");
}

// No value for a theme without colours or for an unknown key. The text is returned as the theme
// has it, possibly empty or malformed; GetColor deals with that.
std::optional<std::string> ThemeService::GetColorHex(std::string_view key) const {
    if (!currentTheme || !currentTheme->colors) {
        return std::nullopt;
    }
    for (const Interfaces::ThemeColors::Member& member : Interfaces::ThemeColors::MEMBERS) {
        if (member.name == key) {
            return (*currentTheme->colors).*member.field;
        }
    }
    return std::nullopt;
}

}  // namespace Services
