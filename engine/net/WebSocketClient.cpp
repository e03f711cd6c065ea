/*
 * Runs a WebSocket client over Boost.Beast, with TLS from OpenSSL, on one I/O thread that each
 * client owns. Public calls post their work to that thread and return a task; the connection
 * object there resolves, connects, does the TLS handshake if asked, upgrades, then reads in a loop
 * and writes from a queue. Once built, its state is touched only on the I/O thread and needs no
 * lock, while the open and busy flags are atomic and the handler set sits behind a mutex. A
 * connection serves one attempt, so reconnecting makes a new object.
 */
#include "engine/net/WebSocketClient.h"

#include "engine/async/CompletionSource.h"
#include "engine/core/Console.h"
#include "engine/core/Text.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace Engine::Net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Reported when no close code came from the peer, such as a dropped socket or a close that timed
// out.
constexpr int ABNORMAL_CLOSURE = 1006;
constexpr int MESSAGE_TOO_BIG = 1009;

struct Target {
    bool secure = false;
    // An IPv6 literal is held without its brackets, as the resolver wants it; Upgrade puts them
    // back for the Host header.
    std::string host;
    std::string port;
    std::string path;  // path and query, at least "/"
};

// Splits a ws:// or wss:// URL; throws std::invalid_argument for anything else.
Target ParseUrl(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        throw std::invalid_argument("Malformed WebSocket URL");
    }
    const std::string scheme = Engine::Text::ToLower(url.substr(0, schemeEnd));
    Target target;
    if (scheme == "wss") {
        target.secure = true;
    } else if (scheme != "ws") {
        throw std::invalid_argument("Unsupported WebSocket URL scheme '" + scheme +
                                    "': only ws and wss are allowed");
    }
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t pathStart = url.find_first_of("/?", authorityStart);
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    target.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (target.path.front() == '?') {
        target.path.insert(target.path.begin(), '/');
    }
    // User information in the URL is refused rather than taken as part of the host name.
    if (authority.find('@') != std::string::npos) {
        throw std::invalid_argument("Malformed WebSocket URL");
    }
    std::size_t portSeparator = std::string::npos;
    // A bracketed IPv6 literal has colons of its own, so the port separator is looked for only
    // right after the "]". "[::1]:8080" gives host "::1" and port "8080"; "[::1]" alone takes the
    // default port.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            throw std::invalid_argument("Malformed WebSocket URL");
        }
        target.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                throw std::invalid_argument("Malformed WebSocket URL");
            }
            portSeparator = close + 1;
        }
    } else {
        // The first colon ends the host. A second one, as in "a:1:2", lands in the port and is
        // refused by the digit check below, as is the empty port of "host:".
        portSeparator = authority.find(':');
        target.host = authority.substr(0, portSeparator);
    }
    target.port = portSeparator == std::string::npos ? (target.secure ? "443" : "80")
                                                     : authority.substr(portSeparator + 1);
    const bool portIsNumber =
        !target.port.empty() && target.port.size() <= 5 &&
        std::all_of(target.port.begin(), target.port.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The path goes into the HTTP request line, where a space or line break would end it early.
    // Taking the characters as unsigned lets bytes over 127 through.
    const bool pathIsClean =
        std::none_of(target.path.begin(), target.path.end(), [](unsigned char c) { return c <= ' '; });
    if (target.host.empty() || !portIsNumber || !pathIsClean) {
        throw std::invalid_argument("Malformed WebSocket URL");
    }
    return target;
}

// Failed connects and sends carry a std::runtime_error; a bad URL or header gives
// std::invalid_argument instead.
std::exception_ptr Failure(const std::string& message) {
    return std::make_exception_ptr(std::runtime_error(message));
}

// One connection attempt and its life. Lives on the I/O thread: every member function runs there.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Hides the stream type, so that the client handles plain and TLS connections alike.
    virtual ~Connection() = default;
    virtual void Connect(Target target, HttpHeaders headers, double timeoutSeconds,
                         Async::CompletionSource<void> done) = 0;
    virtual void Send(std::string text, Async::CompletionSource<void> done) = 0;
    virtual void Close(Async::CompletionSource<void> done) = 0;
    // Drops the connection at once: no close frame, tasks fail, no handler raised.
    virtual void Abort() = 0;
};

