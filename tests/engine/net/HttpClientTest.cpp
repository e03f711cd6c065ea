/*
 * Runs the HTTP client against real servers on the loopback address and checks the status,
 * headers, body or error text that come back. A test registers handlers, passes a request to the
 * client and gets a task, which it waits for with RunUntilDone() or RunFramesUntil() before
 * reading the result. Failures of the transfer itself come back as status 0 with an error text,
 * not as an exception. Handlers run on the server's threads, so what they record for a test goes
 * through a mutex or an atomic. Downloads go into a folder of the test's own, where leftover files
 * would show.
 */
#include "engine/async/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/SequentialHttpServer.h"
#include "tests/engine/net/TestCertificate.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Net {
namespace {

using Testing::RunUntilDone;

// What the test server saw of the last request.
struct SeenRequest {
    std::string method;
    std::string body;
    std::string authorization;
    // Kept apart from the value, because get_header_value() gives an empty string both for a
    // missing header and for an empty one.
    bool hasContentType = false;
    std::string contentType;
    std::string custom;
};

// An HTTP server on 127.0.0.1 and a free port, run on its own thread for one test.
class LocalServer {
public:
    LocalServer() {
        // One request per connection: idle keep-alive connections would hold the server's threads.
        server.set_keep_alive_max_count(1);
        // Binding happens here and not on the thread, so the port is known before a test can ask
        // for a Url().
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The constructor returns once the server is running. Otherwise a very short test could
        // reach stop() before the loop had started and leave join() waiting.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LocalServer() {
        // Waiting handlers are let go first, since the server's thread ends only after its
        // handlers have returned. The join then comes before the members those handlers use are
        // destroyed.
        Release();
        server.stop();
        thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Lets handlers that wait for the test go on.
    void Release() {
        {
            // The flag is set under the mutex so that a handler which has just found it false
            // cannot miss the wake-up.
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
    // Returns at once when the release has already happened, as the flag is not set back. The ten
    // seconds keep a handler from blocking for good if the release does not come.
    void WaitForRelease() {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
    }

    httplib::Server server;
    int port = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;

private:
    std::thread thread;
};

// A loopback port that nothing listens on: bound without listening, read, released.
int UnusedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, which asks the system to pick a free one;
    // getsockname() then tells which it was.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The address holds the port in network byte order, while the URL needs the plain number.
    return ntohs(address.sin_port);
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder. The name of a parameterized test contains a slash, so this can be two levels
        // deep, which create_directories() copes with.
        directory = std::filesystem::temp_directory_path() /
                    ("net-http-test-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder of that name may still hold files of an
        // earlier run.
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        // The main scheduler is shared by the tests of one process, so what is left in it is
        // dropped before the next test starts.
        Async::Scheduler::Main().Clear();
        std::filesystem::remove_all(directory);
    }

    // Takes the request by value, so a test can change its own copy and send it again. A failed
    // wait is noted with EXPECT, because ASSERT can only be used in functions that return void.
    HttpResponse Send(HttpRequest request) {
        Async::Task<HttpResponse> task = client.SendAsync(std::move(request));
        EXPECT_TRUE(RunUntilDone(task));
        return task.Result();
    }

    // Lists whatever is there, so a partial file shows up under any name. The order is not fixed,
    // which is why the callers expect one name at most.
    std::vector<std::string> FilesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are destroyed in reverse order, so the client goes first, while the server it may
    // still be talking to is up.
    LocalServer local;
    HttpClient client;
    std::filesystem::path directory;
};

void RecordInto(SeenRequest& seen, std::mutex& mutex, const httplib::Request& request) {
    // Called on a server thread. The test takes the same mutex before it compares the fields.
    std::lock_guard lock(mutex);
    seen.method = request.method;
    seen.body = request.body;
    seen.authorization = request.get_header_value("Authorization");
    seen.hasContentType = request.has_header("Content-Type");
    seen.contentType = request.get_header_value("Content-Type");
    seen.custom = request.get_header_value("X-Custom");
}

struct MethodCase {
    std::string method;
    std::string body;
    std::string contentType;  // empty: none sent
};

class HttpClientMethodTest : public HttpClientTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(HttpClientMethodTest, SendsMethodHeadersAndBodyAndReadsTheWholeReply) {
    const MethodCase& param = GetParam();
    SeenRequest seen;
    std::mutex seenMutex;
    auto handler = [&](const httplib::Request& request, httplib::Response& response) {
        RecordInto(seen, seenMutex, request);
        // 201 and not the usual 200, so that the status checked must have come from this handler.
        response.status = 201;
        response.set_header("X-Reply", "yes");
        response.set_content("{\"ok\":true}", "application/json");
    };
    local.server.Get("/echo", handler);
    local.server.Post("/echo", handler);
    local.server.Put("/echo", handler);
    local.server.Patch("/echo", handler);
    local.server.Delete("/echo", handler);

    HttpRequest request;
    request.method = param.method;
    request.url = local.Url("/echo");
    request.headers.Set("Authorization", "Bearer abc");
    request.headers.Set("X-Custom", "custom value");
    // Without a type in the case no header is set, and the server must then see none: the client
    // may not add a Content-Type of its own, not even to a POST.
    if (!param.contentType.empty()) {
        request.headers.Set("Content-Type", param.contentType);
    }
    // Called for the cases without a body too, so setting an empty one must not change what is
    // sent.
    request.SetBody(param.body);
    request.timeoutSeconds = 5;

    const HttpResponse response = Send(request);

    EXPECT_EQ(response.statusCode, 201);
    EXPECT_TRUE(response.Succeeded()) << response.error;
    EXPECT_EQ(response.Text(), "{\"ok\":true}");
    // The server wrote "X-Reply"; finding it in lower case shows that header names are compared
    // without regard to case.
    EXPECT_EQ(response.headers.Get("x-reply"), "yes");
    EXPECT_EQ(response.headers.Get("Content-Type"), "application/json");
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen.method, param.method);
    EXPECT_EQ(seen.body, param.body);
    EXPECT_EQ(seen.authorization, "Bearer abc");
    EXPECT_EQ(seen.custom, "custom value");
    EXPECT_EQ(seen.hasContentType, !param.contentType.empty());
    EXPECT_EQ(seen.contentType, param.contentType);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, HttpClientMethodTest,
    ::testing::Values(MethodCase{"GET", "", ""},
                      MethodCase{"POST", "{\"location_slug\":\"forest\"}", "application/json"},
                      MethodCase{"POST", "", ""}, MethodCase{"PUT", "{\"a\":1}", "application/json"},
                      MethodCase{"PATCH", "{\"b\":2}", "application/json"}, MethodCase{"DELETE", "", ""}),
    [](const auto& testCase) {
        // Test names must be unique within the suite, and the method alone would give POST twice.
        // The suffix makes them "POSTWithBody" and "POSTWithoutBody".
        return testCase.param.method + (testCase.param.body.empty() ? "WithoutBody" : "WithBody");
    });

TEST_F(HttpClientTest, ErrorStatusKeepsTheBodyAndGivesTheStatusLineAsError) {
    local.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("{\"message\":\"no such location\"}", "application/json");
    });
    HttpRequest request;
    request.url = local.Url("/missing");

