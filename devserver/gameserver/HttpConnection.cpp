/*
 * Runs one TCP connection as a chain of asynchronous steps: a read fills the parser, OnRead
 * chooses the reply, Write sends it, and the end of the write starts the next read or, without
 * keep-alive, the drain in Linger. A websocket request leaves this chain through Upgrade, which
 * checks it and gives the socket to a RealtimeSession. Pending operations hold a shared pointer to
 * the connection, so it lives exactly as long as something is outstanding. No read starts while a
 * reply is delayed or being written, so replies go out in request order.
 */
#include "devserver/gameserver/HttpConnection.h"

#include "devserver/gameserver/RealtimeSession.h"
#include "devserver/gameserver/ServerContext.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <nlohmann/json.hpp>

#include <array>

namespace Devserver::Nakama {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

constexpr auto IDLE_TIMEOUT = std::chrono::seconds(60);

std::string MethodText(http::verb method) {
    return std::string(http::to_string(method));
}

}  // namespace

// The timer takes its executor from the stream, which works because the header declares `stream`
// before `delayTimer` and members are built in that order.
HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, ServerContext& serverContext)
    : stream(std::move(socket)), context(serverContext), delayTimer(stream.get_executor()) {}

// The object must already be owned by a shared_ptr: ReadRequest calls shared_from_this, which
// throws when there is no owner, as in a constructor.
void HttpConnection::Start() {
    ReadRequest();
}

void HttpConnection::Close() {
    // Set before the cancel and the socket calls, so that handlers already queued see it and stop.
    // Errors are ignored because the socket may be closed already, which also makes a second Close
    // harmless.
    closed = true;
    delayTimer.cancel();
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
}

void HttpConnection::ReadRequest() {
    if (closed) {
        return;
    }
    // A parser takes a single message, so each request gets a new one. `buffer` is kept, since it
    // may already hold the first bytes of the next request.
    parser.emplace();
    parser->body_limit(MAX_REQUEST_BODY_BYTES);
    // The deadline covers the whole read, the wait for the next request included. When it passes,
    // the read ends with an error and OnRead closes the connection.
    stream.expires_after(IDLE_TIMEOUT);
    http::async_read(
        stream, buffer, *parser,
        [self = shared_from_this()](const beast::error_code& error, std::size_t) { self->OnRead(error); });
}

void HttpConnection::OnRead(const boost::system::error_code& error) {
    // The header has been parsed by now, so method and path can still be recorded. The rest of the
    // body stays unread and the start of a next request cannot be found, hence the reply without
    // keep-alive. A body of 262144 bytes still passes, one of 262145 ends here.
    if (error == http::error::body_limit) {
        const auto& header = parser->get();
        context.Record({MethodText(header.method()),
                        ParseTarget(std::string_view(header.target().data(), header.target().size())).path,
                        400});
        Write(400, nlohmann::ordered_json{{"code", 3}, {"message", "http: request body too large"}}.dump(),
              "application/json", false, 11);
        return;
    }
    // A client that hung up, a timeout and a malformed request all end here, without a reply.
    if (error) {
        Close();
        return;
    }
    Request request = parser->release();
    if (beast::websocket::is_upgrade(request)) {
        Upgrade(std::move(request));
        return;
    }
    const RequestTarget target =
        ParseTarget(std::string_view(request.target().data(), request.target().size()));
    // A scripted fault replaces the handler: HandleHttpRequest does not run and the response delay
    // does not apply. A dropped request is still recorded, with the fault's status.
    if (const auto fault = context.FaultFor(target.path)) {
        context.Record({MethodText(request.method()), target.path, fault->status});
        if (fault->drop) {
            Close();
            return;
        }
        Write(fault->status, fault->body, "application/json", request.keep_alive(), request.version());
        return;
    }
    HttpReply reply;
    // An exception that left this completion handler would come out of the I/O loop, so it becomes
    // a 500 reply for this one request.
    try {
        reply = HandleHttpRequest(context, request);
    } catch (const std::exception& failure) {
        context.Log(std::string("request failed: ") + failure.what());
        reply = HttpReply{500, nlohmann::ordered_json{{"code", 13}, {"message", "Internal error"}}.dump()};
    }
    context.Record({MethodText(request.method()), target.path, reply.status});
    const auto delay = std::chrono::milliseconds(context.responseDelayMillis.load());
    if (delay.count() <= 0) {
        Answer(request, std::move(reply));
        return;
    }
    delayTimer.expires_after(delay);
    // The request must outlive this call, because Answer needs its keep-alive flag and version
    // once the delay is over.
    auto shared = std::make_shared<Request>(std::move(request));
    delayTimer.async_wait([self = shared_from_this(), shared,
                           reply = std::move(reply)](const boost::system::error_code& waitError) mutable {
        // Close cancels the wait, but a wait that had already expired arrives without an error, so
        // the flag is tested as well.
        if (waitError || self->closed) {
            return;
        }
        self->Answer(*shared, std::move(reply));
    });
}

