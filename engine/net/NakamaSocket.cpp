/*
 * Turns a WebSocket carrying JSON text into awaitable requests and events. A request is registered
 * under a fresh cid, sent, and completed when an envelope with that cid comes back; envelopes
 * without one become match data, presence or error events. The main thread and the socket thread
 * meet in SocketCore, where the mutex-guarded pending map decides who finishes a request: a reply,
 * a time-out, a failed send or a close. Coroutines hold the core and the WebSocket by shared_ptr,
 * so a request under way stays valid after its NakamaSocket is destroyed.
 */
#include "engine/net/NakamaSocket.h"

#include "engine/async/CompletionSource.h"
#include "engine/async/Waits.h"
#include "engine/async/WhenAny.h"
#include "engine/core/Base64.h"
#include "engine/core/Console.h"
#include "engine/net/NakamaJson.h"
#include "engine/net/NakamaSocketError.h"
#include "engine/net/UrlEncoding.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace Engine::Net {
namespace {

using nlohmann::json;

// The state the socket thread shares with the main thread: the requests waiting for a reply and the
// events. Replies and events arrive on the socket thread.
struct SocketCore {
    SocketEvent<const NakamaMatchState&> onMatchState{"OnMatchState"};
    SocketEvent<const NakamaMatchPresenceEvent&> onMatchPresence{"OnMatchPresence"};
    SocketEvent<int, const std::string&> onClosed{"OnClosed"};
    SocketEvent<const std::string&> onError{"OnError"};

    std::mutex mutex;  // guards pending
    std::unordered_map<std::string, Async::CompletionSource<json>> pending;
    std::atomic<std::uint64_t> nextCid{1};

    // Registers a request; its reply (the whole envelope) completes the task.
    std::pair<std::string, Async::Task<json>> Register() {
        std::string cid = std::to_string(nextCid.fetch_add(1));
        Async::CompletionSource<json> reply;
        // The task is fetched before the source moves into the map; after that the source is
        // reached only through Take or FailAll.
        Async::Task<json> task = reply.GetTask();
        std::lock_guard lock(mutex);
        pending.emplace(cid, std::move(reply));
        return {std::move(cid), std::move(task)};
    }

    // Removes the entry while it looks it up, under one lock, so a reply and a time-out that race
    // for the same cid cannot both get the source. Whoever comes second finds nothing.
    std::optional<Async::CompletionSource<json>> Take(const std::string& cid) {
        std::lock_guard lock(mutex);
        const auto found = pending.find(cid);
        if (found == pending.end()) {
            return std::nullopt;
        }
        Async::CompletionSource<json> reply = std::move(found->second);
        pending.erase(found);
        return reply;
    }

    void FailAll(const std::string& reason) {
        std::unordered_map<std::string, Async::CompletionSource<json>> waiting;
        {
            std::lock_guard lock(mutex);
            // The map is emptied under the lock but the sources are completed outside it, so code
            // that a completion sets off can call Register or Take without deadlocking on this
            // non-recursive mutex.
            waiting.swap(pending);
        }
        for (auto& [cid, reply] : waiting) {
            reply.SetException(std::make_exception_ptr(std::runtime_error(reason)));
        }
    }

    void ReportError(const std::string& message) {
        Console::Error("Game-server socket: " + message);
        onError.Raise(message);
    }

