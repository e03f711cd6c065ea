/*
 * Drives AssetBundleManager over a fake bundle source, then checks the two helpers that turn
 * catalog fields into a URL and a cache version. A test describes bundles with Entry, Catalog
 * registers them with both the source and the manager, and Load steps the main scheduler until the
 * task ends. Results are read from three places: the manager's reference counts, the source's
 * request counts and the captured log. Scheduler, logger and log switch are shared by the whole
 * process, so the fixture resets them after each test.
 */
#include "engine/async/Scheduler.h"
#include "engine/core/Runtime.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "game/maps/Maps/MapDebugLogger.h"
#include "game/maps/Services/AssetBundleManager.h"
#include "game/maps/Services/BundleUrl.h"
#include "tests/game/maps/MapsTestSupport.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using MapsTest::Entry;
using Services::AssetBundleManager;

// Every test gets a fresh source and manager with no catalog set; a test that needs one must call
// Catalog or SetCatalog before it loads.
class AssetBundleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Maps::MapDebugLogger::EnableLogs = false;
        log = MapsTest::CapturedLog::Install();
    }
    void TearDown() override {
        // Drops work still queued by this test's loads, so that it can't run during the next test.
        Engine::Async::Scheduler::Main().Clear();
        Logging::Logger::SetInstance(nullptr);
        Maps::MapDebugLogger::EnableLogs = true;
    }

    // Sets a catalog of these bundles, each served by the fake source.
    void Catalog(std::vector<std::shared_ptr<Models::ContentBundleEntry>> entries) {
        auto catalog = std::make_shared<Models::ContentCatalog>();
        catalog->bundles.emplace();
        for (auto& entry : entries) {
            // The fake source is keyed by URL and the manager looks up by name, so each entry is
            // registered under both. The URL comes from the Android platform block; an entry
            // without one can't go through this helper.
            source->Add(*entry->platforms->android->url, *entry->name,
                        entry->depends_on.value_or(std::vector<std::string>{}));
            catalog->bundles->push_back(entry);
        }
        manager.SetCatalog(catalog);
    }

    // Runs one load to its end and returns the bundle, or null when the load failed. The progress
    // vector is captured by pointer and must outlive the task; without one, an empty handler is
    // passed.
    std::shared_ptr<Engine::Content::Bundle> Load(const std::string& name,
                                                  std::vector<float>* progress = nullptr) {
        auto task =
            manager.LoadBundleAsync(name, progress ? [progress](float p) { progress->push_back(p); }
                                                   : Interfaces::IAssetBundleManager::ProgressHandler());
        // Ten frames are plenty for a source that answers at once, and the limit keeps a stuck
        // load from looping forever.
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i) {
            Engine::Async::Scheduler::Main().RunFrame();
        }
        return task.Result();
    }

    // Lists one name per request, so a bundle fetched twice appears twice. The order is that of
    // the request map, not of the downloads; the test that needs load order reads it from the log.
    std::vector<std::string> Downloaded() const {
        std::vector<std::string> names;
        for (const auto& [url, count] : source->requests) {
            for (int i = 0; i < count; ++i) {
                names.push_back(url.substr(std::string("https://cdn/").size()));
            }
        }
        return names;
    }

    std::shared_ptr<MapsTest::CapturedLog> log;
    std::shared_ptr<MapsTest::FakeBundleSource> source = std::make_shared<MapsTest::FakeBundleSource>();
    // The source is declared above the manager because members are initialised in that order and
    // the manager takes it in its constructor.
    AssetBundleManager manager{source, 5.0};
};

// A needs B and C, and both need D. The walk goes down before it loads, giving D, B, C, A, with D
// skipped when C reaches it again.
TEST_F(AssetBundleManagerTest, DependenciesLoadFirstAndADiamondLoadsItsSharedBundleOnce) {
    Catalog({Entry("A", {"B", "C"}), Entry("B", {"D"}), Entry("C", {"D"}), Entry("D", {})});
    ASSERT_NE(Load("A"), nullptr);
    EXPECT_EQ(Downloaded(), (std::vector<std::string>{"A", "B", "C", "D"}));  // sorted by the map
    EXPECT_TRUE(log->Has("info", "Bundle 'D' loaded (refcount=1)"));
    for (const char* name : {"A", "B", "C", "D"}) {
        // D has two dependents yet counts 1, because a load takes one reference per bundle in its
        // plan, not one per dependency edge.
        EXPECT_EQ(manager.RefCount(name), 1) << name;
    }
    std::vector<std::string> order;
    for (const auto& line : log->lines) {
        if (line.text.ends_with("loaded (refcount=1)")) {
            // In "Bundle 'D' loaded" the name starts at index 8, after seven characters and the
            // quote; taking one character works because these names are single letters.
            order.push_back(line.text.substr(8, 1));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"D", "B", "C", "A"}));
}

