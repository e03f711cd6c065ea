/*
 * Runs the server's lifetime and gives other threads a way into it. Start loads the configuration,
 * binds the acceptor, makes the first matches and then launches the one thread that runs the
 * io_context; Stop posts a shutdown to it, joins it and drains what is left. Calls that touch
 * matches, sessions or storage travel to that thread through OnIoThread, which throws unless the
 * server is running. The fault, delay, link and request log calls go straight to the shared
 * ServerContext instead, taking hookMutex for its containers, and do nothing before Start has made
 * it.
 */
#include "devserver/gameserver/GameServer.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/HttpConnection.h"
#include "devserver/gameserver/RealtimeSession.h"
#include "devserver/gameserver/ServerContext.h"
#include "engine/core/Uuid.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#ifndef DEVSERVER_CONFIG_DIRECTORY
#error "DEVSERVER_CONFIG_DIRECTORY must name content/config of the source tree"
#endif

namespace Devserver {

namespace asio = boost::asio;
using asio::ip::tcp;

std::filesystem::path GameServerSettings::DefaultConfigDirectory() {
    // The path is fixed when the program is compiled, so a binary used without its source tree
    // needs configDirectory set.
    return DEVSERVER_CONFIG_DIRECTORY;
}

std::filesystem::path GameServerSettings::DefaultMapsDirectory() {
    return DEVSERVER_MAPS_DIRECTORY;
}

struct GameServer::Impl {
    explicit Impl(GameServerSettings serverSettings) : settings(std::move(serverSettings)) {}

    // Runs f on the I/O thread and waits for its result (inline when already there).
    template <typename F>
    auto OnIoThread(F f) -> decltype(f()) {
        // Checked first because a task posted to a context that no thread runs would leave
        // result.get() waiting forever.
        if (!running) {
            throw std::logic_error("game server is not running");
        }
        // Posting from the I/O thread itself would deadlock: it would wait for a task that only it
        // can run.
        if (ioContext.get_executor().running_in_this_thread()) {
            return f();
        }
        // The task stays in this stack frame and the handler holds a mere reference, so the wait
        // in get() must not be removed. An exception thrown by f reaches the caller through the
        // future.
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(ioContext, [&task] { task(); });
        return result.get();
    }

    // Keeps one accept pending at a time; the handler arms the next. That is no deep recursion,
    // since async_accept returns at once.
    void Accept() {
        acceptor->async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
            if (error) {
                if (error != asio::error::operation_aborted) {
                    context->Log("accept failed: " + error.message());
                }
                // A failed accept does not end the loop; a closed acceptor does, which is how
                // Shutdown breaks it.
                if (!acceptor->is_open()) {
                    return;
                }
            } else {
                boost::system::error_code ignored;
                // Sends small messages at once instead of gathering them. A failure is ignored
                // because the connection works without the option.
                socket.set_option(tcp::no_delay(true), ignored);
                auto connection = std::make_shared<Nakama::HttpConnection>(std::move(socket), *context);
                // Ended connections are swept out at each accept, so the list does not grow with
                // every connection ever made. Its weak pointers keep none alive.
                connections.erase(std::remove_if(connections.begin(), connections.end(),
                                                 [](const auto& weak) { return weak.expired(); }),
                                  connections.end());
                connections.push_back(connection);
                connection->Start();
            }
            Accept();
        });
    }

    // On the I/O thread: ends all work so that run() returns.
    void Shutdown() {
        boost::system::error_code ignored;
        // Closing the acceptor cancels the pending accept, whose handler then finds it closed and
        // does not arm another.
        acceptor->close(ignored);
        context->matches.StopAll();
        for (const auto& weak : connections) {
            if (const auto connection = weak.lock()) {
                connection->Close();
            }
        }
        for (const auto& weak : context->sessions) {
            if (const auto session = weak.lock()) {
                session->Drop();
            }
        }
    }

    GameServerSettings settings;
    // The hint of 1 promises that one thread at a time runs the context: the I/O thread, then
    // Stop's caller after the join.
    asio::io_context ioContext{1};
    // Null until Start and kept after Stop. Declared after ioContext, as the acceptor is, so that
    // both are destroyed before the context they were built on.
    std::unique_ptr<Nakama::ServerContext> context;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::vector<std::weak_ptr<Nakama::HttpConnection>> connections;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<std::uint16_t> port{0};
};

GameServer::GameServer(GameServerSettings settings) : impl(std::make_unique<Impl>(std::move(settings))) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Start() {
    // Stop keeps the context, so a stopped server cannot be started again.
    if (impl->context) {
        throw std::logic_error("game server already started");
    }
    // Loaded before the context is made, so a broken document leaves the server unstarted and
    // Start may be tried again.
    auto configs = Nakama::ConfigDocuments::Load(impl->settings.configDirectory);
    impl->context =
        std::make_unique<Nakama::ServerContext>(impl->ioContext, impl->settings, std::move(configs));
    try {
        impl->acceptor = std::make_unique<tcp::acceptor>(impl->ioContext);
        const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), impl->settings.port);
        impl->acceptor->open(endpoint.protocol());
        // Has to be set before bind to count. It lets a restarted server take a port whose old
        // connections still linger.
        impl->acceptor->set_option(asio::socket_base::reuse_address(true));
        impl->acceptor->bind(endpoint);
        impl->acceptor->listen();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("game server cannot listen on 127.0.0.1:" +
                                 std::to_string(impl->settings.port) + ": " + error.what());
    }
    // With port 0 the system picks one, so the real number is read back from the socket.
    impl->port = impl->acceptor->local_endpoint().port();
    std::vector<std::string> locations = impl->settings.raidLocations;
    if (locations.empty()) {
        locations = impl->context->configs.MapIds();
    }
    // No I/O thread exists yet, so the matches are made directly; OnIoThread would still throw
    // here.
    for (const std::string& slug : locations) {
        impl->context->matches.ForLocation(slug);
    }
    // Queued before the thread starts, because run() returns at once when it finds no work.
    impl->Accept();
    impl->running = true;
    impl->thread = std::thread([this] { impl->ioContext.run(); });
    impl->context->Log("listening on 127.0.0.1:" + std::to_string(impl->port.load()));
}

