/*
 * Runs the map loader end to end against a metaserver started inside the test, with real HTTP,
 * real bundle files and a cache on disk. SetUp copies the built content, starts the server, points
 * the endpoint settings at it and signs in as a guest; MakeLoader then stacks cache, bundle
 * manager and map loader on that client. Await steps the frame harness until a task ends. Tests
 * change what the server offers by rewriting its content folder with Publish or by scripting
 * faults, then check the log, the request counts, the cache and the loaded bundles.
 */
#include "devserver/metaserver/Metaserver.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleCache.h"
#include "engine/content/BundleWriter.h"
#include "engine/net/HttpClient.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/Preferences.h"
#include "engine/render2d/Tilemap.h"
#include "engine/tiled/TiledMapInstance.h"
#include "game/backend/Services/MetaserverService.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/maps/Services/AssetBundleManager.h"
#include "game/maps/Services/MapLoaderService.h"
#include "tests/game/maps/MapsTestSupport.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using Engine::Async::Task;
using Interfaces::MetaserverResponse;

// The devserver's metaserver serving a copy of the built content, a bundle cache in a temporary folder,
// and the map loader over both.
class MapLoaderDevserverTest : public ::testing::Test {
protected:
    // The order matters: the server must be running before its origin is known, and the endpoint
    // option must be set before the client makes its first request.
    void SetUp() override {
        log = MapsTest::CapturedLog::Install();
        // Publish overwrites bundles and the catalog, so the server gets a copy and the built
        // content stays unchanged for other tests.
        std::filesystem::copy(MAPS_CONTENT_DIR, folder / "content", std::filesystem::copy_options::recursive);
        // The catalog hash is kept in the preferences. An empty store in the temporary folder
        // makes the first update check of each test see a new catalog.
        Engine::Platform::Preferences::SetShared(
            std::make_shared<Engine::Platform::Preferences>(folder / "prefs.json"));
        Devserver::Meta::MetaserverOptions options;
        options.contentDir = folder / "content";
        server = std::make_unique<Devserver::Meta::Metaserver>(options);
        server->Start();
        // Keeps the guest credentials in memory, so a test neither reads nor leaves any in the
        // machine's own store.
        Engine::Platform::CredentialStore::SetShared(std::make_shared<Engine::Platform::CredentialStore>(
            std::make_unique<Engine::Platform::MemoryCredentialBackend>()));
        ASSERT_TRUE(Configs::EndpointSettings::ApplyOption("--metaserver-url=" + server->Origin()));
        client = std::make_shared<Services::MetaserverService>(http);
        ASSERT_TRUE(Await(client->GuestAsync()).Success);
    }
    void TearDown() override {
        harness.Teardown();
        http->Shutdown();  // first, so that no idle connection keeps the server's stop waiting
        if (server) {
            server->Stop();
        }
        client.reset();
        Logging::Logger::SetInstance(nullptr);
    }

