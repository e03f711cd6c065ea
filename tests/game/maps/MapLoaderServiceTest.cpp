/*
 * Follows a map from a served catalog to an object placed in the active scene, and checks the
 * diagnostics written about it. The fixture scripts a fake metaserver with catalog JSON and a fake
 * bundle source with bundle bytes by URL; the loader and the bundle manager share that source.
 * Maps are loaded only after a catalog check, because lookups and loads work from the catalog that
 * check accepted. Results are judged by returned handles, request counts per URL, reference counts
 * and captured log lines. The last tests skip the catalog and call static helpers of the loader
 * and the logger on hand-built objects.
 */
#include "engine/async/Scheduler.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Material.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tiled/TiledMapInstance.h"
#include "game/maps/Maps/MapDebugLogger.h"
#include "game/maps/Services/AssetBundleManager.h"
#include "game/maps/Services/MapLoaderService.h"
#include "tests/game/maps/MapsTestSupport.h"
#include "tests/support/FakeMetaserver.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using Engine::Async::Task;
using Interfaces::MetaserverResponse;

// One row of two 16x16 cells. In the CSV the first cell holds tile id 1 and the second holds 0,
// which TMX reads as no tile. No tileset is declared, so tests with this map look at loading and
// placing, not at sprites.
const char* TINY_MAP =
    R"(<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" width="2" height="1"
 tilewidth="16" tileheight="16"><layer id="1" name="ground" width="2" height="1"><data encoding="csv">1,0</data>
 </layer></map>)";

// Loader, manager and fakes are new for each test, but the log instance and the shared preferences
// are process-wide, so SetUp replaces them.
class MapLoaderServiceTest : public ::testing::Test {
protected:
    // GoogleTest constructs the members before SetUp, so the loader already exists when the log
    // and the preferences are swapped in. Only calls made from here on are sure to meet the new
    // ones.
    void SetUp() override {
        log = MapsTest::CapturedLog::Install();
        // Tests run in parallel processes: each keeps preferences of its own.
        prefsFile = std::filesystem::temp_directory_path() /
                    ("maps-loader-prefs-" + std::to_string(::getpid()) + ".json");
        // Process ids get reused, and an aborted run leaves its file behind. A catalog hash stored
        // there could make a test's first check report no update.
        std::filesystem::remove(prefsFile);
        Engine::Platform::Preferences::SetShared(std::make_shared<Engine::Platform::Preferences>(prefsFile));
    }
    // The scene objects go while the captured log is still installed; only then is the logger
    // instance cleared, so that the next test starts without this one's log.
    void TearDown() override {
        harness.Teardown();
        std::filesystem::remove(prefsFile);
        Logging::Logger::SetInstance(nullptr);
    }

    // Drives the harness until the task completes, with 20 as the limit, and hands back its
    // result. Loader calls may need several frames, so a test that read Result directly could be
    // too early.
    template <typename T>
    T Await(Task<T> task) {
        harness.RunUntil([&] { return task.IsCompleted(); }, 20);
        return task.Result();
    }

    // GET "/content/catalog" answers with text from now on.
    void ServeCatalog(std::string text) {
        // Scripting the same route again replaces the earlier answer, which is how a test sends a
        // bad catalog after a good one.
        metaserver->Script("GET", "/content/catalog", TestSupport::FakeMetaserver::Ok(std::move(text)));
    }

    // The bytes are produced here, so assets must be added to the writer before this call. The URL
    // has to equal the one in the catalog, since it is the key under which the source keeps the
    // bundle.
    void Serve(const std::string& url, Engine::Content::BundleWriter& writer) {
        source->served[url] = writer.Write();
    }