// A and B need each other. When the walk comes back to A it must stop there, or it would recurse
// without end; each bundle still gets exactly one reference.
TEST_F(AssetBundleManagerTest, CyclesAreCutWhereTheWalkReturns) {
    Catalog({Entry("A", {"B"}), Entry("B", {"A"})});
    ASSERT_NE(Load("A"), nullptr);
    EXPECT_EQ(manager.RefCount("A"), 1);
    EXPECT_EQ(manager.RefCount("B"), 1);
}

TEST_F(AssetBundleManagerTest, ProgressIsWeightedByTheSizesStillToDownload) {
    Catalog({Entry("A", {"B", "D"}, 100), Entry("B", {}, 300), Entry("D", {}, 50)});
    // Loaded beforehand so that its 50 bytes drop out of the total for A. If they counted, the
    // total would be 450 and B's halfway report would be 0.333 instead of 0.375.
    ASSERT_NE(Load("D"), nullptr);
    std::vector<float> progress;
    // Makes each later download report one halfway step. That gives 150/400 = 0.375 during B and
    // (300 + 50)/400 = 0.875 during A.
    source->progressSent = {0.5f};
    ASSERT_NE(Load("A", &progress), nullptr);
    // Plan B, D, A with D loaded: 400 bytes; B reports 0, 0.5, 1 of its 300, then A of its 100, then 1.
    const std::vector<float> expected{0.0f, 0.375f, 0.75f, 0.75f, 0.875f, 1.0f, 1.0f};
    ASSERT_EQ(progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(progress[i], expected[i], 1e-6f) << i;
    }
    // One reference from its own load and one as a dependency of A, even though the second needed
    // no download.
    EXPECT_EQ(manager.RefCount("D"), 2);

    progress.clear();
    ASSERT_NE(Load("A", &progress), nullptr);  // everything loaded: a single final 1
    EXPECT_EQ(progress, std::vector<float>{1.0f});
}

// B collects a reference from each of the three loads, two through A and one through C. Every
// release walks the same dependencies back, so B goes 3, 2, 1, 0 and is unloaded at zero.
TEST_F(AssetBundleManagerTest, EachReleaseGivesBackTheReferencesOfOneLoad) {
    Catalog({Entry("A", {"B"}), Entry("B", {}), Entry("C", {"B"})});
    ASSERT_NE(Load("A"), nullptr);
    ASSERT_NE(Load("A"), nullptr);
    ASSERT_NE(Load("C"), nullptr);
    EXPECT_EQ(manager.RefCount("B"), 3);

    manager.ReleaseBundle("A", true);
    EXPECT_EQ(manager.RefCount("A"), 1);
    EXPECT_EQ(manager.RefCount("B"), 2);
    manager.ReleaseBundle("A", true);
    EXPECT_FALSE(manager.IsBundleLoaded("A"));
    EXPECT_TRUE(log->Has("info", "Bundle 'A' unloaded (unloadAllLoadedObjects=True)"));
    EXPECT_EQ(manager.RefCount("B"), 1);  // still held by C
    // Holding the pointer keeps the object alive after the manager drops it, so the check below
    // can tell a real unload from a mere removal from the index.
    auto b = manager.GetLoadedBundle("B");
    manager.ReleaseBundle("C", false);
    EXPECT_FALSE(manager.IsBundleLoaded("B"));
    EXPECT_FALSE(b->IsLoaded());

    manager.ReleaseBundle("never", false);
    EXPECT_TRUE(log->Has("warning", "ReleaseBundle('never') called but bundle not tracked"));
}