    const HttpResponse response = Send(request);

    // A 404 is a complete reply, so it keeps its status and body. It differs from a transfer that
    // failed, which would have status 0.
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(response.Text(), "{\"message\":\"no such location\"}");
}

TEST_F(HttpClientTest, ServerThatDoesNotAnswerInTimeGivesStatusZeroAndTheTransportError) {
    // The handler answers only after Release(), which the server's destructor calls, so the reply
    // cannot beat the limit of 0.2 s.
    local.server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
        local.WaitForRelease();
        response.set_content("late", "text/plain");
    });
    HttpRequest request;
    request.url = local.Url("/slow");
    request.timeoutSeconds = 0.2;

    const auto started = std::chrono::steady_clock::now();
    const HttpResponse response = Send(request);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
    EXPECT_TRUE(response.body.empty());
    // 190 ms leaves some room for timer rounding below the 200 ms asked for. The upper bound lies
    // well under the ten seconds the handler may wait, so it was the limit that ended the request.
    EXPECT_GE(elapsed, std::chrono::milliseconds(190));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, NoListenerGivesStatusZeroAndAConnectionError) {
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";

    const HttpResponse response = Send(request);

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_FALSE(response.error.empty());
}

struct RefusedCase {
    std::string name;
    // Empty: the local server's "/x" is used, whose port is not known when the cases are built.
    std::string url;
    std::string method;
    // An empty name adds no header.
    HttpHeader header;
    // A part of the error text; the rest may differ.
    std::string expectedError;
};