    // Steps frames until the task ends, up to 3000 times. The one millisecond sleep lets real time
    // pass for the sockets and makes the limit at least three seconds, which the timeout test
    // relies on.
    template <typename T>
    T Await(Task<T> task) {
        for (int i = 0; i < 3000 && !task.IsCompleted(); ++i) {
            harness.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return task.Result();
    }

    // A fresh bundle manager and map loader over the cache folder, as after a restart.
    std::shared_ptr<Services::MapLoaderService> MakeLoader(double timeoutSeconds = 10.0) {
        // Both fixture members are replaced, so "manager" and "cache" in a test mean those of the
        // latest call. Loaded bundles and their counts start from nothing, while the downloaded
        // files stay because the folder is the same.
        cache = std::make_shared<Engine::Content::BundleCache>(folder / "cache", http);
        manager = std::make_shared<Services::AssetBundleManager>(cache, timeoutSeconds);
        return std::make_shared<Services::MapLoaderService>(client, manager, cache, timeoutSeconds);
    }

    // Counts requests that reached the server for one file. A load answered from the cache adds
    // nothing, which is how the tests tell the two apart.
    int BundleRequests(const std::string& file) const {
        int count = 0;
        for (const auto& request : server->Requests()) {
            count += request.path == "/content/bundles/" + file ? 1 : 0;
        }
        return count;
    }

    // Read from disk on each call, so it reflects the latest Publish.
    nlohmann::json ReadCatalog() const {
        std::ifstream file(folder / "content" / "catalog.json");
        return nlohmann::json::parse(file);
    }
    // Replaces a bundle file and its catalog entry's hash and size, as a new content release does.
    void Publish(const std::string& bundleName, const std::vector<std::uint8_t>& bytes,
                 const std::string& hash) {
        // The temporary stream closes at the end of this statement, so the bundle is complete on
        // disk before the catalog announces it.
        std::ofstream(folder / "content" / "bundles" / (bundleName + ".bundle"),
                      std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        nlohmann::json catalog = ReadCatalog();
        for (const char* list : {"bundles", "maps"}) {
            for (auto& entry : catalog[list]) {
                // The two lists are matched by either key: an entry may carry the bundle's name as
                // its own or refer to it through bundle_name. A missing key reads as empty text
                // and does not match.
                if (entry.value("name", "") == bundleName || entry.value("bundle_name", "") == bundleName) {
                    for (auto& [platform, info] : entry["platforms"].items()) {
                        // All platforms get the same values, so the result does not depend on
                        // which one the client picks.
                        info["hash"] = hash;
                        info["size"] = bytes.size();
                    }
                }
            }
        }
        // The update check compares this value with the stored one; left as it was, the new
        // release would not be reported as an update.
        catalog["catalog_hash"] = hash;
        std::ofstream(folder / "content" / "catalog.json", std::ios::trunc) << catalog.dump(2);
    }

    std::shared_ptr<MapsTest::CapturedLog> log;
    TestSupport::FrameHarness harness;
    const TestSupport::TempFolder temp;
    // Refers into temp, so it must stay declared after it.
    const std::filesystem::path& folder = temp.Path();
    std::unique_ptr<Devserver::Meta::Metaserver> server;
    // One HTTP client serves both the metaserver service and every cache, so shutting it down once
    // in TearDown covers them all.
    std::shared_ptr<Engine::Net::HttpClient> http = std::make_shared<Engine::Net::HttpClient>();
    std::shared_ptr<Services::MetaserverService> client;
    std::shared_ptr<Engine::Content::BundleCache> cache;
    std::shared_ptr<Services::AssetBundleManager> manager;
};

// The first check finds no stored hash and reports an update, and the second finds an equal one
// and doesn't. A failed check also returns false, so the return value alone can't tell "no change"
// from "no answer".
TEST_F(MapLoaderDevserverTest, CatalogCheckStoresItsHashAndReportsUpdatesOnlyWhenItChanges) {
    auto loader = MakeLoader();
    EXPECT_FALSE(loader->IsMapAvailable("shelter"));
    EXPECT_TRUE(Await(loader->CheckForUpdatesAsync()));
    EXPECT_TRUE(loader->IsCatalogLoaded());
    EXPECT_EQ(loader->CatalogVersion(), "1.0.0");
    EXPECT_TRUE(log->Has("info", "Content catalog loaded: v1.0.0, 5 maps, 6 bundles, hasUpdates=True"));
    EXPECT_EQ(Engine::Platform::Preferences::Shared().GetString("content_catalog_hash"),
              ReadCatalog()["catalog_hash"].get<std::string>());
    EXPECT_FALSE(Await(loader->CheckForUpdatesAsync()));
    EXPECT_TRUE(loader->IsMapAvailable("abandoned_mine"));

    server->ScriptFault("GET", "/content/catalog", {.status = 500});
    EXPECT_FALSE(Await(loader->CheckForUpdatesAsync()));
    EXPECT_TRUE(log->Contains("Failed to fetch content catalog: "));
    // The failed fetch leaves the earlier catalog in place.
    EXPECT_EQ(loader->CatalogVersion(), "1.0.0");
}

// Covers the first run over the network, then a restart with the server stopped, where only files
// from the cache folder can satisfy the load.
TEST_F(MapLoaderDevserverTest, FirstLoadDownloadsAndASecondRunIsServedFromTheCacheWithTheServerStopped) {
    auto loader = MakeLoader();
    // Either result will do here; what the rest of the test needs is a loaded catalog.
    ASSERT_TRUE(Await(loader->CheckForUpdatesAsync()) || loader->IsCatalogLoaded());
    std::vector<float> progress;
    auto root = Await(loader->LoadMapAsync("shelter", [&](float p) { progress.push_back(p); }));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "Map_shelter");
    EXPECT_EQ(BundleRequests("map_shelter.bundle"), 1);
    EXPECT_EQ(BundleRequests("tiles_common.bundle"), 1);
    // The map's load took the shared tileset bundle along as a dependency and holds one reference
    // to it.
    EXPECT_EQ(manager->RefCount("tiles_common"), 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(log->Has("info", "Map 'shelter' loaded and instantiated successfully"));
    EXPECT_TRUE(log->Has("info", "--- Map 'Map_shelter' instance check ---"));
    EXPECT_TRUE(log->Has("info", "No import errors recorded"));

    // The placed map: objects with properties, the tileset of the dependency bundle with its sprites.
    auto* entry = Maps::MapObjectFinder::FindByName(root.Get(), "raid_entry_dark_forest");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Maps::MapObjectFinder::GetStringProperty(entry, "target_location_slug"), "dark_forest");
    auto* ground =
        Maps::MapObjectFinder::FindByName(root.Get(), "ground")->GetComponent<Engine::Render::Tilemap>();
    // A sprite in this cell proves that the tileset from the dependency bundle was resolved, since
    // the map bundle alone would leave the tile without an image.
    ASSERT_NE(ground->GetSprite({0, -1, 0}), nullptr);
    EXPECT_EQ(ground->TileCount(), 40u * 30u);

    // Same slug again: the same instance, nothing counted.
    EXPECT_EQ(Await(loader->LoadMapAsync("shelter", nullptr)), root);
    EXPECT_EQ(manager->RefCount("map_shelter"), 1);

    // Fetched while the server still answers. The restarted manager needs a catalog to resolve
    // names, and a normal update check could no longer supply one.
    const std::string served = Await(client->GetAsync("/content/catalog")).RawJson.value_or("");
    server->Stop();
    auto restarted = MakeLoader();
    manager->SetCatalog(Models::ContentCatalog::Parse(served));
    auto bundle = Await(manager->LoadBundleAsync("map_shelter", nullptr));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->Contains("shelter/shelter.tmx"));
    // The dependency must come from the cache as well, not just the bundle asked for.
    EXPECT_TRUE(manager->IsBundleLoaded("tiles_common"));
}