    // Socket thread.
    void OnMessage(const std::string& text) {
        // With exceptions turned off, broken JSON gives a discarded value, which fails the
        // is_object test below just as a bare array or number does.
        const json envelope = json::parse(text, nullptr, false);
        if (!envelope.is_object()) {
            ReportError("unreadable message dropped");
            return;
        }
        // A string cid marks a reply. This branch returns in every case, so a reply is not also
        // raised as an event, even when nobody waits for it any more.
        if (const auto cid = envelope.find("cid"); cid != envelope.end() && cid->is_string()) {
            std::optional<Async::CompletionSource<json>> reply = Take(cid->get<std::string>());
            if (!reply) {
                return;  // a reply that came after its request gave up
            }
            if (const json* error = NakamaJson::Member(envelope, "error"); error && error->is_object()) {
                reply->SetException(std::make_exception_ptr(NakamaSocketError(
                    NakamaJson::Integer(*error, "code"), NakamaJson::Text(*error, "message"))));
            } else {
                // The request gets the whole envelope and picks out its own member, as Join does
                // with "match"; no check of the kind of reply is made here.
                reply->SetResult(envelope);
            }
            return;
        }
        // The first member that fits decides the event, and an envelope with none of the three is
        // ignored without a report.
        if (const json* data = NakamaJson::Member(envelope, "match_data"); data && data->is_object()) {
            std::optional<NakamaMatchState> state = ReadMatchState(*data);
            if (!state) {
                ReportError("malformed match data dropped");
                return;
            }
            onMatchState.Raise(*state);
        } else if (const json* presence = NakamaJson::Member(envelope, "match_presence_event");
                   presence && presence->is_object()) {
            NakamaMatchPresenceEvent event;
            event.matchId = NakamaJson::Text(*presence, "match_id");
            event.joins = NakamaJson::Presences(*presence, "joins");
            event.leaves = NakamaJson::Presences(*presence, "leaves");
            onMatchPresence.Raise(event);
        } else if (const json* error = NakamaJson::Member(envelope, "error"); error && error->is_object()) {
            ReportError("error " + std::to_string(NakamaJson::Integer(*error, "code")) + ": " +
                        NakamaJson::Text(*error, "message"));
        }
    }

    static std::optional<NakamaMatchState> ReadMatchState(const json& data) {
        NakamaMatchState state;
        state.matchId = NakamaJson::Text(data, "match_id");
        // The op code is the one field that must be readable: without it the result is nullopt and
        // OnMessage drops the message. A missing match_id does not reject it.
        const std::optional<std::int64_t> opCode = NakamaJson::Int64(data, "op_code");
        if (!opCode) {
            return std::nullopt;
        }
        state.opCode = *opCode;
        // No data, or an empty string, is a valid message with an empty state; text that is not
        // Base64 rejects the whole message rather than passing on an empty state.
        if (const std::string encoded = NakamaJson::Text(data, "data"); !encoded.empty()) {
            std::optional<std::vector<std::uint8_t>> bytes = Engine::Base64::Decode(encoded);
            if (!bytes) {
                return std::nullopt;
            }
            state.state = std::move(*bytes);
        }
        if (const json* sender = NakamaJson::Member(data, "presence"); sender && sender->is_object()) {
            state.presence = NakamaJson::Presence(*sender);
            // Tells a message without a sender apart from one whose sender has blank fields.
            state.hasPresence = true;
        }
        state.reliable = NakamaJson::Flag(data, "reliable");
        return state;
    }