    // A catalog with its hash whose map "field" comes by the bundle "bf", and that bundle.
    void ServeBundleRoadMap() {
        // The map entry carries no platforms of its own: its bundle_name must match an entry in
        // bundles, and that entry's android variant gives the URL.
        ServeCatalog(
            R"({"version": "1", "catalog_hash": "h1", "maps": [{"slug": "field", "bundle_name": "bf"}],
            "bundles": [{"name": "bf", "platforms": {"android": {"url": "https://cdn/bf"}}}]})");
        Engine::Content::BundleWriter writer("bf");
        writer.AddAsset("maps/field.tmx", std::string(TINY_MAP));
        Serve("https://cdn/bf", writer);
    }

    std::shared_ptr<MapsTest::CapturedLog> log;
    std::filesystem::path prefsFile;
    TestSupport::FrameHarness harness;
    // The fakes and services are declared after the harness, so they are destroyed before it.
    std::shared_ptr<TestSupport::FakeMetaserver> metaserver = std::make_shared<TestSupport::FakeMetaserver>();
    // Handed to both the manager and the loader, so its request counts cover the bundle road and
    // the direct road alike.
    std::shared_ptr<MapsTest::FakeBundleSource> source = std::make_shared<MapsTest::FakeBundleSource>();
    std::shared_ptr<Services::AssetBundleManager> manager =
        std::make_shared<Services::AssetBundleManager>(source, 5.0);
    // Must stay below metaserver, manager and source: members are initialized in declaration
    // order, and this initializer reads all three.
    Services::MapLoaderService loader{metaserver, manager, source, 5.0};
};

TEST_F(MapLoaderServiceTest, FindBundleEntryTakesTheFirstOfANameWhileTheBundleIndexKeepsTheLast) {
    // Three maps cover the outcomes of the lookup: "bf" is listed twice, an empty name refers to
    // nothing, and "zz" has no bundle entry. The last two give null.
    ServeCatalog(R"({"version": "1", "maps": [{"slug": "field", "bundle_name": "bf"},
        {"slug": "unnamed", "bundle_name": ""}, {"slug": "lost", "bundle_name": "zz"}],
        "bundles": [{"name": "bf", "type": "first", "platforms": {"android": {"url": "https://cdn/first"}}},
                    {"name": "bf", "type": "second", "platforms": {"android": {"url": "https://cdn/second"}}}]})");
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));
    const auto entry = loader.FindBundleEntry(*loader.GetMapInfo("field"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, "first");
    EXPECT_EQ(loader.FindBundleEntry(*loader.GetMapInfo("unnamed")), nullptr);
    EXPECT_EQ(loader.FindBundleEntry(*loader.GetMapInfo("lost")), nullptr);

    Engine::Content::BundleWriter writer("bf");
    writer.AddAsset("maps/field.tmx", std::string(TINY_MAP));
    // Only the second URL is served, so the load can succeed only if the manager kept the later
    // entry for "bf". FindBundleEntry still answers with the earlier one for the same catalog.
    Serve("https://cdn/second", writer);
    ASSERT_TRUE(Await(loader.LoadMapAsync("field", nullptr)));
    EXPECT_EQ(source->requests["https://cdn/second"], 1);
    // Asks with contains because indexing a standard map would insert a zero count for the missing
    // URL.
    EXPECT_FALSE(source->requests.contains("https://cdn/first"));
}

// A map placed in a scene goes with that scene; a later visit places a new instance from the bundle
// already loaded, with one more reference and no download.
TEST_F(MapLoaderServiceTest, ARevisitAfterTheSceneWentPlacesANewInstanceFromTheLoadedBundle) {
    // Both scenes have to be known by name before LoadScene. Their builders add nothing, so the
    // map is the only thing placed in them.
    for (const char* scene : {"First", "Second"}) {
        harness.Scenes().RegisterScene(scene, [](Engine::Scene::Scene&) {});
    }
    ServeBundleRoadMap();
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));
    ASSERT_TRUE(harness.LoadScene("First"));
    const auto first = Await(loader.LoadMapAsync("field", nullptr));
    ASSERT_TRUE(first);
    // The first instance is still alive, so the repeated load returns it and takes no further
    // reference: the count stays at 1.
    EXPECT_EQ(Await(loader.LoadMapAsync("field", nullptr)), first);
    EXPECT_EQ(manager->RefCount("bf"), 1);

    ASSERT_TRUE(harness.LoadScene("Second"));
    ASSERT_FALSE(first);  // destroyed with its scene
    const auto second = Await(loader.LoadMapAsync("field", nullptr));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Name(), "Map_field");
    EXPECT_EQ(&second->scene(), &harness.Scenes().ActiveScene());
    // Unloading the first scene does not give back the reference taken on the first visit, so the
    // count is 1 + 1 = 2.
    EXPECT_EQ(manager->RefCount("bf"), 2);
    EXPECT_EQ(source->requests["https://cdn/bf"], 1);
}