// What the connections of one client share: the I/O thread, the TLS settings, the handlers.
struct ClientCore {
    WebSocketClientDef def;
    asio::io_context io;
    // Keeps run() from returning while there is nothing to do, which would end the thread before
    // the first connect.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    // Made on the first wss:// connect: loading the trust store is not free.
    std::optional<asio::ssl::context> tls;

    std::mutex handlersMutex;
    // Starts as an empty set, so Handlers() never returns null and callers test only the single
    // function they want.
    std::shared_ptr<const WebSocketHandlers> handlers = std::make_shared<WebSocketHandlers>();

    std::atomic<bool> open{false};
    std::atomic<bool> busy{false};  // a connection is opening or open
    std::atomic<bool> destroying{false};
    // Stays set after a connection has ended, until the next connect replaces it or the client is
    // destroyed. The ended connection itself then refuses sends and completes closes at once.
    std::shared_ptr<Connection> current;  // I/O thread only
    std::thread thread;

    explicit ClientCore(WebSocketClientDef clientDef) : def(clientDef) {
        // Started in the constructor body, when the members that the thread uses have all been
        // built.
        thread = std::thread([this] { io.run(); });
    }

    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;
    // Must not run on the I/O thread, for instance from inside a handler: it joins that thread,
    // and a thread cannot join itself. The join also lets work posted earlier, which holds a plain
    // pointer to this object, run before the members go.
    ~ClientCore() {
        // Set before the abort is posted, so that events still queued ahead of it raise no
        // handlers either.
        destroying = true;
        asio::post(io, [this] {
            if (current) {
                current->Abort();
                current.reset();
            }
        });
        // run() returns once the aborted operations have finished.
        work.reset();
        thread.join();
    }

    // Hands out a shared copy, so the lock is not held while a handler runs. A handler may
    // therefore call SetHandlers, and the set it belongs to lives until it returns.
    std::shared_ptr<const WebSocketHandlers> Handlers() {
        std::lock_guard lock(handlersMutex);
        return handlers;
    }

    // A handler that throws must not take the I/O thread down with it.
    template <typename Call>
    static void Guarded(const char* what, Call call) {
        try {
            call();
        } catch (const std::exception& error) {
            Console::Error(std::string("WebSocket ") + what + " handler failed: " + error.what());
        } catch (...) {
            Console::Error(std::string("WebSocket ") + what + " handler failed");
        }
    }

    // Events are raised only by the current connection and never during destruction.
    bool Raises(const Connection* from) const { return !destroying && current.get() == from; }

    void RaiseOpen(const Connection* from) {
        open = true;
        if (Raises(from)) {
            if (auto h = Handlers(); h->onOpen) {
                Guarded("open", [&] { h->onOpen(); });
            }
        }
    }
    void RaiseMessage(const Connection* from, std::string message) {
        if (Raises(from)) {
            if (auto h = Handlers(); h->onMessage) {
                Guarded("message", [&] { h->onMessage(std::move(message)); });
            }
        }
    }
    void RaiseError(const Connection* from, std::string message) {
        if (Raises(from)) {
            if (auto h = Handlers(); h->onError) {
                Guarded("error", [&] { h->onError(std::move(message)); });
            }
        }
    }
    void RaiseClose(const Connection* from, int code, std::string reason) {
        // The flags belong to the current connection; a late ending of one already replaced must
        // not clear those of its successor. They are cleared even during destruction, when no
        // handler is raised, and before onClose, so that the handler may start a new connect.
        if (current.get() == from) {
            open = false;
            busy = false;
        }
        if (Raises(from)) {
            if (auto h = Handlers(); h->onClose) {
                Guarded("close", [&] { h->onClose(code, std::move(reason)); });
            }
        }
    }
    // A connection attempt that never opened.
    void ConnectFailed(const Connection* from) {
        if (current.get() == from) {
            open = false;
            busy = false;
        }
    }
};

// Drives one connection over either stream type. Each asynchronous step ends in a method that
// checks the error and the phase before it starts the next: OnResolved, OnConnected, Upgrade,
// OnUpgraded, then Read and WriteNext. FailConnect ends an attempt that has not opened, Ended one
// that has.
template <typename Stream>
class StreamConnection final : public Connection {
public:
    // Picks the TLS handshake and the default port at compile time; anything but the plain stream
    // counts as TLS.
    static constexpr bool SECURE = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