void GameServer::Stop() {
    // The exchange lets a single caller through, so a second Stop, or one before Start, returns
    // here.
    if (!impl->running.exchange(false)) {
        return;
    }
    // stop() makes run() return after this handler even if others are still queued; those run in
    // the drain below.
    asio::post(impl->ioContext, [this] {
        impl->Shutdown();
        impl->ioContext.stop();
    });
    // A thread cannot join itself, so Stop must come from outside the I/O thread.
    impl->thread.join();
    // The handlers of the closed connections run here, while the context they refer to still exists.
    impl->ioContext.restart();
    // Returns early once no work is left; the limit keeps a lingering handler from holding Stop
    // longer than about two seconds.
    impl->ioContext.run_for(std::chrono::seconds(2));
    impl->ioContext.stop();
    impl->context->Log("stopped");
}

std::uint16_t GameServer::Port() const {
    return impl->port;
}

std::string GameServer::MatchIdFor(const std::string& locationSlug) {
    // Capturing the slug by reference works because OnIoThread waits for the lambda to finish.
    return impl->OnIoThread(
        [this, &locationSlug] { return impl->context->matches.ForLocation(locationSlug)->Id(); });
}

std::vector<std::string> GameServer::RaidLocations() {
    return impl->OnIoThread([this] {
        std::vector<std::string> slugs;
        for (const auto& match : impl->context->matches.All()) {
            slugs.push_back(match->LocationSlug());
        }
        return slugs;
    });
}

void GameServer::SetLinkConditions(LinkConditions conditions) {
    if (impl->context) {
        impl->context->SetLink(std::nullopt, conditions);
    }
}

void GameServer::SetLinkConditions(const std::string& userId, LinkConditions conditions) {
    if (impl->context) {
        impl->context->SetLink(userId, conditions);
    }
}

void GameServer::AddServerWall(ServerWall wall) {
    impl->OnIoThread([this, wall] {
        impl->context->matches.AddWall(wall);
        return 0;
    });
}

void GameServer::RefuseAuthentication(bool refuse) {
    if (impl->context) {
        impl->context->refuseAuthentication = refuse;
    }
}

void GameServer::SetResponseDelay(std::chrono::milliseconds delay) {
    if (impl->context) {
        impl->context->responseDelayMillis = delay.count();
    }
}

void GameServer::SetFault(std::string pathPrefix, int status, std::string body) {
    if (impl->context) {
        const std::lock_guard lock(impl->context->hookMutex);
        // Appended without looking for an equal prefix, so earlier faults stay listed until
        // ClearFaults.
        impl->context->faults.push_back({std::move(pathPrefix), status, std::move(body)});
    }
}

void GameServer::DropRequests(std::string pathPrefix) {
    if (impl->context) {
        const std::lock_guard lock(impl->context->hookMutex);
        // Status 0 and the empty body are fillers; the final true sets this entry apart from one
        // made by SetFault.
        impl->context->faults.push_back({std::move(pathPrefix), 0, {}, true});
    }
}

void GameServer::SetConfigReply(std::string documentName, std::string text) {
    if (impl->context) {
        const std::lock_guard lock(impl->context->hookMutex);
        impl->context->configReplies[std::move(documentName)] = std::move(text);
    }
}

void GameServer::ClearFaults() {
    if (impl->context) {
        const std::lock_guard lock(impl->context->hookMutex);
        // Refused authentication, the response delay and link conditions are not reset here.
        impl->context->faults.clear();
        impl->context->configReplies.clear();
    }
}

void GameServer::DropSockets() {
    impl->OnIoThread([this] {
        for (const auto& weak : impl->context->sessions) {
            if (const auto session = weak.lock()) {
                session->Drop();
            }
        }
    });
}

void GameServer::CloseSockets(int code, std::string reason) {
    impl->OnIoThread([this, code, reason] {
        for (const auto& weak : impl->context->sessions) {
            if (const auto session = weak.lock()) {
                session->CloseWith(code, reason);
            }
        }
    });
}

void GameServer::SendToSockets(std::string text) {
    impl->OnIoThread([this, text] {
        for (const auto& weak : impl->context->sessions) {
            if (const auto session = weak.lock()) {
                session->Send(text);
            }
        }
    });
}

std::vector<RequestRecord> GameServer::RequestLog() const {
    if (!impl->context) {
        return {};
    }
    const std::lock_guard lock(impl->context->hookMutex);
    // The copy is made before the lock is released, so the caller can read it while the server
    // goes on logging.
    return impl->context->requestLog;
}

void GameServer::ClearRequestLog() {
    if (impl->context) {
        const std::lock_guard lock(impl->context->hookMutex);
        impl->context->requestLog.clear();
    }
}

std::vector<std::string> GameServer::StoredValues(const std::string& collection, const std::string& key) {
    return impl->OnIoThread([&] { return impl->context->storage.ValuesAt(collection, key); });
}

void GameServer::WriteSystemObject(const std::string& collection, const std::string& key,
                                   const std::string& value, int permissionRead) {
    impl->OnIoThread([&] {
        // ReadStorage falls back to this same nil owner, so a read that names no user finds the
        // object.
        impl->context->storage.WriteAsServer(std::string(Engine::Uuid::NIL), collection, key, value,
                                             permissionRead, 0);
    });
}

}  // namespace Devserver