void HttpConnection::Answer(const Request& request, HttpReply reply) {
    Write(reply.status, std::move(reply.body), std::move(reply.contentType), request.keep_alive(),
          request.version());
}

void HttpConnection::Write(int status, std::string body, std::string contentType, bool keepAlive,
                           unsigned version) {
    // async_write keeps only a reference to the message. The handler's copy of this pointer holds
    // it until the write has ended.
    auto response =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), version);
    response->set(http::field::server, "devserver");
    response->set(http::field::content_type, contentType);
    response->set(http::field::cache_control, "no-store, no-cache, must-revalidate");
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    // Sets Content-Length from the body, so it has to come after the body is assigned.
    response->prepare_payload();
    stream.expires_after(IDLE_TIMEOUT);
    http::async_write(
        stream, *response,
        [self = shared_from_this(), response, keepAlive](const beast::error_code& error, std::size_t) {
            if (error) {
                self->Close();
                return;
            }
            if (!keepAlive) {
                self->Linger();
                return;
            }
            self->ReadRequest();
        });
}

void HttpConnection::Linger() {
    // Closing with unread request bytes would reset the connection and could destroy the answer before
    // the client reads it: send FIN, then drain what the client still sends, for a bounded time.
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    stream.expires_after(std::chrono::seconds(2));
    auto scratch = std::make_shared<std::array<char, 4096>>();
    stream.async_read_some(boost::asio::buffer(*scratch),
                           [self = shared_from_this(), scratch](const beast::error_code& error, std::size_t) {
                               // The client's own close arrives as an end-of-file error and ends
                               // the drain, as does the timeout.
                               if (error || self->closed) {
                                   self->Close();
                                   return;
                               }
                               self->Linger();
                           });
}

// Answers a refused upgrade as HTTP/1.1 without keep-alive, so Linger follows the write.
void HttpConnection::Reject(int status, std::string body, std::string contentType) {
    Write(status, std::move(body), std::move(contentType), false, 11);
}

void HttpConnection::Upgrade(Request request) {
    const RequestTarget target =
        ParseTarget(std::string_view(request.target().data(), request.target().size()));
    if (target.path != "/ws") {
        context.Record({"GET", target.path, 404});
        Reject(404, nlohmann::ordered_json{{"code", 5}, {"message", "Not Found"}}.dump(), "application/json");
        return;
    }
    // Only the JSON format is served; protobuf frames are not spoken by this server.
    if (const auto format = target.query.find("format");
        format != target.query.end() && format->second != "json") {
        context.Record({"GET", target.path, 400});
        Reject(400, "Invalid format parameter", "text/plain");
        return;
    }
    std::optional<std::string> token;
    // A present Authorization header wins even when it is not a bearer token; the query token is
    // then not tried and the result is 401. "Bearer abc" yields "abc".
    if (const auto header = request.find(http::field::authorization); header != request.end()) {
        const std::string value(header->value());
        if (value.rfind("Bearer ", 0) == 0) {
            token = value.substr(7);
        }
    } else if (const auto query = target.query.find("token"); query != target.query.end()) {
        token = query->second;
    }
    const auto claims = token ? context.tokens.VerifySession(*token) : std::nullopt;
    if (!claims) {
        context.Record({"GET", target.path, 401});
        Reject(401, "Missing or invalid token", "text/plain");
        return;
    }
    bool status = false;
    if (const auto found = target.query.find("status"); found != target.query.end()) {
        // Other spellings, such as "yes" or "tRUE", count as false, as does a missing parameter.
        status = found->second == "1" || found->second == "t" || found->second == "T" ||
                 found->second == "true" || found->second == "TRUE" || found->second == "True";
    }
    context.Record({"GET", target.path, 101});
    // The stream's deadline is lifted before its socket moves to the session. From then on this
    // object has no connection, and `closed` keeps it from reading again.
    stream.expires_never();
    auto session = std::make_shared<RealtimeSession>(stream.release_socket(), context, claims->userId,
                                                     claims->username, status);
    closed = true;
    session->Accept(std::move(request));
}

}  // namespace Devserver::Nakama
