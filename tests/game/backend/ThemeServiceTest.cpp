/*
 * Checks how ThemeService loads, caches and falls back, by running it against a metaserver that
 * serves a copy of the theme from a temporary folder. The fixture starts that server and points
 * the environment at it; a test then loads a theme, often makes a second service to play a
 * restart, and inspects what was shown, requested and stored. Services of one test share the
 * cached theme, the background images and the stored version, so the order of loads matters. Some
 * tests put a ScriptedTransport in front of the HTTP client to answer chosen addresses themselves.
 * The last tests exercise AtomicFile::Write alone.
 */
#include "game/backend/Services/ThemeService.h"

#include "devserver/metaserver/Metaserver.h"
#include "engine/core/Console.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Images.h"
#include "engine/platform/Preferences.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace BackendTests {
namespace {

using Devserver::Meta::Fault;
using Services::ThemeService;

// The order counts: the first-start test compares the server's request list with it element by
// element. Each key is also the stem of the image's file name, so "hub" stands for hub.jpg.
const std::vector<std::string> BACKGROUND_KEYS = {
    "auth", "hub", "loading", "profile", "results", "inventory", "character_silhouette"};

// Binary mode keeps the bytes as they are, which lets a test compare cached text exactly. A file
// that cannot be opened gives an empty string, on which a JSON parse in the caller then throws.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Replaces the whole content. The parent folder has to exist already, because opening the stream
// does not create it.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
}

// Reads through stream buffer iterators, which skip no whitespace, so image bytes arrive
// unchanged. A missing file gives an empty vector; callers that need content check for that first.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Files in folder whose names mark an unfinished atomic write.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    // Recursive, so that leftovers in the folder of background images are found as well as those
    // beside the cached theme.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The marker may stand anywhere in the name, so whatever follows it does not matter.
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// The theme service against the devserver's metaserver, serving a theme from a content folder of the
// test's own (a copy of the project's theme, so that a test can change its version).
class ThemeServiceTest : public ::testing::Test, public BackendEnvironment {
protected:
    // The theme is copied before the server starts, and the environment learns the origin before a
    // test body can make a service. Members are already built when this body runs, so content and
    // http are ready to use.
    ThemeServiceTest() {
        std::filesystem::copy(std::filesystem::path(BACKEND_TEST_CONTENT_DIR) / "theme",
                              content.Path() / "theme", std::filesystem::copy_options::recursive);
        Devserver::Meta::MetaserverOptions options;
        options.contentDir = content.Path();
        server = std::make_unique<Devserver::Meta::Metaserver>(options);
        server->Start();
        UseMetaserver(server->Origin());
    }

    // A second call within a test plays a restart: the new service shares the HTTP client but has
    // to find its theme again through the cached files and the stored version.
    std::unique_ptr<ThemeService> MakeService() { return std::make_unique<ThemeService>(http); }

    // Changes the version in the server's copy and leaves the rest of the theme alone. The server
    // is already running by then, so call this before the load that should see the new number.
    void SetServerVersion(int version) {
        const auto file = content.Path() / "theme" / "theme.json";
        nlohmann::json theme = nlohmann::json::parse(ReadText(file));
        theme["version"] = version;
        WriteText(file, theme.dump());
    }

    // The theme as the server serves it: background file names made absolute URLs.
    nlohmann::json ServedTheme() const {
        nlohmann::json theme = nlohmann::json::parse(ReadText(content.Path() / "theme" / "theme.json"));
        // The loop variable refers into the JSON document, so the assignment changes the returned
        // theme: "hub.jpg" becomes the server's base URL followed by
        // /ui-theme/backgrounds/hub.jpg. Tests that script the theme's reply need this, as the
        // server does not get to rewrite the names for them.
        for (auto& [key, value] : theme["backgrounds"].items()) {
            value = server->BaseUrl() + "/ui-theme/backgrounds/" + value.get<std::string>();
        }
        return theme;
    }