class HttpClientRefusalTest : public HttpClientTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpClientRefusalTest, RefusesWithAClearErrorAndSendsNothing) {
    std::atomic<int> hits{0};
    // The path is a regular expression that matches everything, so a GET that got out is counted
    // wherever it was aimed.
    local.server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("x", "text/plain");
    });
    const RefusedCase& param = GetParam();
    HttpRequest request;
    request.url = param.url.empty() ? local.Url("/x") : param.url;
    request.method = param.method;
    if (!param.header.name.empty()) {
        request.headers.Add(param.header.name, param.header.value);
    }

    const HttpResponse response = Send(request);

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_NE(response.error.find(param.expectedError), std::string::npos) << response.error;
    // Matters most for the header and method cases, whose URL does lead to the local server: they
    // must be stopped before anything is sent.
    EXPECT_EQ(hits.load(), 0);
}

// An address without a scheme counts as malformed, not as an unsupported scheme. A line break
// would end the header and begin a second one, and a space would end the method early, so both are
// refused rather than cleaned up and sent.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpClientRefusalTest,
    ::testing::Values(
        RefusedCase{"FileScheme", "file:///etc/passwd", "GET", {}, "Unsupported URL scheme 'file'"},
        RefusedCase{"FtpScheme", "ftp://127.0.0.1/x", "GET", {}, "Unsupported URL scheme 'ftp'"},
        RefusedCase{"NoScheme", "127.0.0.1/x", "GET", {}, "Malformed URL"},
        RefusedCase{
            "HeaderWithLineBreak", "", "GET", {"X-Evil", "a\r\nX-Injected: 1"}, "Invalid HTTP header"},
        RefusedCase{"MethodWithSpace", "", "GET /other", {}, "Invalid HTTP method"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(HttpClientTest, RedirectIsAnsweredAsItCameUnlessTheRequestAsksToFollow) {
    std::atomic<int> targetHits{0};
    local.server.Get("/from", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/to", 302);
    });
    local.server.Get("/to", [&](const httplib::Request&, httplib::Response& response) {
        ++targetHits;
        response.set_content("arrived", "text/plain");
    });
    HttpRequest request;
    request.url = local.Url("/from");

    const HttpResponse kept = Send(request);
    // Not following is the default: the 302 is the answer, and the target is not visited.
    EXPECT_EQ(kept.statusCode, 302);
    EXPECT_EQ(kept.headers.Get("Location"), "/to");
    EXPECT_EQ(targetHits.load(), 0);

    // The same request with one field changed. Status and body now belong to the target, and the
    // redirect itself no longer shows.
    request.followRedirects = true;
    const HttpResponse followed = Send(request);
    EXPECT_EQ(followed.statusCode, 200);
    EXPECT_EQ(followed.Text(), "arrived");
    EXPECT_EQ(targetHits.load(), 1);
}

TEST_F(HttpClientTest, FollowedRedirectToAnotherSchemeIsRefused) {
    local.server.Get("/from", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd", 302);
    });
    HttpRequest request;
    request.url = local.Url("/from");
    request.followRedirects = true;

    const HttpResponse response = Send(request);

    // Status 0 and not 302: once the request asks to follow, a target that is refused fails the
    // whole transfer instead of handing back the redirect.
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, ReplyLargerThanTheCapFailsTheTransfer) {
    local.server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    HttpRequest request;
    request.url = local.Url("/big");
    // The reply of 5000 bytes is five times the cap. It is not cut down to 1000 bytes: the
    // transfer fails and the part already received is thrown away.
    request.maxBodyBytes = 1000;

    const HttpResponse response = Send(request);

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.error, "Response body larger than 1000 bytes");
    EXPECT_TRUE(response.body.empty());
}