    // Socket thread.
    void OnClose(int code, const std::string& reason) {
        Console::Warning("Game-server socket closed: " + std::to_string(code) +
                         (reason.empty() ? "" : " " + reason));
        // Waiting requests are failed before onClosed is raised, so pending holds none of them by
        // the time subscribers hear of the close.
        FailAll("The game-server socket closed");
        onClosed.Raise(code, reason);
    }
};

NakamaMatch ReadMatch(const json& match) {
    NakamaMatch result;
    result.matchId = NakamaJson::Text(match, "match_id");
    result.authoritative = NakamaJson::Flag(match, "authoritative");
    result.label = NakamaJson::Text(match, "label");
    result.size = NakamaJson::Integer(match, "size");
    result.presences = NakamaJson::Presences(match, "presences");
    // A reply without "self" leaves result.self at its default instead of failing the join.
    if (const json* self = NakamaJson::Member(match, "self")) {
        result.self = NakamaJson::Presence(*self);
    }
    return result;
}

// Sends one envelope with a fresh cid and waits for the envelope that answers it.
Async::Task<json> Request(std::shared_ptr<SocketCore> core, std::shared_ptr<IWebSocket> webSocket,
                          json envelope, std::string what, double timeoutSeconds) {
    // Checked before Register, so this failure leaves no entry to clean up.
    if (!webSocket->IsOpen()) {
        throw std::runtime_error("The game-server socket is not connected");
    }
    // Registered before the send, because the reply arrives on another thread and could otherwise
    // come in before its entry exists.
    auto registered = core->Register();
    const std::string cid = registered.first;
    auto reply = registered.second;
    // A request that gives up drops its entry; the reply task then fails unseen, which is expected.
    auto abandon = [&core, &cid, &reply] {
        core->Take(cid);
        (void)reply.Exception();
    };
    envelope["cid"] = cid;
    std::string text;
    try {
        // Building the text can throw, and by now the request is registered, so its entry has to
        // be taken out again.
        text = NakamaJson::Dump(envelope);
    } catch (...) {
        abandon();
        throw;
    }
    // A failed send is the request's failure; waiting for the reply would only time out.
    try {
        co_await webSocket->SendAsync(std::move(text));
    } catch (...) {
        abandon();
        throw;
    }
    // The time-out starts once the send has completed, so time spent sending does not count
    // towards it. At 0 or less no timer is made and the reply is awaited for as long as it takes.
    if (timeoutSeconds > 0) {
        Async::Task<void> timer = Async::WaitRealtime(static_cast<float>(timeoutSeconds));
        co_await Async::WhenAny(reply, timer);
        // Asks the reply itself and not which task won, so a reply that lands together with the
        // timer still counts.
        if (!reply.IsCompleted()) {
            abandon();
            // The message shows whole seconds: a time-out of 2.5 reads "within 2 s".
            throw std::runtime_error("No reply from the game server to " + what + " within " +
                                     std::to_string(static_cast<int>(timeoutSeconds)) + " s");
        }
    }
    // Gives the envelope, or throws what was put into the source: NakamaSocketError from an error
    // reply, or the runtime_error of FailAll.
    co_return co_await reply;
}

// Adds one check to Request: an answer without a "match" object fails the join, so callers do not
// receive an empty match.
Async::Task<NakamaMatch> Join(std::shared_ptr<SocketCore> core, std::shared_ptr<IWebSocket> webSocket,
                              json envelope, double timeoutSeconds) {
    const json reply = co_await Request(std::move(core), std::move(webSocket), std::move(envelope),
                                        "match_join", timeoutSeconds);
    const json* match = NakamaJson::Member(reply, "match");
    if (!match || !match->is_object()) {
        throw std::runtime_error("The game server's reply to match_join holds no match");
    }
    co_return ReadMatch(*match);
}

Async::Task<void> Leave(std::shared_ptr<SocketCore> core, std::shared_ptr<IWebSocket> webSocket,
                        json envelope, double timeoutSeconds) {
    // The content of the answer is not used, but waiting for it lets an error envelope or a
    // time-out fail the leave.
    co_await Request(std::move(core), std::move(webSocket), std::move(envelope), "match_leave",
                     timeoutSeconds);
}

Async::Task<void> Close(std::shared_ptr<SocketCore> core, std::shared_ptr<IWebSocket> webSocket) {
    co_await webSocket->CloseAsync();
    // Covers requests that OnClose has not already failed; when it has, the map is empty and this
    // does nothing.
    core->FailAll("The game-server socket closed");
}

}  // namespace

// Core is private to NakamaSocket, so the free functions above could not name it; deriving from
// SocketCore lets them take a shared_ptr to the base.
struct NakamaSocket::Core final : SocketCore {};

NakamaSocket::NakamaSocket(std::shared_ptr<IWebSocket> socket, std::string url, NakamaSocketDef socketDef)
    : core(std::make_shared<Core>()), webSocket(std::move(socket)), baseUrl(std::move(url)), def(socketDef) {
    if (!webSocket) {
        throw std::invalid_argument("NakamaSocket needs a WebSocket");
    }
    // The handlers hold the core weakly, so a WebSocket that lives on does not keep it alive. Each
    // locks it for the length of one call, so the core cannot vanish midway.
    std::weak_ptr<Core> weak = core;
    WebSocketHandlers handlers;
    handlers.onMessage = [weak](std::string message) {
        if (const auto shared = weak.lock()) {
            shared->OnMessage(message);
        }
    };
    handlers.onClose = [weak](int code, std::string reason) {
        if (const auto shared = weak.lock()) {
            shared->OnClose(code, reason);
        }
    };
    handlers.onError = [weak](std::string message) {
        if (const auto shared = weak.lock()) {
            shared->ReportError(message);
        }
    };
    webSocket->SetHandlers(std::move(handlers));
}