    std::filesystem::path CacheFile() const { return DataFolder() / ThemeService::ThemeCacheFileName; }
    // The cached name comes from the key and not from the address the image was fetched from.
    std::filesystem::path BackgroundFile(const std::string& key) const {
        return DataFolder() / ThemeService::BackgroundsFolder / (key + ".jpg");
    }
    // The default of 0 stands for "nothing stored", which is what tests expect after a first load
    // that was incomplete.
    int StoredVersion() const {
        return Engine::Platform::Preferences::Shared().GetInt(ThemeService::VersionPrefsKey, 0);
    }

    // The background files the server was asked for, in order.
    std::vector<std::string> BackgroundRequests() const {
        std::vector<std::string> paths;
        for (const auto& request : server->Requests()) {
            const std::string prefix = "/ui-theme/backgrounds/";
            // The request for /ui-theme itself lacks this prefix and is left out. A background
            // that was answered with an error is still listed, since it reached the server.
            if (request.path.starts_with(prefix)) {
                paths.push_back(request.path.substr(prefix.size()));
            }
        }
        return paths;
    }

    // Signs the current cache in with a first successful load.
    void LoadOnce() {
        // The service is local, so just its files and stored version outlive this call. The
        // request log is cleared last, so that later counts cover the load under test alone. A
        // failed ASSERT here leaves this helper but does not end the calling test.
        auto service = MakeService();
        ASSERT_TRUE(Await(service->LoadThemeAsync()));
        server->ClearRequests();
    }

    // Declared before the server and therefore destroyed after it: the folder outlives the server
    // that reads from it.
    TempFolder content;
    std::unique_ptr<Devserver::Meta::Metaserver> server;
    std::shared_ptr<Engine::Net::HttpClient> http = std::make_shared<Engine::Net::HttpClient>();
};

TEST_F(ThemeServiceTest, FirstStartWithoutNetworkHasNoTheme) {
    // Takes the place of the origin the fixture set, before the service is made.
    UseMetaserver(ClosedOrigin());
    Engine::ConsoleCapture console;
    auto service = MakeService();

    EXPECT_FALSE(Await(service->LoadThemeAsync()));

    EXPECT_FALSE(service->IsLoaded());
    EXPECT_EQ(service->CurrentTheme(), nullptr);
    for (const std::string& key : BACKGROUND_KEYS) {
        EXPECT_EQ(service->GetBackground(key), nullptr) << key;
    }
    // Status 0 in the log stands for a request that got no HTTP answer, as opposed to the 503 in
    // the server error test.
    EXPECT_TRUE(console.Contains("GET /ui-theme → 0: "));
    EXPECT_TRUE(console.Contains("Не удалось загрузить тему с сервера, используем кэш"));
}

TEST_F(ThemeServiceTest, FirstStartDownloadsEveryBackgroundInOrderAndCachesTheTheme) {
    auto service = MakeService();

    ASSERT_TRUE(Await(service->LoadThemeAsync()));

    EXPECT_TRUE(service->IsLoaded());
    ASSERT_NE(service->CurrentTheme(), nullptr);
    EXPECT_EQ(service->CurrentTheme()->name, "Тайга");
    EXPECT_EQ(service->CurrentTheme()->version, 1);
    std::vector<std::string> expectedFiles;
    for (const std::string& key : BACKGROUND_KEYS) {
        expectedFiles.push_back(key + ".jpg");
    }
    // Comparing the full lists checks three things at once: the order, that no image is missing
    // and that none is asked for twice.
    EXPECT_EQ(BackgroundRequests(), expectedFiles);
    for (const std::string& key : BACKGROUND_KEYS) {
        SCOPED_TRACE(key);
        const auto bytes = ReadBytes(BackgroundFile(key));
        // Stops here for a missing file, which ReadBytes reports as no bytes, before the decoder
        // is given them.
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(Engine::Platform::Images::Decode(bytes).has_value());
        const auto background = service->GetBackground(key);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->name, "theme_" + key);
        EXPECT_GT(background->image.width, 0);
        // Four bytes per pixel. The cast makes the whole product a std::size_t, so it cannot
        // overflow int.
        EXPECT_EQ(background->image.rgba.size(),
                  static_cast<std::size_t>(background->image.width) * background->image.height * 4);
    }
    EXPECT_EQ(nlohmann::json::parse(ReadText(CacheFile()))["version"], 1);
    EXPECT_EQ(StoredVersion(), 1);
    EXPECT_TRUE(TemporaryFiles(DataFolder()).empty());
    // The request for the theme carries no sign-in.
    for (const auto& request : server->Requests()) {
        EXPECT_FALSE(request.Header("Authorization").has_value()) << request.path;
    }
}

