/*
 * Checks, over HTTP, the theme, download and bundle catalog routes of the metaserver and the files
 * their replies point to. Tests on Content use the folder named by DefaultOptions, so they check
 * the data kept there as well. Tests on ContentFiles start the server on a temporary folder, write
 * files into it and then request them, which covers a missing, changed or broken catalog. URLs in
 * replies are compared with the server's BaseUrl and Origin, because the port is known only once
 * the server runs.
 */
#include "tests/devserver/metaserver/MetaserverFixture.h"

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

namespace Devserver::Meta::Testing {
namespace {

using Content = MetaserverFixture;

// A content folder of the test's own under the system's temporary folder, removed afterwards.
class ContentFiles : public MetaserverFixture {
protected:
    // Replaces the base SetUp without calling it, so the only server started is the one on the
    // temporary folder. It creates folders but no catalog and no theme; the tests for a missing
    // catalog and a missing theme rely on that.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("devmeta-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same seed and test name left behind; a stale
        // catalog.json would break the test that expects none.
        std::filesystem::remove_all(root);
        MetaserverOptions options = DefaultOptions();
        // The server gets root/content, not root, so a file written directly into root lies
        // outside what it may serve.
        options.contentDir = root / "content";
        std::filesystem::create_directories(options.contentDir / "bundles" / "android");
        StartServer(std::move(options));
    }

    void TearDown() override {
        // The server goes first, so that the folder is not deleted under a running server.
        server.reset();
        std::filesystem::remove_all(root);
    }

    // The path is relative to root, not to the content folder. The temporary stream closes at the
    // end of the statement, so the text is written out before the next request. An ofstream
    // creates no folders: the parent must already exist.
    void WriteFile(const std::filesystem::path& relative, const std::string& text) {
        std::ofstream(root / relative, std::ios::binary) << text;
    }

    std::filesystem::path root;
};

TEST_F(Content, ThemeHasItsColoursAndSevenDownloadableJpegBackgrounds) {
    const auto reply = Get("/ui-theme");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const auto theme = Json(reply);
    EXPECT_TRUE(theme["version"].is_number_integer());
    EXPECT_TRUE(theme["name"].is_string());
    for (const char* key : {"bg_deep", "bg_navy", "panel", "panel_dark", "text_primary", "text_secondary",
                            "accent_gold", "accent_steel", "accent_green", "accent_red", "accent_blue",
                            "accent_orange", "input_bg", "error"}) {
        const auto colour = theme["colors"][key];
        ASSERT_TRUE(colour.is_string()) << key;
        // Seven characters are '#' and six more, as in "#1a2b3c".
        EXPECT_EQ(colour.get<std::string>().size(), 7u) << key;
        EXPECT_EQ(colour.get<std::string>()[0], '#') << key;
    }

    const std::string prefix = server->BaseUrl() + "/ui-theme/backgrounds/";
    for (const char* key :
         {"auth", "hub", "loading", "profile", "results", "inventory", "character_silhouette"}) {
        SCOPED_TRACE(key);
        const auto url = theme["backgrounds"][key];
        ASSERT_TRUE(url.is_string());
        ASSERT_TRUE(url.get<std::string>().starts_with(prefix)) << url;
        // Cutting off the origin leaves the absolute path, which goes through the raw client
        // because the fixture's Get would put /api/v1 in front of it.
        const auto image = client->Get(url.get<std::string>().substr(server->Origin().size()).c_str());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->status, 200);
        EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_LT(image->body.size(), 100u * 1024u);
        int width = 0;
        int height = 0;
        int channels = 0;
        // Reads the image's size and channel count without decoding its pixels, and returns 1 when
        // the data is an image it knows.
        EXPECT_EQ(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(image->body.data()),
                                        static_cast<int>(image->body.size()), &width, &height, &channels),
                  1);
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    }
}

TEST_F(Content, LatestVersionRecordNamesBothPlatforms) {
    const auto data = Json(Get("/downloads/latest"))["data"];
    for (const char* platform : {"android", "windows"}) {
        EXPECT_FALSE(data[platform]["version"].get<std::string>().empty()) << platform;
        EXPECT_TRUE(data[platform]["url"].get<std::string>().starts_with(server->BaseUrl())) << platform;
    }
}