// A body of the given size sent in pieces, so that progress has steps to report.
void ServeInPieces(httplib::Server& server, const std::string& path, const std::string& content,
                   std::size_t failAfter = std::string::npos) {
    // The content is copied into the lambdas, because they run long after this function has
    // returned.
    server.Get(path, [content, failAfter](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            content.size(), "application/octet-stream",
            [content, failAfter](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Returning false breaks the connection off before the promised length is reached.
                // With failAfter at 64 KiB the pieces at 0, 16, 32 and 48 KiB go out and the next
                // call fails; the default is larger than any offset, so nothing is cut.
                if (offset >= failAfter) {
                    return false;
                }
                // 16 KiB, or what is left for the last piece.
                const std::size_t piece = std::min<std::size_t>(16 * 1024, content.size() - offset);
                sink.write(content.data() + offset, piece);
                // Spreads the pieces over time, so that the client does not get the whole body in
                // one go.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            });
    });
}

TEST_F(HttpClientTest, DownloadToFileWritesTheBodyAndReportsRisingProgressOnTheMainThreadEndingAtOne) {
    std::string content(512 * 1024, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // The pattern repeats every 251 bytes, which does not divide the 16 KiB piece, so a piece
        // that is lost, doubled or misplaced changes the content.
        content[i] = static_cast<char>(i * 31 % 251);
    }
    ServeInPieces(local.server, "/bundle", content);
    const std::filesystem::path target = directory / "bundle.bin";
    std::vector<float> progress;
    bool everOffMainThread = false;
    HttpRequest request;
    request.url = local.Url("/bundle");

    Async::Task<HttpResponse> task = client.DownloadToFileAsync(request, target, [&](float value) {
        // Once true it stays true, so a single call from another thread is still seen at the end.
        everOffMainThread = everOffMainThread || !Async::Scheduler::Main().IsMainThread();
        progress.push_back(value);
    });
    ASSERT_TRUE(RunUntilDone(task));
    const HttpResponse response = task.Result();

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.Succeeded()) << response.error;
    // The body went to the file and is not kept in memory as well.
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(ReadFile(target), content);
    // The finished file is the only one, so anything used along the way is gone by the time the
    // task completes.
    EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"bundle.bin"});
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.size(), 1u);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // Equal neighbours pass too: progress may stand still but not fall back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(everOffMainThread);
}

TEST_F(HttpClientTest, DownloadToMemoryReportsProgressEndingAtOne) {
    const std::string content(256 * 1024, 'm');
    ServeInPieces(local.server, "/image", content);
    std::vector<float> progress;
    HttpRequest request;
    request.url = local.Url("/image");

    Async::Task<HttpResponse> task =
        client.DownloadAsync(request, [&](float value) { progress.push_back(value); });
    ASSERT_TRUE(RunUntilDone(task));

    // Unlike the download to a file, this one hands the body over in the response.
    EXPECT_EQ(task.Result().Text(), content);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(HttpClientTest, SlowDownloadThatKeepsReceivingOutlastsItsStallLimit) {
    const std::string content(8 * 4096, 's');
    local.server.Get("/slow", [&content](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(content.size(), "application/octet-stream",
                                      [&content](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // Eight pieces with 150 ms before each take at least 1.2
                                          // s, more than twice the limit of 0.5 s, while no single
                                          // gap comes near it. The limit therefore has to count
                                          // from the last data received and not from the start.
                                          std::this_thread::sleep_for(std::chrono::milliseconds(150));
                                          // The content is exactly 8 times 4096 bytes, so a fixed
                                          // piece never reads past its end.
                                          sink.write(content.data() + offset, 4096);
                                          return true;
                                      });
    });
    HttpRequest request;
    request.url = local.Url("/slow");
    request.stallTimeoutSeconds = 0.5;

    const auto started = std::chrono::steady_clock::now();
    // Progress is optional; a null callback is accepted.
    Async::Task<HttpResponse> task = client.DownloadToFileAsync(request, directory / "slow.bin", nullptr);
    ASSERT_TRUE(RunUntilDone(task));

    EXPECT_TRUE(task.Result().Succeeded()) << task.Result().error;
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));  // 2x the limit
    EXPECT_EQ(ReadFile(directory / "slow.bin"), content);
}