TEST_F(ThemeServiceTest, SecondStartShowsTheCachedThemeAndDownloadsNothingForTheSameVersion) {
    LoadOnce();

    // Loading from the cache happens in the constructor, which is why the theme is expected before
    // LoadThemeAsync is called.
    auto restarted = MakeService();
    // Before any network call.
    EXPECT_TRUE(restarted->IsLoaded());
    ASSERT_NE(restarted->CurrentTheme(), nullptr);
    EXPECT_NE(restarted->GetBackground("hub"), nullptr);

    EXPECT_TRUE(Await(restarted->LoadThemeAsync()));

    // The server's version 1 equals the stored one, so no image is fetched again. The theme itself
    // may be requested; this list does not show that.
    EXPECT_TRUE(BackgroundRequests().empty());
    EXPECT_NE(restarted->GetBackground("auth"), nullptr);
    EXPECT_EQ(StoredVersion(), 1);
}

TEST_F(ThemeServiceTest, LowerServerVersionCountsAsNew) {
    LoadOnce();
    // The stored number is now 5 while the server says 3. The download below shows that a
    // different version is enough and that it need not be higher.
    Engine::Platform::Preferences::Shared().SetInt(ThemeService::VersionPrefsKey, 5);
    SetServerVersion(3);
    auto service = MakeService();

    EXPECT_TRUE(Await(service->LoadThemeAsync()));

    EXPECT_EQ(BackgroundRequests().size(), BACKGROUND_KEYS.size());
    EXPECT_EQ(StoredVersion(), 3);
    EXPECT_EQ(nlohmann::json::parse(ReadText(CacheFile()))["version"], 3);
}

TEST_F(ThemeServiceTest, FailedBackgroundLeavesTheVersionUnstoredSoTheNextStartCompletesTheCache) {
    // Just this one image fails; the theme and the other six are served as usual.
    server->ScriptFault("GET", "/ui-theme/backgrounds/hub.jpg", Fault{.status = 404});
    Engine::ConsoleCapture console;
    auto service = MakeService();

    EXPECT_TRUE(Await(service->LoadThemeAsync()));

    EXPECT_TRUE(console.Contains("Ошибка загрузки фона 'hub': "));
    EXPECT_EQ(BackgroundRequests().size(), BACKGROUND_KEYS.size());  // the others went on
    EXPECT_FALSE(std::filesystem::exists(BackgroundFile("hub")));
    EXPECT_TRUE(std::filesystem::exists(BackgroundFile("loading")));
    EXPECT_EQ(service->GetBackground("hub"), nullptr);
    EXPECT_NE(service->GetBackground("auth"), nullptr);
    EXPECT_TRUE(service->IsLoaded());
    // The stored version marks a complete cache. It stays at 0 because one image failed, so the
    // restart compares 1 with 0, sees a new version and downloads again, although the theme's text
    // was already cached.
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_TRUE(std::filesystem::exists(CacheFile()));

    // The next start sees a new version again and fetches the missing image.
    server->ClearRequests();
    auto restarted = MakeService();
    EXPECT_TRUE(Await(restarted->LoadThemeAsync()));
    EXPECT_TRUE(std::filesystem::exists(BackgroundFile("hub")));
    EXPECT_NE(restarted->GetBackground("hub"), nullptr);
    EXPECT_EQ(StoredVersion(), 1);
}

TEST_F(ThemeServiceTest, CorruptCacheIsReportedAtStartAndRepairedByTheNextNewVersion) {
    // JSON cut off after a key. No version has been stored, so the server's version 1 counts as
    // new and the load rewrites this file.
    WriteText(CacheFile(), "{\"version\": 1, \"name\": ");
    // The capture has to exist before the service, as the constructor is what reads the cache and
    // logs the error.
    Engine::ConsoleCapture console;

    auto service = MakeService();

    EXPECT_TRUE(console.Contains("Ошибка чтения кэша темы: "));
    EXPECT_FALSE(service->IsLoaded());
    EXPECT_TRUE(Await(service->LoadThemeAsync()));
    EXPECT_EQ(nlohmann::json::parse(ReadText(CacheFile()))["name"], "Тайга");
    auto restarted = MakeService();
    EXPECT_TRUE(restarted->IsLoaded());
}

