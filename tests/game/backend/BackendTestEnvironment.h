#pragma once
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace BackendTests {

using TestSupport::TempFolder;

// What a backend service finds around it in a test: a clean engine driven by a frame harness, a
// persistent data folder of its own, fresh preferences in it, a credential store in memory, and the
// endpoint settings at their defaults. Everything is put back at the end.
class BackendEnvironment {
public:
    BackendEnvironment();
    ~BackendEnvironment();

    const std::filesystem::path& DataFolder() const { return data.Path(); }
    TestSupport::FrameHarness& Harness() { return harness; }

    // Points the metaserver base URL at origin ("http://127.0.0.1:PORT").
    static void UseMetaserver(const std::string& origin);
    // A loopback origin on which nothing listens.
    static std::string ClosedOrigin();

    // Runs frames until the predicate holds, sleeping briefly between frames while real network I/O
    // goes on; false when it did not hold within the time limit.
    bool PumpUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

    // Runs frames until the task has finished and returns its result (rethrows its failure).
    template <typename T>
    decltype(auto) Await(const Engine::Async::Task<T>& task) {
        if (!PumpUntil([&task] { return task.IsCompleted(); })) {
            throw std::runtime_error("the task did not finish in time");
        }
        return task.Result();
    }

private:
    TempFolder data;
    TestSupport::FrameHarness harness;
};

// An HTTP transport that answers from a script and remembers what was sent. A request whose URL has
// no scripted reply goes to the fallback transport when there is one, else fails with status 0.
class ScriptedTransport final : public Engine::Net::IHttpTransport {
public:
    explicit ScriptedTransport(std::shared_ptr<Engine::Net::IHttpTransport> fallback = nullptr);

    // Answers every later request whose URL ends with urlSuffix.
    void Answer(std::string urlSuffix, Engine::Net::HttpResponse response);
    // A reply with this status and body (error text as the HTTP layer gives it for 400 and above).
    static Engine::Net::HttpResponse Reply(int status, const std::string& body);

    const std::vector<Engine::Net::HttpRequest>& Requests() const { return requests; }

    Engine::Async::Task<Engine::Net::HttpResponse> SendAsync(Engine::Net::HttpRequest request) override;

private:
    struct Scripted {
        std::string urlSuffix;
        Engine::Net::HttpResponse response;
    };
    std::shared_ptr<Engine::Net::IHttpTransport> fallback;
    std::vector<Scripted> script;
    std::vector<Engine::Net::HttpRequest> requests;
};

}  // namespace BackendTests