TEST_F(ContentFiles, WithoutACatalogFileTheCatalogIsEmptyButValid) {
    const auto reply = Get("/content/catalog", GuestToken());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const auto catalog = Json(reply);
    EXPECT_TRUE(catalog["version"].is_string());
    EXPECT_FALSE(catalog["catalog_hash"].get<std::string>().empty());
    EXPECT_EQ(catalog["maps"], nlohmann::json::array());
    EXPECT_EQ(catalog["bundles"], nlohmann::json::array());
}

// Covers the three forms of bundle URL: a relative one is resolved under the bundles route, one
// with a leading slash under the origin, and a complete one stays as written.
TEST_F(ContentFiles, CatalogFileIsServedWithAHashAndAbsoluteBundleUrlsWhoseFilesDownload) {
    WriteFile("content/catalog.json", R"({
        "version": "3",
        "maps": [{"slug": "dark_forest", "bundle_name": "maps/dark_forest", "location_slug": "dark_forest"}],
        "bundles": [
            {"name": "maps/dark_forest", "platforms": {"android": {"url": "android/dark_forest.bundle", "size": 5}}},
            {"name": "shared", "platforms": {"android": {"url": "/cdn/shared.bundle"}}},
            {"name": "remote", "platforms": {"android": {"url": "https://cdn.example.org/remote.bundle"}}}
        ]})");
    WriteFile("content/bundles/android/dark_forest.bundle", "BUNDL");

    const auto catalog = Json(Get("/content/catalog", GuestToken()));
    EXPECT_EQ(catalog["version"], "3");
    const std::string hash = catalog["catalog_hash"];
    EXPECT_EQ(hash.size(), 64u);
    const auto& bundles = catalog["bundles"];
    EXPECT_EQ(bundles[0]["platforms"]["android"]["url"],
              server->BaseUrl() + "/content/bundles/android/dark_forest.bundle");
    EXPECT_EQ(bundles[1]["platforms"]["android"]["url"], server->Origin() + "/cdn/shared.bundle");
    EXPECT_EQ(bundles[2]["platforms"]["android"]["url"], "https://cdn.example.org/remote.bundle");

    const auto bundle = Get("/content/bundles/android/dark_forest.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->status, 200);
    EXPECT_EQ(bundle->body, "BUNDL");

    // The file changes while the server runs, so a different hash also shows that the catalog is
    // not fixed at start.
    WriteFile("content/catalog.json", R"({"version": "4", "maps": [], "bundles": []})");
    EXPECT_NE(Json(Get("/content/catalog", GuestToken()))["catalog_hash"], hash)
        << "the hash follows the file";
}

TEST_F(ContentFiles, FileRoutesServeNothingOutsideTheirFolder) {
    WriteFile("content/catalog.json", "{}");
    WriteFile("secret.txt", "do not serve");
    // The link leads from inside the bundles folder back to root, so escape/secret.txt names a
    // real file whose path holds no "..".
    std::filesystem::create_directory_symlink(root, root / "content" / "bundles" / "escape");
    // The other paths try plain and percent-encoded parent steps, a dot file, a doubled slash and
    // a bare folder. For example, android/..%2f..%2fcatalog.json decodes to
    // android/../../catalog.json, which is content/catalog.json.
    for (const char* path :
         {"/api/v1/content/bundles/../catalog.json", "/api/v1/content/bundles/%2e%2e/catalog.json",
          "/api/v1/content/bundles/android/..%2f..%2fcatalog.json", "/api/v1/content/bundles/.hidden",
          "/api/v1/content/bundles/escape/secret.txt", "/api/v1/content/bundles//etc/passwd",
          "/api/v1/ui-theme/backgrounds/../theme.json", "/api/v1/content/bundles/android"}) {
        SCOPED_TRACE(path);
        const auto reply = client->Get(path);
        ASSERT_TRUE(reply);
        EXPECT_GE(reply->status, 400);
        // The two searched texts are the contents of secret.txt and catalog.json, so a leaked file
        // would show up whatever the status.
        EXPECT_EQ(reply->body.find("do not serve"), std::string::npos);
        EXPECT_EQ(reply->body.find("{}"), std::string::npos);
    }
}

TEST_F(ContentFiles, BrokenContentFilesAnswerServerErrorsWithAMessage) {
    EXPECT_EQ(Get("/ui-theme")->status, 404) << "no theme in this folder";
    // An unclosed array is a parse error. Unlike a missing catalog, which gives an empty one with
    // status 200, it must be reported.
    WriteFile("content/catalog.json", "[1, 2");
    const auto reply = Get("/content/catalog", GuestToken());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_TRUE(Json(reply)["message"].is_string());
}

}  // namespace
}  // namespace Devserver::Meta::Testing