TEST_F(ThemeServiceTest, MalformedServerThemeKeepsTheCachedOne) {
    LoadOnce();
    // Each round has its own capture and service, so a line logged for the first body cannot
    // satisfy the check for the second.
    for (const auto body : {Devserver::Meta::FaultBody::Malformed, Devserver::Meta::FaultBody::Empty}) {
        server->ScriptFault("GET", "/ui-theme", Fault{.body = body});
        Engine::ConsoleCapture console;
        auto service = MakeService();

        // True here means that a theme is in use, taken from the cache, and not that the server's
        // answer was good.
        EXPECT_TRUE(Await(service->LoadThemeAsync()));

        // Either line will do: the test fixes the outcome, not the step at which the body is
        // turned down.
        EXPECT_TRUE(console.Contains("Ошибка загрузки темы: ") ||
                    console.Contains("Не удалось загрузить тему с сервера, используем кэш"));
        ASSERT_NE(service->CurrentTheme(), nullptr);
        EXPECT_EQ(service->CurrentTheme()->name, "Тайга");
        EXPECT_EQ(StoredVersion(), 1);
    }
}

TEST_F(ThemeServiceTest, ServerErrorOnTheThemeKeepsTheCachedOne) {
    LoadOnce();
    server->ScriptFault("GET", "/ui-theme", Fault{.status = 503});
    Engine::ConsoleCapture console;
    auto service = MakeService();

    EXPECT_TRUE(Await(service->LoadThemeAsync()));

    EXPECT_TRUE(console.Contains("GET /ui-theme → 503: "));
    EXPECT_TRUE(service->IsLoaded());
}

// Backgrounds the server names by a scheme other than http or https are refused by the HTTP layer;
// the theme still loads and the other images still arrive.
TEST_F(ThemeServiceTest, BackgroundOfAnotherSchemeIsRefusedCleanly) {
    // A real image that could be read and decoded. If the file address were followed, hub would be
    // cached, so its absence below shows the refusal.
    const auto secret = content.Path() / "secret.jpg";
    std::filesystem::copy_file(content.Path() / "theme" / "backgrounds" / "hub.jpg", secret);
    nlohmann::json theme = ServedTheme();
    theme["backgrounds"]["hub"] = "file://" + secret.string();
    theme["backgrounds"]["loading"] = "ftp://127.0.0.1/loading.jpg";
    // Four of the seven keys are emptied, which leaves auth, hub and loading. With the theme
    // itself that makes the four requests counted below.
    for (const char* key : {"profile", "results", "inventory", "character_silhouette"}) {
        theme["backgrounds"][key] = "";
    }
    // Answers the scripted address itself and passes other requests on to the real client, which
    // is how auth still arrives from the metaserver.
    auto transport = std::make_shared<ScriptedTransport>(http);
    transport->Answer("/ui-theme", ScriptedTransport::Reply(200, theme.dump()));
    Engine::ConsoleCapture console;
    ThemeService service(transport);

    EXPECT_TRUE(Await(service.LoadThemeAsync()));

    EXPECT_TRUE(console.Contains("Ошибка загрузки фона 'hub': "));
    EXPECT_TRUE(console.Contains("Ошибка загрузки фона 'loading': "));
    EXPECT_FALSE(std::filesystem::exists(BackgroundFile("hub")));
    EXPECT_FALSE(std::filesystem::exists(BackgroundFile("loading")));
    EXPECT_NE(service.GetBackground("auth"), nullptr);
    // Empty addresses are skipped: only the three named ones were tried.
    EXPECT_EQ(transport->Requests().size(), 4u);
    // A refused address counts as a failed image, so the version stays unstored, whereas the
    // emptied ones are not failures.
    EXPECT_EQ(StoredVersion(), 0);
}

