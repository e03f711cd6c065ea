#pragma once
#include "devserver/gameserver/IRealtimePeer.h"
#include "devserver/gameserver/RealtimeEnvelope.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace Devserver::Nakama {

struct ServerContext;

// One realtime socket session of a signed-in user (JSON text frames). As strict as the real server: a
// frame it cannot read exactly (unknown field, non-string cid, bad base64, no message, binary frame)
// closes the socket. Owned by its pending operations; matches hold it weakly. I/O thread only.
class RealtimeSession final : public IRealtimePeer, public std::enable_shared_from_this<RealtimeSession> {
public:
    static constexpr std::size_t MAX_MESSAGE_BYTES = 4096;
    static constexpr std::size_t MAX_QUEUED_MESSAGES = 4096;

    RealtimeSession(boost::asio::ip::tcp::socket socket, ServerContext& context, std::string userId,
                    std::string username, bool appearOnline);

    void Accept(boost::beast::http::request<boost::beast::http::string_body> request);
    // Both go through the socket's link conditions (ServerContext::LinkFor).
    void Send(std::string envelopeText) override;
    void SendUnreliable(std::string envelopeText) override;
    // Tears the connection down without a close frame (a lost network, for tests).
    void Drop();
    // Closes with this close code and reason after what is already queued (a failing server, for tests).
    void CloseWith(int code, std::string reason);

    const std::string& SessionId() const { return sessionId; }

private:
    using Clock = std::chrono::steady_clock;
    // Messages held back by the link's latency, in order; their due times never decrease.
    struct DelayLine {
        explicit DelayLine(boost::asio::any_io_executor executor) : timer(std::move(executor)) {}
        std::deque<std::pair<Clock::time_point, std::string>> items;
        Clock::time_point lastDue;
        boost::asio::steady_timer timer;
        bool armed = false;
    };

    // Holds text back by the link's delay, then hands it to deliver (always in order).
    void Delay(DelayLine& line, std::string text, void (RealtimeSession::*deliver)(std::string));
    void Arm(DelayLine& line, void (RealtimeSession::*deliver)(std::string));
    bool Lost();
    void Enqueue(std::string envelopeText);
    void Receive(std::string text);
    void ReadNext();
    void OnMessage(const std::string& text);
    void HandleMatchJoin(const ClientEnvelope& envelope);
    void HandleMatchLeave(const ClientEnvelope& envelope);
    void HandleMatchData(const ClientEnvelope& envelope);
    void HandleRpc(const ClientEnvelope& envelope);
    void WriteNext();
    // Closes with an empty close frame, as the server does after a message it cannot read.
    void CloseForViolation(const std::string& reason);
    void StartClose();
    void End();

    boost::beast::websocket::stream<boost::beast::tcp_stream> socket;
    ServerContext& context;
    std::string userId;
    std::string username;
    std::string sessionId;
    bool appearOnline;
    boost::beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool writing = false;
    bool closing = false;
    bool ended = false;
    boost::beast::websocket::close_reason closeReason;  // empty unless CloseWith gave one
    std::set<std::string> joinedMatches;
    std::mt19937 random;
    DelayLine outgoing;
    DelayLine incoming;
};

}  // namespace Devserver::Nakama
