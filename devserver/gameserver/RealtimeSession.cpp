/*
 * Runs one player's WebSocket connection from handshake to teardown and turns its messages into
 * match and RPC calls. Incoming text passes ReadNext, the incoming delay line, Receive and
 * OnMessage; outgoing text passes Send, the outgoing delay line, Enqueue and WriteNext, so latency
 * and jitter can be simulated both ways. Accept has to come first, since it starts the read loop.
 * Two flags steer the shutdown: closing stops new traffic while the outbox empties, and ended
 * marks the session as over. Pending socket and timer handlers hold a shared pointer that keeps
 * the session alive until they have run.
 */
#include "devserver/gameserver/RealtimeSession.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/MatchCodec.h"
#include "devserver/gameserver/RpcFunctions.h"
#include "devserver/gameserver/ServerContext.h"
#include "engine/core/Text.h"
#include "engine/core/Uuid.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>

namespace Devserver::Nakama {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

}  // namespace

// Adding the running session count to the seed gives sessions different random sequences, which
// repeat from run to run when the seed and the order of connections are the same.
RealtimeSession::RealtimeSession(boost::asio::ip::tcp::socket tcpSocket, ServerContext& serverContext,
                                 std::string user, std::string name, bool online)
    : socket(std::move(tcpSocket)),
      context(serverContext),
      userId(std::move(user)),
      username(std::move(name)),
      sessionId(Engine::Uuid::NewV4()),
      appearOnline(online),
      random(serverContext.settings.linkSeed + serverContext.sessionCount++),
      outgoing(socket.get_executor()),
      incoming(socket.get_executor()) {}

// The draw lies in [0, 100), so a loss of 5 drops about one message in twenty and a loss of 100
// drops them all. At zero no random number is used up.
bool RealtimeSession::Lost() {
    const double loss = context.LinkFor(userId).lossPercent;
    return loss > 0.0 && std::uniform_real_distribution<double>(0.0, 100.0)(random) < loss;
}

void RealtimeSession::Delay(DelayLine& line, std::string text,
                            void (RealtimeSession::*deliver)(std::string)) {
    const LinkConditions link = context.LinkFor(userId);
    // Without latency or jitter the text is delivered at once, inside this call. That is allowed
    // only when the line is empty: if the link settings have just dropped to zero, a new message
    // must not overtake those still waiting.
    if (line.items.empty() && link.latencyMillis <= 0 && link.jitterMillis <= 0) {
        (this->*deliver)(std::move(text));
        return;
    }
    const int jitter = std::max(0, link.jitterMillis);
    // A latency of 50 with a jitter of 20 gives 30 to 70 ms. With a jitter larger than the latency
    // the sum can fall below zero, which counts as no delay.
    const int millis =
        std::max(0, link.latencyMillis + std::uniform_int_distribution<int>(-jitter, jitter)(random));
    // Taking the later of the two times keeps messages in order. If the previous one is due at 100
    // ms and this one draws 80, it is due at 100 as well.
    const Clock::time_point due = std::max(line.lastDue, Clock::now() + std::chrono::milliseconds(millis));
    line.lastDue = due;
    line.items.emplace_back(due, std::move(text));
    Arm(line, deliver);
}

// Keeps at most one wait pending per line, for its front item; the items behind it are never due
// earlier. A call while the line is armed does nothing, because the handler arms it again.
void RealtimeSession::Arm(DelayLine& line, void (RealtimeSession::*deliver)(std::string)) {
    if (line.armed || line.items.empty() || ended) {
        return;
    }
    line.armed = true;
    line.timer.expires_at(line.items.front().first);
    // The handler refers to the line directly, which is valid because the line is a member of the
    // session that self keeps alive.
    line.timer.async_wait([self = shared_from_this(), &line, deliver](const beast::error_code& error) {
        line.armed = false;
        if (error || self->ended) {
            line.items.clear();
            return;
        }
        // Takes out everything that has come due, since several items can share one due time. Each
        // is removed before its delivery, which may itself end the session; Receive and Enqueue
        // check for that.
        while (!line.items.empty() && line.items.front().first <= Clock::now()) {
            std::string text = std::move(line.items.front().second);
            line.items.pop_front();
            ((*self).*deliver)(std::move(text));
        }
        self->Arm(line, deliver);
    });
}