TEST_F(ThemeServiceTest, BodyThatIsNoImageIsNotCached) {
    nlohmann::json theme = ServedTheme();
    auto transport = std::make_shared<ScriptedTransport>(http);
    transport->Answer("/ui-theme", ScriptedTransport::Reply(200, theme.dump()));
    // The background's address ends in this text. Status 200 with a body that does not decode
    // shows that the bytes are examined before they are written to the cache.
    transport->Answer("/results.jpg", ScriptedTransport::Reply(200, "<html>not an image</html>"));
    Engine::ConsoleCapture console;
    ThemeService service(transport);

    EXPECT_TRUE(Await(service.LoadThemeAsync()));

    EXPECT_TRUE(console.Contains("Ошибка загрузки фона 'results': "));
    EXPECT_FALSE(std::filesystem::exists(BackgroundFile("results")));
    EXPECT_NE(service.GetBackground("profile"), nullptr);
    EXPECT_EQ(StoredVersion(), 0);
}

TEST_F(ThemeServiceTest, FailedDownloadKeepsTheOlderImageOfThatKey) {
    LoadOnce();
    // Taken after the first load, as the reference for the byte comparison below.
    const auto before = ReadBytes(BackgroundFile("profile"));
    // Version 2 differs from the stored 1, so all images are fetched again and the dropped one has
    // an older file to lose.
    SetServerVersion(2);
    server->ScriptFault("GET", "/ui-theme/backgrounds/profile.jpg",
                        Fault{.body = Devserver::Meta::FaultBody::Drop});
    auto service = MakeService();

    EXPECT_TRUE(Await(service->LoadThemeAsync()));

    EXPECT_EQ(ReadBytes(BackgroundFile("profile")), before);
    EXPECT_NE(service->GetBackground("profile"), nullptr);
    // Still the old number, so the next start sees version 2 as new and tries the download again.
    EXPECT_EQ(StoredVersion(), 1);
    EXPECT_TRUE(TemporaryFiles(DataFolder()).empty());
}

TEST_F(ThemeServiceTest, ColoursComeFromTheThemeWithMagentaAsFallback) {
    nlohmann::json theme = ServedTheme();
    theme["colors"]["accent_orange"] = "#FF8000";
    theme["colors"]["panel"] = "not a colour";
    auto transport = std::make_shared<ScriptedTransport>(http);
    transport->Answer("/ui-theme", ScriptedTransport::Reply(200, theme.dump()));
    ThemeService service(transport);
    // Asking before a load is allowed and gives the fallback colour.
    EXPECT_EQ(service.GetColorCSS("accent_orange"), "rgb(255, 0, 255)");  // no theme yet

    ASSERT_TRUE(Await(service.LoadThemeAsync()));

    // FF, 80 and 00 in hexadecimal are 255, 128 and 0.
    EXPECT_EQ(service.GetColorCSS("accent_orange"), "rgb(255, 128, 0)");
    EXPECT_EQ(service.GetColorCSS("no_such_colour"), "rgb(255, 0, 255)");
    // A value that cannot be read as a colour is treated like a missing key.
    EXPECT_EQ(service.GetColorCSS("panel"), "rgb(255, 0, 255)");
    const Engine::Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(service.GetColor("Accent_Orange"), magenta);       // keys are case-sensitive
    const Engine::Color gold = service.GetColor("accent_gold");  // "#DAA520"
    // Each pair of digits is divided by 255: DA is 218, so red is about 0.855. The text has no
    // alpha, and the colour comes out opaque.
    EXPECT_NEAR(gold.r, 0xDA / 255.0f, 1e-6);
    EXPECT_NEAR(gold.g, 0xA5 / 255.0f, 1e-6);
    EXPECT_NEAR(gold.b, 0x20 / 255.0f, 1e-6);
    EXPECT_EQ(gold.a, 1.0f);
}

