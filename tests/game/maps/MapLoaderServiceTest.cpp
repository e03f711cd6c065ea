#include "engine/async/Scheduler.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Material.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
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

const char* TINY_MAP =
    R"(<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" width="2" height="1"
 tilewidth="16" tileheight="16"><layer id="1" name="ground" width="2" height="1"><data encoding="csv">1,0</data>
 </layer></map>)";

class MapLoaderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Physics::Physics2D::Reset();
        log = MapsTest::CapturedLog::Install();
        // Tests run in parallel processes: each keeps preferences of its own.
        prefsFile = std::filesystem::temp_directory_path() /
                    ("maps-loader-prefs-" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(prefsFile);
        Engine::Platform::Preferences::SetShared(std::make_shared<Engine::Platform::Preferences>(prefsFile));
    }
    void TearDown() override {
        harness.Teardown();
        Engine::Platform::Preferences::SetShared(nullptr);
        std::filesystem::remove(prefsFile);
        Logging::Logger::SetInstance(nullptr);
    }

    template <typename T>
    T Await(Task<T> task) {
        harness.RunUntil([&] { return task.IsCompleted(); }, 20);
        return task.Result();
    }

    // GET "/content/catalog" answers with text from now on.
    void ServeCatalog(std::string text) {
        metaserver->Script("GET", "/content/catalog", TestSupport::FakeMetaserver::Ok(std::move(text)));
    }

    void Serve(const std::string& url, Engine::Content::BundleWriter& writer) {
        source->served[url] = writer.Write();
    }

    std::shared_ptr<MapsTest::CapturedLog> log;
    std::filesystem::path prefsFile;
    TestSupport::FrameHarness harness;
    std::shared_ptr<TestSupport::FakeMetaserver> metaserver = std::make_shared<TestSupport::FakeMetaserver>();
    std::shared_ptr<MapsTest::FakeBundleSource> source = std::make_shared<MapsTest::FakeBundleSource>();
    std::shared_ptr<Services::AssetBundleManager> manager =
        std::make_shared<Services::AssetBundleManager>(source, 5.0);
    Services::MapLoaderService loader{metaserver, manager, source, 5.0};
};

TEST_F(MapLoaderServiceTest, LookupsPreferTheLocationSlugAndTheFirstBundleOfAName) {
    ServeCatalog(R"({"version": "2", "maps": [{"slug": "a", "location_slug": "b", "name": "first"},
        {"slug": "b", "name": "second"}], "bundles": []})");
    EXPECT_FALSE(loader.IsMapAvailable("b"));
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));  // no hash in the catalog: always an update
    EXPECT_EQ(loader.GetMapInfo("b")->name, "first");
    EXPECT_EQ(loader.GetMapInfo("a")->name, "first");
    EXPECT_EQ(loader.GetMapInfo("c"), nullptr);
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));

    ServeCatalog("not json");
    EXPECT_FALSE(Await(loader.CheckForUpdatesAsync()));
    EXPECT_TRUE(log->Has("warning", "Failed to parse content catalog"));
    EXPECT_EQ(loader.CatalogVersion(), "2");
}

struct MalformedCatalog {
    std::string name;
    std::string json;
};

void PrintTo(const MalformedCatalog& catalog, std::ostream* out) {
    *out << catalog.name;
}

class MalformedCatalogTest : public MapLoaderServiceTest,
                             public ::testing::WithParamInterface<MalformedCatalog> {};

TEST_P(MalformedCatalogTest, FailsTheCheckAndKeepsTheEarlierCatalogAndHash) {
    ServeCatalog(R"({"version": "1", "catalog_hash": "good", "maps": [{"slug": "forest",
        "bundle_name": "forest"}], "bundles": [{"name": "forest", "platforms": {"android":
        {"url": "https://cdn/forest", "hash": "0123456789abcdef0123456789abcdef", "size": 10}}}]})");
    source->Add("https://cdn/forest", "forest");
    ASSERT_TRUE(Await(loader.CheckForUpdatesAsync()));

    ServeCatalog(GetParam().json);
    EXPECT_FALSE(Await(loader.CheckForUpdatesAsync()));

    EXPECT_TRUE(log->Has("warning", "Failed to parse content catalog"));
    EXPECT_EQ(loader.CatalogVersion(), "1");
    EXPECT_TRUE(loader.IsMapAvailable("forest"));
    EXPECT_EQ(
        Engine::Platform::Preferences::Shared().GetString(Services::MapLoaderService::CatalogHashPrefKey, ""),
        "good");
    EXPECT_NE(Await(manager->LoadBundleAsync("forest", nullptr)), nullptr);  // the manager kept it too
}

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