// A second launch finds the catalog's hash stored: no update, yet the bundle manager gets the catalog
// and the map loads by its bundle.
TEST_F(MapLoaderServiceTest, AnUnchangedCatalogOnTheNextLaunchStillReachesTheBundleManager) {
    ServeBundleRoadMap();
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));

    // A new manager and loader play the next launch. The catalog held in memory is gone; the
    // stored hash "h1" and the two fakes carry over. The check therefore returns false, and the
    // manager must still be handed the catalog or it could not resolve "bf".
    auto nextManager = std::make_shared<Services::AssetBundleManager>(source, 5.0);
    Services::MapLoaderService next{metaserver, nextManager, source, 5.0};
    EXPECT_FALSE(Await(next.CheckForUpdatesAsync()));
    EXPECT_TRUE(Await(next.LoadMapAsync("field", nullptr)));
    EXPECT_TRUE(nextManager->IsBundleLoaded("bf"));
    EXPECT_FALSE(log->Contains("Catalog not set"));
    EXPECT_FALSE(log->Contains("falling back to legacy direct load"));
}

TEST_F(MapLoaderServiceTest, LookupsPreferTheLocationSlugAndTheFirstBundleOfAName) {
    // The key "b" is the location_slug of the first entry and the slug of the second, and the
    // lookup answers with the first. "a" still reaches that entry by its plain slug, while "c"
    // matches neither.
    ServeCatalog(R"({"version": "2", "maps": [{"slug": "a", "location_slug": "b", "name": "first"},
        {"slug": "b", "name": "second"}], "bundles": []})");
    EXPECT_FALSE(loader.IsMapAvailable("b"));
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));  // no hash in the catalog: always an update
    EXPECT_EQ(loader.GetMapInfo("b")->name, "first");
    EXPECT_EQ(loader.GetMapInfo("a")->name, "first");
    EXPECT_EQ(loader.GetMapInfo("c"), nullptr);
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));

    // Text that is no JSON at all makes the check return false, and the version accepted before,
    // "2", stays in place.
    ServeCatalog("not json");
    EXPECT_FALSE(Await(loader.CheckForUpdatesAsync()));
    EXPECT_TRUE(log->Has("warning", "Failed to parse content catalog"));
    EXPECT_EQ(loader.CatalogVersion(), "2");
}

// The name also becomes the last part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct MalformedCatalog {
    std::string name;
    std::string json;
};

// GoogleTest finds this overload through argument-dependent lookup, so it must stay in the
// struct's namespace. Failures then show the case name instead of the struct's raw bytes.
void PrintTo(const MalformedCatalog& catalog, std::ostream* out) {
    *out << catalog.name;
}

// Adds the parameter to the loader fixture, so every malformed text meets a new loader and an
// empty preferences file.
class MalformedCatalogTest : public MapLoaderServiceTest,
                             public ::testing::WithParamInterface<MalformedCatalog> {};

TEST_P(MalformedCatalogTest, FailsTheCheckAndKeepsTheEarlierCatalogAndHash) {
    // A good catalog goes in first so that there is something to lose. A rejected one must leave
    // four things as they were: the version, the map list, the stored hash and the manager's
    // bundles.
    ServeCatalog(R"({"version": "1", "catalog_hash": "good", "maps": [{"slug": "forest",
        "bundle_name": "forest"}], "bundles": [{"name": "forest", "platforms": {"android":
        {"url": "https://cdn/forest", "hash": "0123456789abcdef0123456789abcdef", "size": 10}}}]})");
    source->Add("https://cdn/forest", "forest");
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));

    ServeCatalog(GetParam().json);
    EXPECT_FALSE(Await(loader.CheckForUpdatesAsync()));

    // False alone could also mean an unchanged hash, as on a second launch; the warning proves
    // that the parse failed.
    EXPECT_TRUE(log->Has("warning", "Failed to parse content catalog"));
    EXPECT_EQ(loader.CatalogVersion(), "1");
    EXPECT_TRUE(loader.IsMapAvailable("forest"));
    // Were "bad" stored here, a later catalog with that same hash would count as unchanged
    // although it was never accepted.
    EXPECT_EQ(
        Engine::Platform::Preferences::Shared().GetString(Services::MapLoaderService::CatalogHashPrefKey, ""),
        "good");
    EXPECT_NE(Await(manager->LoadBundleAsync("forest", nullptr)), nullptr);  // the manager kept it too
}