TEST_F(ThemeServiceTest, ANewVersionWithoutColoursOrBackgroundsDoesNotReplaceTheCachedTheme) {
    LoadOnce();
    const std::string cached = ReadText(CacheFile());
    // The first body has null for both parts; the second has a colour but no backgrounds. Version
    // 9 differs from the stored 1, so it is the missing parts that keep them out, not the version
    // check.
    for (const std::string body : {R"({"version":9,"name":"Пусто","colors":null,"backgrounds":null})",
                                   R"({"version":9,"name":"Пусто","colors":{"panel":"#112233"}})"}) {
        SCOPED_TRACE(body);
        server->ScriptFault("GET", "/ui-theme",
                            Fault{.body = Devserver::Meta::FaultBody::Text, .text = body});
        Engine::ConsoleCapture console;
        auto service = MakeService();

        EXPECT_TRUE(Await(service->LoadThemeAsync()));

        ASSERT_NE(service->CurrentTheme(), nullptr);
        EXPECT_EQ(service->CurrentTheme()->name, "Тайга");
        EXPECT_NE(service->GetBackground("hub"), nullptr);
        EXPECT_EQ(StoredVersion(), 1);
        // Compared as text, so even rewriting the same theme in another layout would show.
        EXPECT_EQ(ReadText(CacheFile()), cached);
        EXPECT_TRUE(console.Contains("Тема с сервера v9 неполна"));
        EXPECT_TRUE(BackgroundRequests().empty());
    }
}

TEST_F(ThemeServiceTest, ThemeWithoutColoursOrBackgroundsLoads) {
    auto transport = std::make_shared<ScriptedTransport>(http);
    // With no cached theme to protect, an incomplete one is accepted. Property names match
    // whatever their case, and the unknown "x" is ignored.
    transport->Answer("/ui-theme",
                      ScriptedTransport::Reply(200, R"({"VERSION": 4, "Name": "Пусто", "x": [1]})"));
    ThemeService service(transport);

    EXPECT_TRUE(Await(service.LoadThemeAsync()));

    ASSERT_NE(service.CurrentTheme(), nullptr);
    EXPECT_EQ(service.CurrentTheme()->version, 4);
    EXPECT_EQ(service.CurrentTheme()->name, "Пусто");
    EXPECT_EQ(service.GetColorCSS("panel"), "rgb(255, 0, 255)");
    EXPECT_EQ(transport->Requests().size(), 1u);
    // There was no image to download and so none that failed, which lets the version be stored.
    EXPECT_EQ(StoredVersion(), 4);
}

TEST_F(ThemeServiceTest, ThemeTextNullIsNotTakenIntoUse) {
    auto transport = std::make_shared<ScriptedTransport>(http);
    // Valid JSON, so parsing succeeds and the service has to notice for itself that there is no
    // theme in it. With nothing cached the load then reports false.
    transport->Answer("/ui-theme", ScriptedTransport::Reply(200, "null"));
    Engine::ConsoleCapture console;
    ThemeService service(transport);

    EXPECT_FALSE(Await(service.LoadThemeAsync()));

    EXPECT_TRUE(console.Contains("Не удалось десериализовать тему"));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

class AtomicFileTest : public ::testing::Test {
protected:
    // A fresh folder for each test, since the fixture is built anew every time.
    TempFolder folder;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    const auto target = folder.Path() / "ui_theme.json";
    // Longer than the new text, so bytes left over from the old file would show in the comparison.
    WriteText(target, "old old old old");

    Engine::Platform::AtomicFile::Write(target, std::string_view("new"));

    EXPECT_EQ(ReadText(target), "new");
    EXPECT_TRUE(TemporaryFiles(folder.Path()).empty());
}

TEST_F(AtomicFileTest, FailedReplaceKeepsTheTargetAndLeavesNoTemporary) {
    // A directory cannot be replaced by a file: the rename fails after the bytes were written.
    const auto target = folder.Path() / "hub.jpg";
    // The inner folder lets the test see afterwards that the target was left as it was.
    std::filesystem::create_directories(target / "inside");

    EXPECT_THROW(Engine::Platform::AtomicFile::Write(target, std::string_view("bytes")), std::runtime_error);

    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_TRUE(TemporaryFiles(folder.Path()).empty());
    // The parent folder does not exist. Write does not create it but throws, so callers have to
    // make the folder first.
    EXPECT_THROW(
        Engine::Platform::AtomicFile::Write(folder.Path() / "missing" / "x.jpg", std::string_view("b")),
        std::runtime_error);
}

}  // namespace
}  // namespace BackendTests