struct StallCase {
    std::string name;
    bool headersFirst;  // the reply starts, then stops in the middle of the body
};

// GoogleTest finds this by the argument's type and uses it to print the parameter, which it would
// otherwise show as raw bytes.
void PrintTo(const StallCase& stall, std::ostream* out) {
    *out << stall.name;
}

class HttpClientStallTest : public HttpClientTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(HttpClientStallTest, TransferThatReceivesNothingForItsStallLimitFailsAndLeavesNoFile) {
    const std::string content(64 * 1024, 'x');
    if (GetParam().headersFirst) {
        local.server.Get("/stall", [this, &content](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                content.size(), "application/octet-stream",
                [this, &content](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call sends 16 of the promised 64 KiB; the second holds the
                    // connection open and silent until the test lets go.
                    if (offset > 0) {
                        local.WaitForRelease();
                        return false;
                    }
                    sink.write(content.data(), 16 * 1024);
                    return true;
                });
        });
    } else {
        local.server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            // Here not even the status line goes out, so the limit must also cover the wait for
            // the first byte.
            local.WaitForRelease();
            response.set_content("late", "text/plain");
        });
    }
    HttpRequest request;
    request.url = local.Url("/stall");
    request.stallTimeoutSeconds = 0.3;

    const auto started = std::chrono::steady_clock::now();
    Async::Task<HttpResponse> task = client.DownloadToFileAsync(request, directory / "stall.bin", nullptr);
    ASSERT_TRUE(RunUntilDone(task));
    // Measured before the release, so the time is that of the client giving up and owes nothing to
    // the server.
    const auto elapsed = std::chrono::steady_clock::now() - started;
    local.Release();

    EXPECT_EQ(task.Result().statusCode, 0);
    EXPECT_EQ(task.Result().error, "Transfer stalled: nothing received for 0.3 s");
    EXPECT_GE(elapsed, std::chrono::milliseconds(290));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // In the case that stops in the body 16 KiB had already been sent, so this also shows that a
    // partial file is removed.
    EXPECT_TRUE(FilesInDirectory().empty());
}

INSTANTIATE_TEST_SUITE_P(Stalls, HttpClientStallTest,
                         ::testing::Values(StallCase{"BeforeTheReply", false}, StallCase{"InTheBody", true}),
                         [](const ::testing::TestParamInfo<StallCase>& param) { return param.param.name; });

TEST_F(HttpClientTest, FailedDownloadsLeaveTheOldFileAndNoPartialFile) {
    const std::string content(256 * 1024, 'n');
    // "/cut" promises 256 KiB and breaks off after 64, while "/gone" is a complete reply with an
    // error status. Neither may touch the file that is already there.
    ServeInPieces(local.server, "/cut", content, 64 * 1024);
    local.server.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    const std::filesystem::path target = directory / "old.bin";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the download begins.
    std::ofstream(target, std::ios::binary) << "previous";

    for (const std::string path : {"/cut", "/gone"}) {
        std::vector<float> progress;
        HttpRequest request;
        request.url = local.Url(path);
        Async::Task<HttpResponse> task =
            client.DownloadToFileAsync(request, target, [&](float value) { progress.push_back(value); });
        ASSERT_TRUE(RunUntilDone(task));
        const HttpResponse response = task.Result();

        EXPECT_FALSE(response.Succeeded()) << path;
        // Progress may have begun, at most 64 / 256 = 0.25 for "/cut", but 1 is kept for a
        // download that succeeded.
        EXPECT_TRUE(progress.empty() || progress.back() < 1.0f) << path;
        // The target still has its old content, so new data may take its place only after the
        // whole transfer has succeeded.
        EXPECT_EQ(ReadFile(target), "previous") << path;
        EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"old.bin"}) << path;
    }
}