    // The extra arguments go to the stream as they are: the I/O context, and for TLS the context
    // with its settings too.
    template <typename... StreamArgs>
    StreamConnection(ClientCore& client, StreamArgs&... streamArgs)
        : owner(client),
          ws(streamArgs...),
          resolver(client.io),
          connectTimer(client.io),
          closeTimer(client.io) {}

    void Connect(Target connectTarget, HttpHeaders extraHeaders, double timeoutSeconds,
                 Async::CompletionSource<void> done) override {
        target = std::move(connectTarget);
        headers = std::move(extraHeaders);
        connectDone = std::move(done);
        phase = Phase::Connecting;
        connectTimeout = timeoutSeconds;
        // One timer spans the whole attempt, from name lookup to the HTTP upgrade. Zero or less
        // means no limit.
        if (timeoutSeconds > 0) {
            connectTimer.expires_after(ToDuration(timeoutSeconds));
            connectTimer.async_wait([self = Self()](beast::error_code ec) {
                if (!ec && self->phase == Phase::Connecting) {
                    // Dropping the socket makes the pending step finish with an error, and
                    // FailConnect reads this flag to report a timeout instead of that error.
                    self->timedOut = true;
                    self->DropSocket();
                }
            });
        }
        resolver.async_resolve(target.host, target.port,
                               [self = Self()](beast::error_code ec, tcp::resolver::results_type results) {
                                   self->OnResolved(ec, std::move(results));
                               });
    }

    void Send(std::string text, Async::CompletionSource<void> done) override {
        if (phase != Phase::Open) {
            done.SetException(Failure("WebSocket is not open"));
            return;
        }
        // The queue owns the text until its write has finished. If a write is under way, its
        // completion picks this entry up; otherwise writing starts here.
        outgoing.push_back({std::move(text), false, std::move(done)});
        if (!writing) {
            WriteNext();
        }
    }

    void Close(Async::CompletionSource<void> done) override {
        switch (phase) {
            case Phase::Idle:
            case Phase::Closed:
                done.SetResult();
                return;
            case Phase::Connecting:
                // The connect task fails while the close itself succeeds. The cancelled step still
                // calls back later, finds the phase Closed and changes nothing.
                aborted = true;
                DropSocket();
                FailConnect("WebSocket closed before it opened");
                done.SetResult();
                return;
            case Phase::Closing:
                // A second close sends no second frame; it waits for the one in progress.
                closeWaiters.push_back(std::move(done));
                return;
            case Phase::Open:
                break;
        }
        // Set before the frame is queued, so that Send refuses new messages and none can land
        // behind it.
        phase = Phase::Closing;
        closeWaiters.push_back(std::move(done));
        // A peer that never answers the close frame does not keep the connection.
        closeTimer.expires_after(ToDuration(owner.def.closeTimeoutSeconds));
        closeTimer.async_wait([self = Self()](beast::error_code ec) {
            if (!ec && self->phase == Phase::Closing) {
                self->DropSocket();
            }
        });
        // The close frame takes its turn in the queue: with A and B waiting, the order is A, B,
        // close.
        outgoing.push_back({{}, true, std::nullopt});
        if (!writing) {
            WriteNext();
        }
    }

    void Abort() override {
        aborted = true;
        if (phase == Phase::Connecting) {
            DropSocket();
            FailConnect("WebSocket closed before it opened");
            return;
        }
        // The socket goes first, then Ended settles the tasks directly without waiting for the
        // cancelled operations. Their callbacks later find the phase Closed. For a connection
        // already Closed, Ended returns at once.
        DropSocket();
        Ended(asio::error::operation_aborted);
    }

private:
    // Phases only move forward. Connecting and Open may jump straight to Closed, and nothing
    // leaves Closed.
    enum class Phase { Idle, Connecting, Open, Closing, Closed };
    struct Outgoing {
        std::string text;
        bool close = false;
        std::optional<Async::CompletionSource<void>> done;  // none for the close frame
    };

