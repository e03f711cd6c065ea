/*
 * A real HTTP server on a loopback port hands out bundles while the tests load them through a
 * BundleCache and look at downloads, contents and what stays cached. The server answers on its own
 * thread, and Await drives the main scheduler from the test thread until a load finishes. SetUp
 * must have the server running before a URL is used, and TearDown stops the server before the
 * client and the scheduler. Replacing served between finished loads gives the same URL new
 * content.
 */
#include "engine/async/Scheduler.h"
#include "engine/content/BundleCache.h"
#include "engine/content/BundleWriter.h"
#include "engine/net/HttpClient.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Engine::Async::Task;
using Engine::Content::Bundle;
using Engine::Content::BundleCache;
using Engine::Content::BundleError;

// The archive is binary and may hold zero bytes, so the string is built from the whole byte range
// and not from a C string.
std::string MakeBundle(const std::string& name, const std::string& text) {
    Engine::Content::BundleWriter writer(name);
    writer.AddAsset("map.tmx", text);
    const auto bytes = writer.Write();
    return std::string(bytes.begin(), bytes.end());
}

// Serves a bundle over loopback and counts the downloads.
class BundleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/bundles/forest", [this](const httplib::Request&, httplib::Response& response) {
            ++downloads;
            response.set_content(served, "application/zip");
        });
        // The same bundle in small pieces with pauses between them: slow, but always receiving.
        server.Get("/bundles/slow", [this](const httplib::Request&, httplib::Response& response) {
            // The provider runs after this handler has returned, so it carries its own copy of the
            // content.
            const std::string content = served;
            response.set_content_provider(
                content.size(), "application/zip",
                [content](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    // An eighth of the content at a time, but at least one byte so that the
                    // transfer always moves on. Eight pauses of 150 ms make at least 1.2 s in
                    // total, with each pause well below the 0.5 s limit the slow test sets.
                    const std::size_t piece = std::max<std::size_t>(content.size() / 8, 1);
                    sink.write(content.data() + offset, std::min(piece, content.size() - offset));
                    return true;
                });
        });
        server.set_keep_alive_max_count(1);  // no idle connection delays stop()
        // The port is bound before the thread starts, so its number is known when the URLs are
        // built.
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // Waiting here keeps a test from sending a request, or stopping the server, before it has
        // begun to listen.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        url = "http://127.0.0.1:" + std::to_string(port) + "/bundles/forest";
    }
    void TearDown() override {
        StopServer();
        http->Shutdown();
        Engine::Async::Scheduler::Main().Clear();
    }
    void StopServer() {
        server.stop();
        // A test may have stopped the server already, and TearDown calls this again; a thread can
        // be joined only once.
        if (serverThread.joinable()) {
            serverThread.join();
        }
    }

    template <typename T>
    T Await(Task<T> task) {
        // Loads advance as the main scheduler runs its frames, so blocking on the task would not
        // do. The loop gives up after 2000 rounds of at least 2 ms, about four seconds or more.
        for (int i = 0; i < 2000 && !task.IsCompleted(); ++i) {
            Engine::Async::Scheduler::Main().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed load throws its exception from here, which is what lets tests wrap Await in
        // EXPECT_THROW.
        return task.Result();
    }

    TestSupport::TempFolder temp;
    std::filesystem::path folder = temp.Path() / "cache";  // made by the cache itself
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::string url;
    std::string served = MakeBundle("forest", "v1");
    // Atomic because the server's thread raises it while the test thread reads it.
    std::atomic<int> downloads{0};
    std::shared_ptr<Engine::Net::HttpClient> http = std::make_shared<Engine::Net::HttpClient>();
};

TEST_F(BundleCacheTest, SecondLoadOfAVersionComesFromTheCacheWithoutTheServer) {
    BundleCache cache(folder, http);
    float lastProgress = -1.0f;
    auto first = Await(cache.LoadAsync(
        url, "0a1b", [&](float p) { lastProgress = p; }, 10.0));
    EXPECT_EQ(first->LoadText("map.tmx"), "v1");
    EXPECT_EQ(downloads.load(), 1);
    EXPECT_FLOAT_EQ(lastProgress, 1.0f);

    StopServer();
    // With the server stopped, the bytes can come only from the cache.
    auto second = Await(cache.LoadAsync(url, "0a1b", nullptr, 10.0));
    EXPECT_EQ(second->LoadText("map.tmx"), "v1");
}

TEST_F(BundleCacheTest, NewVersionDownloadsAndEvictsTheOlderOne) {
    BundleCache cache(folder, http);
    (void)Await(cache.LoadAsync(url, "1111", nullptr, 10.0));
    // The first load has finished, so no request is reading the old content while it is replaced.
    served = MakeBundle("forest", "v2");
    auto updated = Await(cache.LoadAsync(url, "2222", nullptr, 10.0));
    EXPECT_EQ(updated->LoadText("map.tmx"), "v2");
    EXPECT_EQ(downloads.load(), 2);
    EXPECT_TRUE(cache.IsCached(url, "2222"));
    EXPECT_FALSE(cache.IsCached(url, "1111"));
}

TEST_F(BundleCacheTest, TruncatedArchiveIsRefusedAndNotKept) {
    BundleCache cache(folder, http);
    served = served.substr(0, served.size() / 2);
    EXPECT_THROW((void)Await(cache.LoadAsync(url, "3333", nullptr, 10.0)), BundleError);
    // A damaged download must leave no entry, or later loads of this version would find it instead
    // of downloading again.
    EXPECT_FALSE(cache.IsCached(url, "3333"));
}

TEST_F(BundleCacheTest, SlowDownloadLongerThanTheStallLimitStillArrives) {
    BundleCache cache(folder, http);
    const std::string slowUrl = "http://127.0.0.1:" + std::to_string(port) + "/bundles/slow";
    const auto started = std::chrono::steady_clock::now();
    // The limit of 0.5 s applies to a stall, not to the whole transfer, so a download of more than
    // a second still succeeds.
    auto bundle = Await(cache.LoadAsync(slowUrl, "4444", nullptr, 0.5));
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    EXPECT_EQ(bundle->LoadText("map.tmx"), "v1");
    EXPECT_TRUE(cache.IsCached(slowUrl, "4444"));
}

TEST_F(BundleCacheTest, WithoutAUsableVersionNothingIsCached) {
    BundleCache cache(folder, http);
    (void)Await(cache.LoadAsync(url, "", nullptr, 10.0));
    (void)Await(cache.LoadAsync(url, "../../etc", nullptr, 10.0));
    // An empty version and one shaped like a path both load normally, but each goes to the server.
    EXPECT_EQ(downloads.load(), 2);
    // Passes both when the folder was never made and when it exists but is empty.
    EXPECT_FALSE(std::filesystem::exists(folder) && !std::filesystem::is_empty(folder));
}

}  // namespace