TEST_F(MapLoaderDevserverTest, ANewVersionIsDownloadedAndEvictsTheOldOne) {
    auto loader = MakeLoader();
    Await(loader->CheckForUpdatesAsync());
    ASSERT_NE(Await(manager->LoadBundleAsync("map_raid_field", nullptr)), nullptr);
    // Index 5 is the last of the six bundles and is taken to be map_raid_field. The hash is read
    // before Publish overwrites it, because the eviction check at the end needs the old value.
    const std::string oldHash = ReadCatalog()["bundles"][5]["platforms"]["android"]["hash"];
    // Rebuilt the way the client does it, server origin plus catalog path, since the cache is
    // asked by URL and version. The URL is the same for both releases, so the version alone tells
    // them apart.
    const std::string url =
        server->Origin() + ReadCatalog()["bundles"][5]["platforms"]["android"]["url"].get<std::string>();

    // Release 2: the same map with one more asset.
    auto current =
        Engine::Content::Bundle::OpenFile(folder / "content" / "bundles" / "map_raid_field.bundle");
    // Dependencies are not copied with the assets, so tiles_common is declared again; without it
    // the new bundle would no longer name the tileset it needs.
    Engine::Content::BundleWriter writer("map_raid_field");
    writer.AddDependency("tiles_common");
    for (const auto& name : current->AssetNames()) {
        writer.AddAsset(name, current->LoadBytes(name));
    }
    writer.AddAsset("notes.txt", std::string("release 2"));
    // The hash is a label chosen by the test, not computed from the bytes. It has 32 hex digits
    // because other text would give an empty cache version.
    Publish("map_raid_field", writer.Write(), "ffffffffffffffffffffffffffffffff");

    auto next = MakeLoader();
    EXPECT_TRUE(Await(next->CheckForUpdatesAsync()));
    auto bundle = Await(manager->LoadBundleAsync("map_raid_field", nullptr));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->Contains("notes.txt"));
    // One request per release: the old cached file must not answer for the new hash.
    EXPECT_EQ(BundleRequests("map_raid_field.bundle"), 2);
    EXPECT_TRUE(cache->IsCached(url, "ffffffffffffffffffffffffffffffff"));
    EXPECT_FALSE(cache->IsCached(url, oldHash));
}