    static std::chrono::steady_clock::duration ToDuration(double seconds) {
        // A negative time counts as zero and so expires at once.
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::max(0.0, seconds)));
    }

    // Each completion handler holds this pointer, which keeps the connection alive until its last
    // pending operation has called back.
    std::shared_ptr<StreamConnection> Self() {
        return std::static_pointer_cast<StreamConnection>(shared_from_this());
    }

    beast::tcp_stream& Tcp() { return beast::get_lowest_layer(ws); }

    // May be called repeatedly and at any phase: errors from a socket that is not connected or
    // already closed are ignored.
    void DropSocket() {
        resolver.cancel();
        beast::error_code ignored;
        Tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Tcp().socket().close(ignored);
    }

    void OnResolved(beast::error_code ec, tcp::resolver::results_type results) {
        // The phase is checked besides the error because a step may have succeeded just before a
        // close ended the attempt. ec is then empty, and FailConnect does nothing as the phase is
        // no longer Connecting.
        if (ec || phase != Phase::Connecting) {
            return FailConnect(ec);
        }
        Tcp().async_connect(results, [self = Self()](beast::error_code connectError, const tcp::endpoint&) {
            self->OnConnected(connectError);
        });
    }

    void OnConnected(beast::error_code ec) {
        if (ec || phase != Phase::Connecting) {
            return FailConnect(ec);
        }
        // The socket is opened without close-on-exec; no program the client starts may hold it.
        ::fcntl(Tcp().socket().native_handle(), F_SETFD, FD_CLOEXEC);
        if constexpr (SECURE) {
            auto& tlsStream = ws.next_layer();
            // Sends the host name in the TLS greeting, so a server with several certificates can
            // pick the right one. It must be set before the handshake starts.
            if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), target.host.c_str())) {
                return FailConnect(
                    beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            }
            tlsStream.set_verify_mode(asio::ssl::verify_peer);
            // Checking the chain alone would accept a valid certificate of another host; this also
            // matches the certificate against the host of the URL.
            tlsStream.set_verify_callback(asio::ssl::host_name_verification(target.host));
            tlsStream.async_handshake(asio::ssl::stream_base::client,
                                      [self = Self()](beast::error_code tlsError) {
                                          if (tlsError || self->phase != Phase::Connecting) {
                                              return self->FailConnect(tlsError);
                                          }
                                          self->Upgrade();
                                      });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        ws.set_option(websocket::stream_base::decorator([extra = headers](websocket::request_type& request) {
            for (const HttpHeader& field : extra) {
                // set replaces a field of the same name, so of two extra headers with one name the
                // last wins.
                request.set(field.name, field.value);
            }
        }));
        const bool defaultPort = target.port == (SECURE ? "443" : "80");
        const bool ipv6 = target.host.find(':') != std::string::npos;
        std::string hostHeader = ipv6 ? "[" + target.host + "]" : target.host;
        if (!defaultPort) {
            hostHeader += ":" + target.port;
        }
        ws.async_handshake(upgradeReply, hostHeader, target.path,
                           [self = Self()](beast::error_code ec) { self->OnUpgraded(ec); });
    }

    void OnUpgraded(beast::error_code ec) {
        if (ec || phase != Phase::Connecting) {
            // The server answered with HTTP but refused the upgrade. Its status and body go into
            // the message, since the error code alone would not tell why.
            if (ec == websocket::error::upgrade_declined) {
                return FailConnect("WebSocket handshake declined: HTTP " +
                                   std::to_string(upgradeReply.result_int()) + " " + upgradeReply.body());
            }
            return FailConnect(ec);
        }
        // From here on the connect limit no longer applies. If the timer has already fired and its
        // callback is queued, the phase check there stops it from dropping the open socket.
        connectTimer.cancel();
        websocket::stream_base::timeout timeouts{};
        // In Beast this limit also covers the closing handshake. With no idle timeout, a
        // connection may stay silent for as long as it likes.
        timeouts.handshake_timeout = ToDuration(owner.def.closeTimeoutSeconds);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        // A longer message ends the read with message_too_big, which Ended reports as code 1009.
        ws.read_message_max(WebSocketClientDef::MAX_MESSAGE_BYTES);
        phase = Phase::Open;
        // The order matters: the flag is set and onOpen has returned before the connect task
        // completes, and reading starts last, so no message can reach a handler before onOpen.
        owner.RaiseOpen(this);
        connectDone->SetResult();
        Read();
    }

    void FailConnect(beast::error_code ec) {
        // The flags are checked before the error, because a socket dropped on purpose shows up
        // here only as a cancelled or failed operation.
        if (timedOut) {
            return FailConnect("WebSocket connect timed out after " + std::to_string(connectTimeout) + " s");
        }
        if (aborted || ec == asio::error::operation_aborted) {
            return FailConnect("WebSocket closed before it opened");
        }
        FailConnect("WebSocket connect failed: " + ec.message());
    }

    void FailConnect(const std::string& message) {
        // The first failure wins; later callbacks of the same attempt stop here, so the connect
        // task is completed once.
        if (phase != Phase::Connecting) {
            return;
        }
        phase = Phase::Closed;
        connectTimer.cancel();
        DropSocket();
        // Clears busy before the task fails, so that a caller who retries on the failure is not
        // refused as still connecting.
        owner.ConnectFailed(this);
        connectDone->SetException(Failure(message));
    }

    void Read() {
        ws.async_read(buffer, [self = Self()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            return Ended(ec);
        }
        std::string message = beast::buffers_to_string(buffer.data());
        // Beast appends to the buffer, so without this the next message would begin with the text
        // of the last one.
        buffer.consume(buffer.size());
        owner.RaiseMessage(this, std::move(message));
        // Messages arriving while the connection is closing are still delivered.
        if (phase == Phase::Open || phase == Phase::Closing) {
            Read();
        }
    }

    // Starts the write of the front entry. Beast allows one write at a time, so the next starts
    // only when the last has called back.
    void WriteNext() {
        if (outgoing.empty() || phase == Phase::Closed) {
            writing = false;
            return;
        }
        writing = true;
        if (outgoing.front().close) {
            ws.async_close(websocket::close_code::normal, [self = Self()](beast::error_code ec) {
                self->outgoing.pop_front();
                self->writing = false;
                // A clean handshake has no error of its own; it is passed on as closed, so that
                // Ended looks for the peer's code.
                self->Ended(ec ? ec : beast::error_code(websocket::error::closed));
            });
            return;
        }
        ws.text(true);
        // The stream reads the text in place. Appending to a deque does not move its elements, and
        // the front entry is removed only in the callback.
        ws.async_write(asio::buffer(outgoing.front().text),
                       [self = Self()](beast::error_code ec, std::size_t) {
                           Outgoing sent = std::move(self->outgoing.front());
                           self->outgoing.pop_front();
                           // Cleared before Ended runs, which otherwise would take the new front
                           // entry for one still being written and leave its task pending.
                           self->writing = false;
                           if (ec) {
                               sent.done->SetException(Failure("WebSocket send failed: " + ec.message()));
                               return self->Ended(ec);
                           }
                           sent.done->SetResult();
                           self->WriteNext();
                       });
    }

    // The connection has ended, whichever way. Runs once.
    void Ended(beast::error_code ec) {
        if (phase == Phase::Closed || phase == Phase::Idle) {
            return;
        }
        // After Close or Abort a broken connection is expected, so it raises no connection-lost
        // error. Read before the phase changes, which would hide it.
        const bool deliberate = aborted || phase == Phase::Closing;
        phase = Phase::Closed;
        closeTimer.cancel();
        DropSocket();

        int code = ABNORMAL_CLOSURE;
        std::string reason;
        // The peer's code and reason are used only if its close frame carried a code; otherwise
        // the code stays 1006 and the reason empty.
        if (ec == websocket::error::closed && ws.reason().code != websocket::close_code::none) {
            code = static_cast<int>(ws.reason().code);
            reason = std::string(ws.reason().reason.c_str());
        } else if (ec == websocket::error::message_too_big) {
            // The stream has answered with a close frame of its own; the peer is at fault.
            code = MESSAGE_TOO_BIG;
            reason = "message too big";
            owner.RaiseError(this, "WebSocket message over " +
                                       std::to_string(WebSocketClientDef::MAX_MESSAGE_BYTES) + " bytes");
        } else if (!deliberate && ec != websocket::error::closed) {
            owner.RaiseError(this, "WebSocket connection lost: " + ec.message());
        }
        // Messages not yet handed to the stream will not go out; the one being written ends in its handler.
        const std::size_t keep = writing ? 1 : 0;
        while (outgoing.size() > keep) {
            if (outgoing.back().done) {
                outgoing.back().done->SetException(Failure("WebSocket closed before the message was sent"));
            }
            outgoing.pop_back();
        }
        for (Async::CompletionSource<void>& waiter : closeWaiters) {
            waiter.SetResult();
        }
        closeWaiters.clear();
        owner.RaiseClose(this, code, std::move(reason));
    }

    ClientCore& owner;
    Stream ws;
    tcp::resolver resolver;
    asio::steady_timer connectTimer;
    asio::steady_timer closeTimer;
    beast::flat_buffer buffer;
    websocket::response_type upgradeReply;

    Target target;
    HttpHeaders headers;
    Phase phase = Phase::Idle;
    double connectTimeout = 0;
    bool timedOut = false;
    bool aborted = false;
    std::optional<Async::CompletionSource<void>> connectDone;
    std::deque<Outgoing> outgoing;
    bool writing = false;
    std::vector<Async::CompletionSource<void>> closeWaiters;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

struct WebSocketClient::Impl final : ClientCore {
    using ClientCore::ClientCore;
};

WebSocketClient::WebSocketClient(WebSocketClientDef def) : impl(std::make_unique<Impl>(def)) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::SetHandlers(WebSocketHandlers handlers) {
    // The set is replaced as a whole, so a reader sees either the old handlers or the new ones,
    // never a mix.
    auto shared = std::make_shared<const WebSocketHandlers>(std::move(handlers));
    std::lock_guard lock(impl->handlersMutex);
    impl->handlers = std::move(shared);
}

bool WebSocketClient::IsOpen() const {
    // A snapshot that may be stale at once. It stays true during the closing handshake, until the
    // connection has ended.
    return impl->open;
}

Async::Task<void> WebSocketClient::ConnectAsync(std::string url, HttpHeaders headers, double timeoutSeconds) {
    Async::CompletionSource<void> done;
    Async::Task<void> task = done.GetTask();
    Target target;
    try {
        target = ParseUrl(url);
        // A line break would end the header and start another, and a colon would cut the name
        // short. Bad input fails the task instead of throwing at the caller, and does so before
        // busy is claimed.
        for (const HttpHeader& field : headers) {
            if (field.name.find_first_of(":\r\n") != std::string::npos ||
                field.value.find_first_of("\r\n") != std::string::npos) {
                throw std::invalid_argument("Invalid WebSocket header '" + field.name + "'");
            }
        }
    } catch (const std::exception&) {
        done.SetException(std::current_exception());
        return task;
    }
    // Claims the client in one atomic step, so of two threads connecting at once only one goes on.
    // The flag is released when the attempt fails or the connection ends.
    if (impl->busy.exchange(true)) {
        done.SetException(Failure("WebSocket is already connected or connecting"));
        return task;
    }
    std::shared_ptr<Connection> connection;
    if (target.secure) {
        // Only the caller that claimed busy gets here. The context is kept for later connects, so
        // the system's trust store is loaded once.
        if (!impl->tls) {
            impl->tls.emplace(asio::ssl::context::tls_client);
            impl->tls->set_default_verify_paths();
            impl->tls->set_verify_mode(asio::ssl::verify_peer);
        }
        connection = std::make_shared<StreamConnection<SecureStream>>(*impl, impl->io, *impl->tls);
    } else {
        connection = std::make_shared<StreamConnection<PlainStream>>(*impl, impl->io);
    }
    Impl* client = impl.get();
    asio::post(impl->io, [client, connection, target = std::move(target), headers = std::move(headers),
                          timeoutSeconds, done]() mutable {
        // Replacing the old connection first lets the new one raise events and silences the old. A
        // SendAsync made before the connection opens fails rather than waits.
        client->current = connection;
        connection->Connect(std::move(target), std::move(headers), timeoutSeconds, std::move(done));
    });
    return task;
}

Async::Task<void> WebSocketClient::SendAsync(std::string text) {
    Async::CompletionSource<void> done;
    Async::Task<void> task = done.GetTask();
    Impl* client = impl.get();
    asio::post(impl->io, [client, text = std::move(text), done]() mutable {
        // No connect has reached the I/O thread yet. Whether an existing connection is open is
        // decided by its own Send, on the thread that changes its phase.
        if (!client->current) {
            done.SetException(Failure("WebSocket is not open"));
            return;
        }
        client->current->Send(std::move(text), std::move(done));
    });
    return task;
}

Async::Task<void> WebSocketClient::CloseAsync() {
    Async::CompletionSource<void> done;
    Async::Task<void> task = done.GetTask();
    Impl* client = impl.get();
    asio::post(impl->io, [client, done]() mutable {
        // Closing a client that was never connected succeeds, just as closing an ended connection
        // does.
        if (!client->current) {
            done.SetResult();
            return;
        }
        client->current->Close(std::move(done));
    });
    return task;
}

}  // namespace Engine::Net
