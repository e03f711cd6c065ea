#pragma once
#include "devserver/gameserver/HttpApi.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>
#include <optional>

namespace Devserver::Nakama {

struct ServerContext;

// One accepted TCP connection speaking HTTP/1.1: reads requests one after another, answers each through
// the HTTP API (after the scripted delay or fault, if any), and hands a "/ws" upgrade over to a realtime
// session. Owned by its pending operations; I/O thread only.
class HttpConnection final : public std::enable_shared_from_this<HttpConnection> {
public:
    static constexpr std::size_t MAX_REQUEST_BODY_BYTES = 262144;

    HttpConnection(boost::asio::ip::tcp::socket socket, ServerContext& context);

    void Start();
    // Ends the connection at once (server shutdown).
    void Close();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    void ReadRequest();
    void OnRead(const boost::system::error_code& error);
    void Upgrade(Request request);
    void Answer(const Request& request, HttpReply reply);
    void Write(int status, std::string body, std::string contentType, bool keepAlive, unsigned version);
    void Reject(int status, std::string body, std::string contentType);
    void Linger();

    boost::beast::tcp_stream stream;
    ServerContext& context;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    boost::asio::steady_timer delayTimer;
    bool closed = false;
};

}  // namespace Devserver::Nakama
