#pragma once
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace Engine::Net::Testing {

// An HTTP/1.1 server on 127.0.0.1 and a free port that serves one connection after another on its
// own thread, one request per connection. Its whole state belongs to that thread, so it stays quiet
// under ThreadSanitizer however many requests a client has in flight (they wait in the listen
// backlog). The handler runs on the server's thread.
class SequentialHttpServer {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;
    using Handler = std::function<void(const Request&, Response&)>;

    explicit SequentialHttpServer(Handler handlerToRun)
        : acceptor(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
          handler(std::move(handlerToRun)) {
        port = acceptor.local_endpoint().port();
        thread = std::thread([this] { Serve(); });
    }
    // Wakes the accept with a connection of its own, so the acceptor is only ever touched by the
    // server's thread.
    ~SequentialHttpServer() {
        stopping = true;
        boost::asio::io_context wakeIo;
        boost::asio::ip::tcp::socket wake(wakeIo);
        boost::beast::error_code ignored;
        wake.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ignored);
        thread.join();
    }
    SequentialHttpServer(const SequentialHttpServer&) = delete;
    SequentialHttpServer& operator=(const SequentialHttpServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    void Serve() {
        while (!stopping) {
            boost::asio::ip::tcp::socket socket(io);
            boost::beast::error_code ec;
            acceptor.accept(socket, ec);
            if (ec || stopping) {
                break;
            }
            boost::beast::flat_buffer buffer;
            Request request;
            boost::beast::http::read(socket, buffer, request, ec);
            if (ec) {
                continue;  // the client went away; the test's own checks tell
            }
            Response response(boost::beast::http::status::ok, request.version());
            response.keep_alive(false);
            handler(request, response);
            response.prepare_payload();
            boost::beast::http::write(socket, response, ec);
            socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        }
    }

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    Handler handler;
    unsigned short port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace Engine::Net::Testing