void RealtimeSession::Accept(beast::http::request<beast::http::string_body> request) {
    // The server pings every 15 s and drops a session that stays silent for 25 s.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = std::chrono::seconds(25);
    timeouts.keep_alive_pings = true;
    socket.set_option(timeouts);
    socket.read_message_max(MAX_MESSAGE_BYTES);
    // Each message goes out as a single frame.
    socket.auto_fragment(false);
    socket.text(true);
    socket.async_accept(request, [self = shared_from_this()](const beast::error_code& error) {
        if (error) {
            self->End();
            return;
        }
        auto& sessions = self->context.sessions;
        // The context holds sessions weakly, so finished ones leave expired entries behind. They
        // are cleared out whenever a new session is accepted.
        sessions.erase(
            std::remove_if(sessions.begin(), sessions.end(), [](const auto& weak) { return weak.expired(); }),
            sessions.end());
        sessions.push_back(self);
        if (self->appearOnline) {
            nlohmann::ordered_json presence =
                Envelopes::Presence(self->userId, self->sessionId, self->username);
            presence["status"] = "";
            self->Send(nlohmann::ordered_json{
                {"status_presence_event", {{"joins", nlohmann::ordered_json::array({presence})}}}}
                           .dump());
        }
        // Reading starts only after the handshake has succeeded and the session is listed in the
        // context.
        self->ReadNext();
    });
}

// One read is pending at a time; its handler starts the next.
void RealtimeSession::ReadNext() {
    socket.async_read(buffer, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
        if (error) {
            // A message over the size limit has already been answered with close code 1009.
            self->End();
            return;
        }
        if (!self->socket.got_text()) {
            self->CloseForViolation("binary frame on a JSON socket");
            return;
        }
        std::string text = beast::buffers_to_string(self->buffer.data());
        // Emptied before the next read, which would otherwise append to this message.
        self->buffer.consume(self->buffer.size());
        self->Delay(self->incoming, std::move(text), &RealtimeSession::Receive);
        // Without a delay the message has already been handled at this point and may have closed
        // the session, so the flags are tested again before reading on.
        if (!self->closing && !self->ended) {
            self->ReadNext();
        }
    });
}

// The state is checked on arrival because the session can close while the text waits in the delay
// line.
void RealtimeSession::Receive(std::string text) {
    if (!closing && !ended) {
        OnMessage(text);
    }
}

void RealtimeSession::OnMessage(const std::string& text) {
    const EnvelopeReading reading = ReadClientEnvelope(text);
    const ClientEnvelope& envelope = reading.envelope;
    // Recorded before the verdict is acted on, so refused messages are listed too. A malformed
    // envelope may have no kind yet, hence the fixed word.
    context.Record({"WS", reading.verdict == EnvelopeVerdict::Malformed ? "malformed" : envelope.kind, 0});
    switch (reading.verdict) {
        case EnvelopeVerdict::Malformed:
            CloseForViolation("unreadable envelope");
            return;
        case EnvelopeVerdict::ServerOnlyMessage:
            // The error has to be sent before the close, because Send ignores everything once
            // closing is set.
            Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::UNRECOGNIZED_PAYLOAD,
                                  "Unrecognized message."));
            CloseForViolation("server message sent by a client");
            return;
        case EnvelopeVerdict::Unsupported:
            Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::UNRECOGNIZED_PAYLOAD,
                                  "Not supported by this server: " + envelope.kind));
            return;
        case EnvelopeVerdict::Accepted:
            break;
    }
    if (envelope.kind == "ping") {
        Send(Envelopes::Pong(envelope.cid));
    } else if (envelope.kind == "pong") {
        // Accepted and ignored.
    } else if (envelope.kind == "match_join") {
        HandleMatchJoin(envelope);
    } else if (envelope.kind == "match_leave") {
        HandleMatchLeave(envelope);
    } else if (envelope.kind == "match_data_send") {
        HandleMatchData(envelope);
    } else if (envelope.kind == "rpc") {
        HandleRpc(envelope);
    }
}