// Each text is well-formed JSON with one value of the wrong type, placed at different depths: a
// top-level field, a list entry, a platform variant, a dependency. The hash "bad" differs from the
// stored "good", so the unchanged-hash path cannot hide the parse.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, MalformedCatalogTest,
    ::testing::Values(
        MalformedCatalog{"MapsIsText",
                         R"({"version": "2", "catalog_hash": "bad", "maps": "x", "bundles": []})"},
        MalformedCatalog{"BundlesIsAnObject", R"({"version": "2", "catalog_hash": "bad", "bundles": {}})"},
        MalformedCatalog{"VersionIsANumber", R"({"version": 2, "catalog_hash": "bad"})"},
        MalformedCatalog{"MapEntryIsText", R"({"version": "2", "catalog_hash": "bad", "maps": ["forest"]})"},
        MalformedCatalog{"SizeIsText",
                         R"({"version": "2", "catalog_hash": "bad", "bundles": [{"name": "forest",
            "platforms": {"android": {"url": "https://cdn/forest", "size": "10"}}}]})"},
        MalformedCatalog{
            "DependencyIsANumber",
            R"({"version": "2", "catalog_hash": "bad", "bundles": [{"name": "a", "depends_on": [1]}]})"},
        MalformedCatalog{
            "PlatformsIsAList",
            R"({"version": "2", "catalog_hash": "bad", "maps": [{"slug": "a", "platforms": []}]})"}),
    [](const ::testing::TestParamInfo<MalformedCatalog>& param) { return param.param.name; });

// Null is treated differently from a wrong type, which fails the whole check. A null hash counts
// as no hash, so the check reports an update; the null map entry does not stop "a" after it from
// being read, and null bundles are accepted.
TEST_F(MapLoaderServiceTest, NullValuesReadAsAbsentFields) {
    ServeCatalog(R"({"version": "3", "catalog_hash": null, "maps": [null, {"slug": "a",
        "entry_asset": null}], "bundles": null})");
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));
    EXPECT_EQ(loader.CatalogVersion(), "3");
    ASSERT_NE(loader.GetMapInfo("a"), nullptr);
    EXPECT_FALSE(loader.GetMapInfo("a")->entry_asset.has_value());
}

TEST_F(MapLoaderServiceTest, DirectRoadKeepsProgressBelowTheFinalStepAndFallsBackToTheFirstTemplate) {
    // With an empty bundle_name and no bundles list, the map can only come by the URL in its own
    // platforms, which is the direct road.
    ServeCatalog(
        R"({"version": "1", "catalog_hash": "h", "maps": [{"slug": "field", "bundle_name": "",
        "entry_asset": "missing.tmx", "platforms": {"android": {"url": "https://cdn/field", "size": 10}}}]})");
    Engine::Content::BundleWriter writer("field");
    // The text asset is added before the map, so the fallback has to look for an asset that is a
    // map and cannot just take the first one.
    writer.AddAsset("readme.txt", std::string("not a map"));
    writer.AddAsset("maps/field.tmx", std::string(TINY_MAP));
    Serve("https://cdn/field", writer);
    source->progressSent = {0.5f, 1.0f};
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));
    std::vector<float> progress;
    auto root = Await(loader.LoadMapAsync("field", [&](float p) { progress.push_back(p); }));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "Map_field");
    EXPECT_TRUE(log->Has("warning",
                         "Catalog has no bundles[] entry for 'field', falling back to legacy direct load"));
    EXPECT_TRUE(log->Has("warning", "entry_asset 'missing.tmx' not found in bundle — fallback к перебору"));
    // The download fills the range up to 0.95: the source's 0.5 becomes 0.5 * 0.95 = 0.475 and its
    // 1.0 becomes 0.95. The leading 0 marks the start, and 1.0 is reported only for the final
    // step, after the download.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.475f, 0.95f, 1.0f}));
    EXPECT_EQ(Await(loader.LoadMapAsync("field", nullptr)), root);
    EXPECT_TRUE(log->Has("debug", "Map 'field' already loaded, returning cached instance"));
}