NakamaSocket::~NakamaSocket() {
    // The handlers are detached first, then the requests still waiting are failed; their
    // coroutines share the core and would otherwise wait for a reply that can no longer be
    // delivered.
    webSocket->SetHandlers({});
    core->FailAll("The game-server socket was destroyed");
}

// Both the language tag and the token are percent-encoded, so a character such as & or = in them
// cannot start another query parameter.
Async::Task<void> NakamaSocket::ConnectAsync(NakamaSession session, bool appearOnline, double timeoutSeconds,
                                             std::string langTag) {
    // The URL carries the session token: it is never written to a log.
    std::string url = baseUrl + "/ws?lang=" + PercentEncode(langTag) +
                      "&status=" + (appearOnline ? "true" : "false") +
                      "&token=" + PercentEncode(session.AuthToken()) + "&format=json";
    return webSocket->ConnectAsync(std::move(url), {}, timeoutSeconds);
}

bool NakamaSocket::IsConnected() const {
    return webSocket->IsOpen();
}

Async::Task<NakamaMatch> NakamaSocket::JoinMatchAsync(std::string matchId,
                                                      std::map<std::string, std::string> metadata) {
    json join = {{"match_id", matchId}};
    // An empty map is left out of the envelope altogether instead of being sent as an empty
    // object.
    if (!metadata.empty()) {
        join["metadata"] = metadata;
    }
    return Join(core, webSocket, json{{"match_join", std::move(join)}}, def.requestTimeoutSeconds);
}

Async::Task<void> NakamaSocket::LeaveMatchAsync(std::string matchId) {
    // The doubled braces matter: {{"match_id", matchId}} builds an object, whereas a single pair
    // would build an array of two strings.
    return Leave(core, webSocket, json{{"match_leave", {{"match_id", matchId}}}}, def.requestTimeoutSeconds);
}

Async::Task<void> NakamaSocket::SendMatchStateAsync(std::string matchId, std::int64_t opCode,
                                                    std::vector<std::uint8_t> state,
                                                    std::vector<NakamaUserPresence> presences) {
    // int64 travels as a string; no cid, since the server sends no reply to match data.
    json send = {{"match_id", matchId}, {"op_code", std::to_string(opCode)}};
    // An empty state is sent without "data", the same form that ReadMatchState reads back as an
    // empty state.
    if (!state.empty()) {
        send["data"] = Engine::Base64::Encode(state);
    }
    if (!presences.empty()) {
        json list = json::array();
        for (const NakamaUserPresence& presence : presences) {
            list.push_back(NakamaJson::PresenceJson(presence));
        }
        send["presences"] = std::move(list);
    }
    std::string text;
    // This is no coroutine, so an exception would escape at the call; it is put into the task so
    // that the caller meets it when awaiting.
    try {
        text = NakamaJson::Dump(json{{"match_data_send", std::move(send)}});
    } catch (...) {
        return Async::Task<void>::FromException(std::current_exception());
    }
    return webSocket->SendAsync(std::move(text));
}

Async::Task<void> NakamaSocket::CloseAsync() {
    return Close(core, webSocket);
}

// The reference points into the core, so it must not be used after this NakamaSocket is gone. The
// same holds for the three accessors below.
SocketEvent<const NakamaMatchState&>& NakamaSocket::OnMatchState() {
    return core->onMatchState;
}
SocketEvent<const NakamaMatchPresenceEvent&>& NakamaSocket::OnMatchPresence() {
    return core->onMatchPresence;
}
SocketEvent<int, const std::string&>& NakamaSocket::OnClosed() {
    return core->onClosed;
}
SocketEvent<const std::string&>& NakamaSocket::OnError() {
    return core->onError;
}

}  // namespace Engine::Net