TEST_F(MapLoaderServiceTest, NullValuesReadAsAbsentFields) {
    ServeCatalog(R"({"version": "3", "catalog_hash": null, "maps": [null, {"slug": "a",
        "entry_asset": null}], "bundles": null})");
    EXPECT_TRUE(Await(loader.CheckForUpdatesAsync()));
    EXPECT_EQ(loader.CatalogVersion(), "3");
    ASSERT_NE(loader.GetMapInfo("a"), nullptr);
    EXPECT_FALSE(loader.GetMapInfo("a")->entry_asset.has_value());
}

TEST_F(MapLoaderServiceTest, DirectRoadKeepsProgressBelowTheFinalStepAndFallsBackToTheFirstTemplate) {
    ServeCatalog(
        R"({"version": "1", "catalog_hash": "h", "maps": [{"slug": "field", "bundle_name": "",
        "entry_asset": "missing.tmx", "platforms": {"android": {"url": "https://cdn/field", "size": 10}}}]})");
    Engine::Content::BundleWriter writer("field");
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
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.475f, 0.95f, 1.0f}));
    EXPECT_EQ(Await(loader.LoadMapAsync("field", nullptr)), root);
    EXPECT_TRUE(log->Has("debug", "Map 'field' already loaded, returning cached instance"));
}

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

TEST(FixTilemapMaterials, BrokenOrMissingShadersGetOneSharedWorkingMaterial) {
    TestSupport::FrameHarness harness;
    auto& root = Engine::Scene::GameObject::Create("Map_m");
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
    ASSERT_NE(hidden->SharedMaterial(), nullptr);
    EXPECT_EQ(hidden->SharedMaterial(), none->SharedMaterial());
    EXPECT_EQ(hidden->SharedMaterial()->shader->Name(), Engine::Render::Shader::SPRITE_LIT);
    EXPECT_EQ(fine->SharedMaterial(), working);
}

TEST(MapDebugLogger, BundleContentsListFortyNamesAndCountTheRest) {
    auto log = MapsTest::CapturedLog::Install();
    Engine::Content::BundleWriter writer("many");
    for (int i = 0; i < 45; ++i) {
        writer.AddAsset("note" + std::to_string(i) + ".txt", std::string("x"));
    }
    Maps::MapDebugLogger::LogBundleContents(Engine::Content::Bundle::OpenMemory(writer.Write(), "many"));
    EXPECT_TRUE(log->Has("info", "--- Bundle 'many' contents: 45 main assets ---"));
    EXPECT_TRUE(log->Has("info", "  TextAsset: 45"));
    EXPECT_TRUE(log->Has("debug", "  asset[39]: note39.txt"));
    EXPECT_FALSE(log->Has("debug", "  asset[40]: note40.txt"));
    EXPECT_TRUE(log->Has("debug", "  ... and 5 more"));
    Logging::Logger::SetInstance(nullptr);
}

TEST(MapDebugLogger, MapWithoutSpritesWarnsAboutTheAtlasAndWritesNoSpriteLines) {
    TestSupport::FrameHarness harness;
    auto log = MapsTest::CapturedLog::Install();
    auto& root = Engine::Scene::GameObject::Create("Map_bare");
    auto& layer = Engine::Scene::GameObject::Create("ground", &root.transform());
    layer.AddComponent<Engine::Render::Tilemap>().SetTile({0, 0, 0},
                                                          std::make_shared<Engine::Render::Tile>());
    layer.AddComponent<Engine::Render::TilemapRenderer>();
    Maps::MapDebugLogger::LogInstantiatedMap(&root);
    EXPECT_TRUE(
        log->Has("info", "  Tilemap 'ground': bounds=(1, 1, 1), tiles=1, validSprites=0, nullSprites=1"));
    EXPECT_TRUE(log->Has("warning", "Atlas texture не найдена ни в одном tilemap (нет валидных спрайтов?)"));
    EXPECT_FALSE(log->Contains("SpriteRenderers"));
    EXPECT_TRUE(log->Has("info", "--- end Map 'Map_bare' check ---"));
    Logging::Logger::SetInstance(nullptr);
}

}  // namespace