TEST_F(HttpClientTest, DownloadIntoAMissingFolderFailsWithAClearError) {
    local.server.Get("/x", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "text/plain");
    });
    HttpRequest request;
    request.url = local.Url("/x");

    Async::Task<HttpResponse> task =
        client.DownloadToFileAsync(request, directory / "no" / "such" / "f.bin", {});
    ASSERT_TRUE(RunUntilDone(task));

    // The client does not create missing folders. The server would have answered, but without a
    // file to write to the result is status 0.
    EXPECT_EQ(task.Result().statusCode, 0);
    EXPECT_NE(task.Result().error.find("Cannot create download file"), std::string::npos)
        << task.Result().error;
}

TEST_F(HttpClientTest, ShutdownEndsPendingRequestsWithAnErrorAndRefusesNewOnes) {
    std::atomic<bool> arrived{false};
    local.server.Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        arrived = true;
        local.WaitForRelease();
        response.set_content("late", "text/plain");
    });
    HttpRequest request;
    request.url = local.Url("/hang");
    Async::Task<HttpResponse> pending = client.SendAsync(request);
    // Waits until the handler has the request, so that the shutdown meets a transfer in flight and
    // not one that has yet to start.
    ASSERT_TRUE(Testing::RunFramesUntil([&] { return arrived.load(); }));

    client.Shutdown();
    ASSERT_TRUE(RunUntilDone(pending));
    // A request made after the shutdown still gets a task, which completes with the same error, so
    // callers need no separate way to handle it.
    Async::Task<HttpResponse> late = client.SendAsync(request);
    ASSERT_TRUE(RunUntilDone(late));

    EXPECT_EQ(pending.Result().statusCode, 0);
    EXPECT_EQ(pending.Result().error, "HTTP client shut down");
    EXPECT_EQ(late.Result().error, "HTTP client shut down");
}

TEST_F(HttpClientTest, HttpsPeerWithAnUntrustedCertificateIsRefused) {
    // No authority vouches for a self-signed certificate, so the client's check of its peer has to
    // fail.
    Testing::TestCertificate::SelfSigned().WriteTo(directory);
    httplib::SSLServer secure((directory / "cert.pem").c_str(), (directory / "key.pem").c_str());
    std::atomic<int> hits{0};
    secure.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("secret", "text/plain");
    });
    const int port = secure.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { secure.listen_after_bind(); });
    // The same wait as in LocalServer: stop() below needs a server that is running.
    while (!secure.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/";

    const HttpResponse response = Send(request);
    // Stopped and joined before the checks: destroying a thread that was not joined would end the
    // whole program.
    secure.stop();
    serving.join();

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
    // A handler runs only after the TLS handshake, so no hit means that the client left before
    // sending its request.
    EXPECT_EQ(hits.load(), 0);
}

// Served by a server of ours that handles one connection at a time: the library server, with this
// many connections at once, races inside itself, which ThreadSanitizer reports.
TEST_F(HttpClientTest, ManyRequestsInFlightAllComplete) {
    Testing::SequentialHttpServer server([](const Testing::SequentialHttpServer::Request& request,
                                            Testing::SequentialHttpServer::Response& response) {
        const std::string target(request.target());
        // Answers with the last part of the path, so "/n/7" gets "7" and a reply can be matched to
        // its request.
        response.body() = target.substr(target.rfind('/') + 1);
        response.set(boost::beast::http::field::content_type, "text/plain");
    });
    std::vector<Async::Task<HttpResponse>> tasks;
    for (int i = 0; i < 20; ++i) {
        HttpRequest request;
        request.url = server.Url("/n/" + std::to_string(i));
        // The 20 requests are all started before the first wait, so that they overlap in the
        // client even though the server takes them one by one.
        tasks.push_back(client.SendAsync(request));
    }
    ASSERT_TRUE(Testing::RunFramesUntil([&] {
        return std::all_of(tasks.begin(), tasks.end(), [](const auto& task) { return task.IsCompleted(); });
    }));
    for (int i = 0; i < 20; ++i) {
        // Task i must hold the text of i; replies swapped between transfers would show here even
        // if every request had succeeded.
        EXPECT_EQ(tasks[static_cast<std::size_t>(i)].Result().Text(), std::to_string(i));
    }
}

}  // namespace
}  // namespace Engine::Net
