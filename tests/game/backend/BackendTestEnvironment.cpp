/*
 * Installs process-wide engine state for one backend test and gives the test control over time and
 * over HTTP replies. The environment makes its folder, preferences and credential store the shared
 * ones, so services built afterwards find them without being handed anything. Tasks move on as
 * PumpUntil steps frames, while the scripted transport completes its canned replies at once and
 * records each request it is given.
 */
#include "tests/game/backend/BackendTestEnvironment.h"

#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "game/core/Endpoints/EndpointSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace BackendTests {

BackendEnvironment::BackendEnvironment() {
    Engine::Platform::PersistentDataPath::Set(data.Path());
    // Replacing the shared instances, here and for the credentials below, also drops whatever an
    // earlier test stored in them.
    Engine::Platform::Preferences::SetShared(std::make_shared<Engine::Platform::Preferences>(
        data.Path() / Engine::Platform::Preferences::FILE_NAME));
    Engine::Platform::CredentialStore::SetShared(std::make_shared<Engine::Platform::CredentialStore>(
        std::make_unique<Engine::Platform::MemoryCredentialBackend>()));
}

BackendEnvironment::~BackendEnvironment() {
    // Torn down while the data path still points at the folder. The folder member is declared
    // before the harness, so it is destroyed last.
    harness.Teardown();
    Engine::Platform::PersistentDataPath::Set({});
}

void BackendEnvironment::UseMetaserver(const std::string& origin) {
    if (!Configs::EndpointSettings::ApplyOption("--metaserver-url=" + origin)) {
        throw std::logic_error("metaserver option not understood");
    }
}

std::string BackendEnvironment::ClosedOrigin() {
    // Bind a port and let it go: nothing listens there afterwards.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads the choice back, in network byte
    // order.
    address.sin_port = 0;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

bool BackendEnvironment::PumpUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The predicate is tested before the deadline, so a condition already true costs no frame, and
    // one that comes true in the last step still counts.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        harness.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ScriptedTransport::ScriptedTransport(std::shared_ptr<Engine::Net::IHttpTransport> fallbackTransport)
    : fallback(std::move(fallbackTransport)) {}

void ScriptedTransport::Answer(std::string urlSuffix, Engine::Net::HttpResponse response) {
    script.push_back({std::move(urlSuffix), std::move(response)});
}

Engine::Net::HttpResponse ScriptedTransport::Reply(int status, const std::string& body) {
    Engine::Net::HttpResponse response;
    response.statusCode = status;
    response.body.assign(body.begin(), body.end());
    if (status >= 400) {
        response.error = "HTTP/1.1 " + std::to_string(status);
    }
    return response;
}

Engine::Async::Task<Engine::Net::HttpResponse> ScriptedTransport::SendAsync(
    Engine::Net::HttpRequest request) {
    // Recorded as a copy before the lookup, because the fallback path moves the request away.
    requests.push_back(request);
    // Searched newest first, so a later Answer for the same suffix overrides an earlier one. A
    // reply is copied out and can serve again.
    for (auto it = script.rbegin(); it != script.rend(); ++it) {
        if (request.url.ends_with(it->urlSuffix)) {
            return Engine::Async::Task<Engine::Net::HttpResponse>::FromResult(it->response);
        }
    }
    if (fallback) {
        return fallback->SendAsync(std::move(request));
    }
    Engine::Net::HttpResponse refused;
    refused.error = "no scripted reply for " + request.url;
    return Engine::Async::Task<Engine::Net::HttpResponse>::FromResult(std::move(refused));
}

}  // namespace BackendTests