// The load of A raises B to 2 and C to 1 before A's own download is refused. Undoing it must bring
// B back to 1 and C to 0, which also unloads C.
TEST_F(AssetBundleManagerTest, AFailedLoadGivesBackWhatItHadTaken) {
    Catalog({Entry("A", {"B", "C"}), Entry("B", {}), Entry("C", {})});
    ASSERT_NE(Load("B"), nullptr);
    source->failing.insert("https://cdn/A");
    EXPECT_EQ(Load("A"), nullptr);
    EXPECT_TRUE(log->Has("error", "Failed to download bundle 'A'"));
    EXPECT_TRUE(log->Contains("Bundle 'A' download failed: refused: https://cdn/A, URL: https://cdn/A"));
    EXPECT_EQ(manager.RefCount("B"), 1);  // back to the earlier load's reference
    EXPECT_FALSE(manager.IsBundleLoaded("C"));
    EXPECT_FALSE(manager.IsBundleLoaded("A"));
}

TEST_F(AssetBundleManagerTest, OverlappingLoadsShareOneDownloadAndCountTwice) {
    Catalog({Entry("A", {"B"}), Entry("B", {})});
    // Keeps the first download open, so that the second load arrives while B is still in flight
    // rather than already loaded.
    source->heldBack.insert("https://cdn/B");
    auto first = manager.LoadBundleAsync("A", nullptr);
    auto second = manager.LoadBundleAsync("A", nullptr);
    Engine::Async::Scheduler::Main().RunFrame();
    source->Release("https://cdn/B");
    for (int i = 0; i < 10 && !(first.IsCompleted() && second.IsCompleted()); ++i) {
        Engine::Async::Scheduler::Main().RunFrame();
    }
    ASSERT_NE(first.Result(), nullptr);
    ASSERT_NE(second.Result(), nullptr);
    EXPECT_EQ(source->requests["https://cdn/B"], 1);
    // Sharing the download does not share the reference: each caller counts, and each must
    // release.
    EXPECT_EQ(manager.RefCount("A"), 2);
    EXPECT_EQ(manager.RefCount("B"), 2);
    manager.ReleaseBundle("A", false);
    manager.ReleaseBundle("A", false);
    EXPECT_FALSE(manager.IsBundleLoaded("B"));
}

// Both loads wait for B when the catalog changes. After B arrives, the next step of each plan is
// looked up in the new catalog, so A fails and C is fetched from its new URL.
TEST_F(AssetBundleManagerTest, CatalogReplacedDuringADownloadIsTheOneTheRestOfThePlanUses) {
    Catalog({Entry("A", {"B"}), Entry("B", {}), Entry("C", {"B"})});
    source->heldBack.insert("https://cdn/B");
    auto dropped = manager.LoadBundleAsync("A", nullptr);
    auto moved = manager.LoadBundleAsync("C", nullptr);
    Engine::Async::Scheduler::Main().RunFrame();

    // The new catalog no longer lists A and serves C from elsewhere.
    auto movedC = Entry("C", {"B"});
    movedC->platforms->android->url = "https://cdn/C-v2";
    source->Add("https://cdn/C-v2", "C", {"B"});
    auto replacement = std::make_shared<Models::ContentCatalog>();
    replacement->bundles = std::vector<std::shared_ptr<Models::ContentBundleEntry>>{Entry("B", {}), movedC};
    manager.SetCatalog(replacement);
    source->Release("https://cdn/B");
    for (int i = 0; i < 10 && !(dropped.IsCompleted() && moved.IsCompleted()); ++i) {
        Engine::Async::Scheduler::Main().RunFrame();
    }

    EXPECT_EQ(dropped.Result(), nullptr);
    // An error here, because the name vanished halfway through a plan. A name that is unknown from
    // the start gives the same text as a warning, as the last line of this test shows.
    EXPECT_TRUE(log->Has("error", "Bundle 'A' not found in catalog"));
    ASSERT_NE(moved.Result(), nullptr);
    EXPECT_EQ(source->requests["https://cdn/C-v2"], 1);
    // Uses count, since operator[] would insert an entry for the URL it asks about.
    EXPECT_EQ(source->requests.count("https://cdn/C"), 0u);
    EXPECT_EQ(manager.RefCount("B"), 1);  // the failed load gave its reference back
    EXPECT_FALSE(manager.IsBundleLoaded("A"));

    // Nothing of the dropped name is left behind in the index: a later load just does not find it.
    EXPECT_EQ(Load("A"), nullptr);
    EXPECT_TRUE(log->Has("warning", "Bundle 'A' not found in catalog"));
}