namespace {

// The match of an id in the "<uuid>.<node>" form, or the realtime error that answers it.
std::variant<std::shared_ptr<RaidMatch>, std::pair<int, std::string>> ResolveMatch(
    ServerContext& context, const std::string& matchId) {
    // An id without a dot, the empty string included, is bad input, and so is one whose part
    // before the dot is not a UUID. The lookup below uses the whole id. The two errors stay
    // distinct because leaving and sending data treat an unknown match differently from a bad id.
    const auto dot = matchId.find('.');
    if (dot == std::string::npos || !Engine::Uuid::IsValid(matchId.substr(0, dot))) {
        return std::pair{RealtimeErrorCode::BAD_INPUT, std::string("Invalid match ID")};
    }
    auto match = context.matches.Find(matchId);
    if (!match) {
        return std::pair{RealtimeErrorCode::MATCH_NOT_FOUND, std::string("Match not found")};
    }
    return match;
}

}  // namespace

void RealtimeSession::HandleMatchJoin(const ClientEnvelope& envelope) {
    // Joining by token is refused outright, before the match id is considered.
    if (envelope.token) {
        Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::BAD_INPUT, "Invalid match token"));
        return;
    }
    if (!envelope.matchId || envelope.matchId->empty()) {
        Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::BAD_INPUT, "No match ID or token found"));
        return;
    }
    const auto resolved = ResolveMatch(context, *envelope.matchId);
    if (const auto* error = std::get_if<std::pair<int, std::string>>(&resolved)) {
        Send(Envelopes::Error(envelope.cid, error->first, error->second));
        return;
    }
    const auto& match = std::get<std::shared_ptr<RaidMatch>>(resolved);
    // The match gets a weak pointer, so being listed in it does not keep a finished session alive.
    MatchPresence presence{userId, sessionId, username, envelope.metadata, weak_from_this()};
    // On success Join has already sent the reply itself, so nothing is sent here; only a refusal
    // needs an answer.
    if (const auto refused = match->Join(presence, envelope.cid)) {
        Send(Envelopes::Error(envelope.cid, refused->code, refused->message));
        return;
    }
    // Remembered so that End can take the player out of the match if the connection goes first.
    joinedMatches.insert(match->Id());
}

void RealtimeSession::HandleMatchLeave(const ClientEnvelope& envelope) {
    const auto resolved = ResolveMatch(context, envelope.matchId.value_or(""));
    if (const auto* error = std::get_if<std::pair<int, std::string>>(&resolved)) {
        // Only a bad id is an error. Leaving a match that no longer exists falls through to the
        // empty reply, as does leaving one the session was not in, since the result of Leave is
        // not used.
        if (error->first == RealtimeErrorCode::BAD_INPUT) {
            Send(Envelopes::Error(envelope.cid, error->first, error->second));
            return;
        }
    } else {
        const auto& match = std::get<std::shared_ptr<RaidMatch>>(resolved);
        match->Leave(sessionId);
        joinedMatches.erase(match->Id());
    }
    Send(Envelopes::Empty(envelope.cid));
}

void RealtimeSession::HandleMatchData(const ClientEnvelope& envelope) {
    const auto resolved = ResolveMatch(context, envelope.matchId.value_or(""));
    if (const auto* error = std::get_if<std::pair<int, std::string>>(&resolved)) {
        // Errors of data sends carry no cid; an unknown match is dropped quietly.
        if (error->first == RealtimeErrorCode::BAD_INPUT) {
            Send(Envelopes::Error("", error->first, error->second));
        }
        return;
    }
    // Simulated loss applies to player input alone; other op codes, such as those for loot, get
    // through.
    if (envelope.opCode == MatchOpCode::CLIENT_INPUT && Lost()) {
        return;
    }
    std::get<std::shared_ptr<RaidMatch>>(resolved)->ReceiveData(sessionId, envelope.opCode, envelope.data);
}

void RealtimeSession::HandleRpc(const ClientEnvelope& envelope) {
    // The key is optional: a call without one goes ahead as the session's user, and a key that is
    // sent has to match.
    if (envelope.httpKey && !Encoding::ConstantTimeEquals(*envelope.httpKey, context.settings.httpKey)) {
        Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::RUNTIME_FUNCTION_EXCEPTION,
                              "HTTP key invalid"));
        return;
    }
    // Function names are matched in lower case, and the reply carries the lowered id too: a call
    // to "GetItems" is answered as "getitems".
    const std::string id = Engine::Text::ToLower(envelope.rpcId);
    RpcResult result;
    try {
        result = CallRpc(context, id, RpcCaller{userId, username}, envelope.rpcPayload);
    } catch (const std::exception& failure) {
        context.Log(std::string("rpc failed: ") + failure.what());
        result.error = ApiError{GrpcCode::INTERNAL, "Internal error"};
    }
    if (!result.found) {
        Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::RUNTIME_FUNCTION_NOT_FOUND,
                              "RPC function not found"));
    } else if (result.error) {
        // The socket reports every function error with one code; the gRPC code is not carried.
        Send(Envelopes::Error(envelope.cid, RealtimeErrorCode::RUNTIME_FUNCTION_EXCEPTION,
                              result.error->message));
    } else {
        Send(Envelopes::Rpc(envelope.cid, id, result.payload));
    }
}