// Publishes two broken releases of one map in turn, a file cut in half and an archive with a bad
// entry path. Both must end in a failed load that leaves no bundle loaded.
TEST_F(MapLoaderDevserverTest, TruncatedOrHostileArchivesAreRefusedAndTheLoadGivesItsReferencesBack) {
    // Opened while the file is still whole, because the second half of the test takes the map
    // asset from it.
    const auto good =
        Engine::Content::Bundle::OpenFile(folder / "content" / "bundles" / "map_dark_forest.bundle");
    std::ifstream file(folder / "content" / "bundles" / "map_dark_forest.bundle", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    bytes.resize(bytes.size() / 2);
    Publish("map_dark_forest", bytes, "00000000000000000000000000000001");

    auto loader = MakeLoader();
    Await(loader->CheckForUpdatesAsync());
    EXPECT_FALSE(Await(loader->LoadMapAsync("dark_forest", nullptr)));
    EXPECT_TRUE(log->Contains("Bundle 'map_dark_forest' download failed: "));
    EXPECT_TRUE(
        log->Has("error", "AssetBundleManager failed to load 'map_dark_forest' for map 'dark_forest'"));
    EXPECT_FALSE(manager->IsBundleLoaded("map_dark_forest"));
    EXPECT_FALSE(manager->IsBundleLoaded("tiles_common"));  // the dependency this load took is given back

    // An archive whose entry would leave its folder.
    std::vector<std::uint8_t> hostile;
    {
        Engine::Content::BundleWriter writer("map_dark_forest");
        writer.AddAsset("dark_forest/dark_forest.tmx", good->LoadBytes("dark_forest/dark_forest.tmx"));
        hostile = writer.Write();
        // Both names have 27 characters. Equal length lets one replace the other in the finished
        // archive without moving any byte after it, so the entry path is the thing that differs.
        const std::string safe = "dark_forest/dark_forest.tmx";
        const std::string evil = "../../../../../../etc/x.tmx";
        ASSERT_EQ(safe.size(), evil.size());
        // Replaces every occurrence, so that no stored copy of the name still shows the old path.
        // The bound stops at the last position where a full name fits.
        for (std::size_t at = 0; at + safe.size() <= hostile.size(); ++at) {
            if (std::equal(safe.begin(), safe.end(), hostile.begin() + static_cast<std::ptrdiff_t>(at))) {
                std::copy(evil.begin(), evil.end(), hostile.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    // A different hash from the first release, so the next check sees a change and the bundle is
    // requested under a new version.
    Publish("map_dark_forest", hostile, "00000000000000000000000000000002");
    Await(loader->CheckForUpdatesAsync());
    EXPECT_FALSE(Await(loader->LoadMapAsync("dark_forest", nullptr)));
    EXPECT_FALSE(manager->IsBundleLoaded("map_dark_forest"));
}

// The limit is 0.5 seconds and the server waits 3. Finishing within 2.5 seconds therefore means
// that the load gave up by itself, before any answer could arrive and before Await would run out
// of steps.
TEST_F(MapLoaderDevserverTest, AStalledDownloadTimesOutInsteadOfHoldingTheLoadingScreen) {
    // MakeLoader hands the same limit to the bundle manager and the map loader.
    auto loader = MakeLoader(0.5);
    Await(loader->CheckForUpdatesAsync());
    server->ScriptFault("GET", "/content/bundles/map_birch_grove.bundle",
                        {.delay = std::chrono::milliseconds(3000)});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(Await(loader->LoadMapAsync("birch_grove", nullptr)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_TRUE(log->Contains("Bundle 'map_birch_grove' download failed: "));
}

}  // namespace