// Here the download works but the content is of no use: the caller gets an empty handle and an
// error is logged. The root count of 0 shows that no half-built map object stays in the scene.
TEST_F(MapLoaderServiceTest, ABundleWithoutATemplateYieldsNothingAndPlacesNothing) {
    ServeCatalog(R"({"version": "1", "maps": [{"slug": "x", "bundle_name": "bx"}],
        "bundles": [{"name": "bx", "platforms": {"android": {"url": "https://cdn/bx"}}}]})");
    Engine::Content::BundleWriter writer("bx");
    writer.AddAsset("readme.txt", std::string("nothing here"));
    Serve("https://cdn/bx", writer);
    Await(loader.CheckForUpdatesAsync());
    EXPECT_FALSE(Await(loader.LoadMapAsync("x", nullptr)));
    EXPECT_TRUE(log->Has("error", "Bundle holds no scene-object template for map 'x'"));
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 0u);
}

// Of three renderers, one has the error shader, one has no material and one works. The first two
// must end up with the very same material object, and the third must keep its own.
TEST(FixTilemapMaterials, BrokenOrMissingShadersGetOneSharedWorkingMaterial) {
    TestSupport::FrameHarness harness;
    auto& root = Engine::Scene::GameObject::Create("Map_m");
    // Hangs each renderer on a child of the root, because FixTilemapMaterials receives only the
    // root and has to find the renderers below it.
    auto add = [&](const char* name, std::shared_ptr<Engine::Render::Material> material) {
        auto& renderer = Engine::Scene::GameObject::Create(name, &root.transform())
                             .AddComponent<Engine::Render::TilemapRenderer>();
        renderer.SetSharedMaterial(std::move(material));
        return &renderer;
    };
    auto* hidden =
        add("hidden", std::make_shared<Engine::Render::Material>("m", Engine::Render::Shader::Error()));
    auto* none = add("none", nullptr);
    auto working = Engine::Render::Material::DefaultSprite();
    auto* fine = add("fine", working);
    Services::MapLoaderService::FixTilemapMaterials(&root);
    // Checked first because the equality that follows would also hold if both materials were still
    // null.
    ASSERT_NE(hidden->SharedMaterial(), nullptr);
    EXPECT_EQ(hidden->SharedMaterial(), none->SharedMaterial());
    EXPECT_EQ(hidden->SharedMaterial()->shader->Name(), Engine::Render::Shader::SPRITE_LIT);
    EXPECT_EQ(fine->SharedMaterial(), working);
}

TEST(MapDebugLogger, BundleContentsListFortyNamesAndCountTheRest) {
    auto log = MapsTest::CapturedLog::Install();
    Engine::Content::BundleWriter writer("many");
    // Five more than the listing limit of 40, so that both the cut and the remainder line come
    // into play.
    for (int i = 0; i < 45; ++i) {
        writer.AddAsset("note" + std::to_string(i) + ".txt", std::string("x"));
    }
    Maps::MapDebugLogger::LogBundleContents(Engine::Content::Bundle::OpenMemory(writer.Write(), "many"));
    EXPECT_TRUE(log->Has("info", "--- Bundle 'many' contents: 45 main assets ---"));
    EXPECT_TRUE(log->Has("info", "  TextAsset: 45"));
    // Indexes start at 0, so asset[39] is the fortieth and last name listed. The remaining 45 - 40
    // = 5 appear only as a count, while the totals above still cover all 45.
    EXPECT_TRUE(log->Has("debug", "  asset[39]: note39.txt"));
    EXPECT_FALSE(log->Has("debug", "  asset[40]: note40.txt"));
    EXPECT_TRUE(log->Has("debug", "  ... and 5 more"));
    // These plain tests have no TearDown, so each clears the process-wide logger itself.
    Logging::Logger::SetInstance(nullptr);
}

