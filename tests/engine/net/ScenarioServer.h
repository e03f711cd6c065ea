#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Net::Testing {

// A one-connection server on 127.0.0.1 and a free port. The scenario runs on the server's thread with
// the accepted TCP socket; the server waits for the scenario to end when it is destroyed.
class ScenarioServer {
public:
    using Scenario = std::function<void(ScenarioServer&, boost::asio::ip::tcp::socket&)>;

    explicit ScenarioServer(Scenario scenarioToRun)
        : acceptor(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
          scenario(std::move(scenarioToRun)) {
        port = acceptor.local_endpoint().port();
        thread = std::thread([this] {
            boost::asio::ip::tcp::socket socket(io);
            boost::beast::error_code ec;
            acceptor.accept(socket, ec);
            if (!ec) {
                try {
                    scenario(*this, socket);
                } catch (const std::exception&) {
                    // The client went away mid-scenario; the test's own checks tell.
                }
            }
        });
    }
    ~ScenarioServer() {
        Release();
        boost::beast::error_code ignored;
        acceptor.close(ignored);
        thread.join();
    }

    std::string Url(const std::string& path = "/ws") const {
        return "ws://127.0.0.1:" + std::to_string(port) + path;
    }

    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
    void WaitForRelease() {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
    }

    // What the scenario recorded, guarded by mutex.
    std::mutex mutex;
    std::vector<std::string> received;
    std::string upgradeTarget;
    std::string upgradeAuthorization;
    bool pongSeen = false;

private:
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    Scenario scenario;
    unsigned short port = 0;
    std::condition_variable wake;
    bool released = false;
    std::thread thread;
};

}  // namespace Engine::Net::Testing