void RealtimeSession::Send(std::string envelopeText) {
    if (closing || ended) {
        return;
    }
    Delay(outgoing, std::move(envelopeText), &RealtimeSession::Enqueue);
}

// A lost message is dropped without a trace; the caller is not told.
void RealtimeSession::SendUnreliable(std::string envelopeText) {
    if (!Lost()) {
        Send(std::move(envelopeText));
    }
}

// Checks the state again, because the envelope may have waited in the delay line since Send
// checked it.
void RealtimeSession::Enqueue(std::string envelopeText) {
    if (closing || ended) {
        return;
    }
    // A client that stops reading would let the outbox grow without end. It is cut off without a
    // close handshake, which would have to wait behind the unread messages.
    if (outbox.size() >= MAX_QUEUED_MESSAGES) {
        context.Log("session " + sessionId + " does not read its messages; dropped");
        Drop();
        return;
    }
    outbox.push_back(std::move(envelopeText));
    // A WebSocket stream allows one write at a time, so a running write picks up the new message
    // when it completes.
    if (!writing) {
        WriteNext();
    }
}

void RealtimeSession::WriteNext() {
    if (ended) {
        writing = false;
        outbox.clear();
        return;
    }
    if (outbox.empty()) {
        writing = false;
        // A close requested during a write was put off until now, when the outbox is empty.
        if (closing) {
            StartClose();
        }
        return;
    }
    writing = true;
    socket.text(true);
    // The buffer only refers to the string, so the message stays at the front of the outbox until
    // the write completes.
    socket.async_write(boost::asio::buffer(outbox.front()),
                       [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                           if (error) {
                               // Cleared before End, which otherwise keeps the front message for a
                               // write still in progress.
                               self->writing = false;
                               self->End();
                               return;
                           }
                           self->outbox.pop_front();
                           self->WriteNext();
                       });
}

// The reason goes to the log only; the client does not receive it.
void RealtimeSession::CloseForViolation(const std::string& reason) {
    if (closing || ended) {
        return;
    }
    context.Log("closing session " + sessionId + ": " + reason);
    closing = true;
    // The close frame goes after whatever is already queued (an error envelope, for one).
    if (!writing) {
        StartClose();
    }
}

void RealtimeSession::CloseWith(int code, std::string reason) {
    if (closing || ended) {
        return;
    }
    context.Log("closing session " + sessionId + " with " + std::to_string(code));
    // Set before StartClose, which may run right away or later from WriteNext.
    closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    closing = true;
    if (!writing) {
        StartClose();
    }
}

// Called only when no write is running. Whatever the outcome of the handshake, the session ends.
void RealtimeSession::StartClose() {
    socket.async_close(closeReason, [self = shared_from_this()](const beast::error_code&) { self->End(); });
}

// Socket errors are ignored because the connection is being given up anyway. A read still pending
// then fails and calls End again, which does nothing the second time.
void RealtimeSession::Drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket).socket().close(ignored);
    End();
}

void RealtimeSession::End() {
    if (ended) {
        return;
    }
    // Set before the matches are told, so that anything they send back to this session is ignored
    // and a nested call returns at once.
    ended = true;
    // A cancelled wait runs its handler with an error, which clears the line and releases its hold
    // on the session.
    outgoing.timer.cancel();
    incoming.timer.cancel();
    // The message being written stays alive until its write completes.
    outbox.erase(writing && !outbox.empty() ? std::next(outbox.begin()) : outbox.begin(), outbox.end());
    // A lost connection leaves its matches as a leave does.
    for (const std::string& matchId : joinedMatches) {
        // The match may have gone since the join, in which case there is nothing to leave.
        if (const auto match = context.matches.Find(matchId)) {
            match->Leave(sessionId, true);
        }
    }
    joinedMatches.clear();
}

}  // namespace Devserver::Nakama