TEST(MapDebugLogger, ImportErrorsGiveOneWarningPerEntryListByListAndNothingForEmptyLists) {
    TestSupport::FrameHarness harness;
    auto log = MapsTest::CapturedLog::Install();
    auto errors = std::make_shared<Engine::Tiled::ImportErrors>();
    // The expected size comes first and the actual one second: 64x32 against 60x30.
    errors->wrongTextureSizes.push_back({"tiles.png", 64, 32, 60, 30});
    errors->missingDependencies = {"a.tsx", "b.png"};
    errors->dependencyErrors.push_back({"c.tsx", {"bad image", "no tiles"}});
    errors->wrongPixelsPerUnit.push_back({"d.png", 16.0f, 32.5f});
    errors->missingTileSprites.push_back({"e.png", {1, 2, 3}});
    errors->genericErrors = {"orientation 'hexagonal' is not supported"};
    errors->missingTags = {"Enemy", "Loot"};
    errors->missingLayers = {"Walls", "Roofs"};
    auto& root = Engine::Scene::GameObject::Create("Map_broken");
    auto& map = root.AddComponent<Engine::Tiled::TiledMapInstance>();
    // Width, height and both tile sizes all differ, so swapped values would show in the summary
    // line.
    map.version = "1.10";
    map.tiledVersion = "1.10.2";
    map.width = 2;
    map.height = 3;
    map.tileWidth = 16;
    map.tileHeight = 8;
    map.importErrors = errors;
    Maps::MapDebugLogger::LogInstantiatedMap(&root);

    std::vector<std::string> warnings;
    // The logger writes other lines about the map too, so only warnings with the import prefix are
    // collected, in the order they were written.
    for (const auto& line : log->lines) {
        if (line.level == "warning" && line.text.starts_with("ImportError/")) {
            EXPECT_EQ(line.category, "MapDebug");
            warnings.push_back(line.text);
        }
    }
    // Lists turn into lines in different ways. Two missing dependencies give two lines, but two
    // tags or two layers are joined into one. A dependency error joins its reasons with a
    // semicolon, and the missing sprites 1, 2, 3 appear only as count=3. That makes nine lines
    // from eight lists.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "ImportError/WrongTextureSize: 'tiles.png' expected=64x32 (из .tsx), actual=60x30 "
                  "(фактич. PNG). → весь тайлсет проваливается в bad-tile.",
                  "ImportError/MissingDependency: 'a.tsx'",
                  "ImportError/MissingDependency: 'b.png'",
                  "ImportError/DependencyError: 'c.tsx' → bad image; no tiles",
                  "ImportError/WrongPPU: 'd.png' dependencyPPU=16, expectingPPU=32.5",
                  "ImportError/MissingTileSprites: 'e.png' count=3",
                  "ImportError/Generic: orientation 'hexagonal' is not supported",
                  "ImportError/MissingTags: Enemy, Loot",
                  "ImportError/MissingLayers: Walls, Roofs",
              }));
    EXPECT_TRUE(log->Contains("TiledMap: version=1.10, tiled=1.10.2, size=2x3, tile=16x8, importErrors='"));

    // Drops the first pass's lines, so that the checks below judge only the run with a null error
    // record.
    log->lines.clear();
    map.importErrors = nullptr;
    Maps::MapDebugLogger::LogInstantiatedMap(&root);
    EXPECT_FALSE(log->Contains("ImportError/"));
    EXPECT_TRUE(log->Has("info", "No import errors recorded"));
    Logging::Logger::SetInstance(nullptr);
}

TEST(MapDebugLogger, MapWithoutSpritesWarnsAboutTheAtlasAndWritesNoSpriteLines) {
    TestSupport::FrameHarness harness;
    auto log = MapsTest::CapturedLog::Install();
    auto& root = Engine::Scene::GameObject::Create("Map_bare");
    auto& layer = Engine::Scene::GameObject::Create("ground", &root.transform());
    // A default Tile has no sprite, so it counts as a tile and as a null sprite at once: tiles=1,
    // validSprites=0, nullSprites=1.
    layer.AddComponent<Engine::Render::Tilemap>().SetTile({0, 0, 0},
                                                          std::make_shared<Engine::Render::Tile>());
    layer.AddComponent<Engine::Render::TilemapRenderer>();
    Maps::MapDebugLogger::LogInstantiatedMap(&root);
    EXPECT_TRUE(
        log->Has("info", "  Tilemap 'ground': bounds=(1, 1, 1), tiles=1, validSprites=0, nullSprites=1"));
    EXPECT_TRUE(log->Has("warning", "Atlas texture не найдена ни в одном tilemap (нет валидных спрайтов?)"));
    EXPECT_FALSE(log->Contains("SpriteRenderers"));
    // The missing atlas is only a warning: the check still runs to its closing line.
    EXPECT_TRUE(log->Has("info", "--- end Map 'Map_bare' check ---"));
    Logging::Logger::SetInstance(nullptr);
}

}  // namespace