TEST_F(AssetBundleManagerTest, LoadsWithoutACatalogOrANameOrAPlatformFailWithTheirLines) {
    EXPECT_EQ(Load("A"), nullptr);
    EXPECT_TRUE(log->Has("error", "Catalog not set, cannot resolve bundles"));
    auto bare = std::make_shared<Models::ContentBundleEntry>();
    bare->name = "bare";
    Catalog({});
    auto catalog = std::make_shared<Models::ContentCatalog>();
    // A null entry in the list must be tolerated while indexing, and "bare" has a name but no
    // platform block, so it is found and then refused.
    catalog->bundles = std::vector<std::shared_ptr<Models::ContentBundleEntry>>{nullptr, bare};
    manager.SetCatalog(catalog);
    EXPECT_EQ(Load(""), nullptr);
    EXPECT_TRUE(log->Has("warning", "LoadBundleAsync called with empty bundleName"));
    EXPECT_EQ(Load("bare"), nullptr);
    EXPECT_TRUE(log->Has("error", "Bundle 'bare' has no platform-specific info for current platform"));
    std::vector<float> progress;
    EXPECT_EQ(Load("unknown", &progress), nullptr);
    EXPECT_TRUE(log->Has("warning", "Bundle 'unknown' not found in catalog"));
    // A load that finds nothing still reports a final 1, so a progress display waiting on it can
    // finish.
    EXPECT_EQ(progress, std::vector<float>{1.0f});
}

// Input and expected output of one URL case; an absent expected value means that no URL can be
// built.
struct UrlCase {
    std::optional<std::string> url;
    std::optional<std::string> expected;
};

class BundleUrlRule : public ::testing::TestWithParam<UrlCase> {
protected:
    void SetUp() override {
        // Fixes the host that relative paths are completed with, so the expected strings don't
        // depend on how the run is configured.
        ASSERT_TRUE(Configs::EndpointSettings::ApplyOption("--metaserver-url=http://127.0.0.1:8080"));
    }
    Engine::Runtime runtime;
};

TEST_P(BundleUrlRule, CompletesPathsOnTheMetaserverHost) {
    EXPECT_EQ(Services::BuildBundleUrl(GetParam().url), GetParam().expected);
}

// Absent and empty input give nothing, and an http or https URL passes unchanged. Anything else is
// a path joined to the host with exactly one slash, whether or not it begins with one. The scheme
// test is case sensitive, so the upper-case HTTPS row is treated as a path.
INSTANTIATE_TEST_SUITE_P(
    Urls, BundleUrlRule,
    ::testing::Values(UrlCase{std::nullopt, std::nullopt}, UrlCase{"", std::nullopt},
                      UrlCase{"https://cdn.example/a.bundle", "https://cdn.example/a.bundle"},
                      UrlCase{"http://x/a", "http://x/a"},
                      UrlCase{"/api/v1/content/bundles/a.bundle",
                              "http://127.0.0.1:8080/api/v1/content/bundles/a.bundle"},
                      UrlCase{"bundles/a.bundle", "http://127.0.0.1:8080/bundles/a.bundle"},
                      UrlCase{"HTTPS://cdn/a", "http://127.0.0.1:8080/HTTPS://cdn/a"}),
    [](const auto& testCase) {
        // An absent URL has no text to build a test name from, so it gets a fixed one.
        return testCase.param.url ? TestSupport::CaseName(*testCase.param.url) : std::string("Absent");
    });

// A valid hash is also lowered to one case, so both spellings give the same version. Anything else
// yields an empty string rather than a shortened or repaired value; the path-like input has 39
// characters, among them dots and slashes.
TEST(BundleVersion, OnlyThirtyTwoHexDigitsMakeACacheVersion) {
    EXPECT_EQ(Services::BundleVersionOf(std::string("0123456789ABCDEF0123456789abcdef")),
              "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Services::BundleVersionOf(std::nullopt), "");
    EXPECT_EQ(Services::BundleVersionOf(std::string("")), "");
    EXPECT_EQ(Services::BundleVersionOf(std::string("../../../../etc/passwd/0123456789abcdef")), "");
}

}  // namespace
