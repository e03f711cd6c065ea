/*
 * Lets match code run in tests without a server, using sockets that refuse work, a service that
 * answers from preset fields and a player template to spawn. A test sets the flags and reply queue
 * first, runs the code, then inspects lists such as socketJoins, rpcCalls and sentInputs. SignIn
 * supplies a session and CreateSocket a socket, after which the socketReady handlers run.
 */
#include "tests/game/match/MatchTestFakes.h"

#include "engine/core/Base64.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/SceneManager.h"

#include <stdexcept>

namespace MatchTests {

namespace {

Engine::Async::Task<void> Completed() {
    co_return;
}

}  // namespace

// Builds a token in JWT shape, header.payload.signature, with the id in the claims: "7" gives the
// name "user_7". The exp claim counts seconds since 1970, and 4102444800 is the start of 2100, so
// the session does not expire during a run.
std::shared_ptr<const Engine::Net::NakamaSession> SessionFor(const std::string& userId) {
    const std::string header = Engine::Base64::UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = Engine::Base64::UrlEncode(
        nlohmann::json{{"uid", userId}, {"usn", "user_" + userId}, {"exp", 4102444800}}.dump());
    const std::string token = header + "." + payload + ".signature";
    return std::make_shared<const Engine::Net::NakamaSession>(
        Engine::Net::NakamaSession::Restore(token, "", false));
}

// The co_return after the throw is never reached but makes this a coroutine; without it the
// exception would leave the call directly instead of going through the task.
Engine::Async::Task<void> InertWebSocket::ConnectAsync(std::string, Engine::Net::HttpHeaders, double) {
    throw std::runtime_error("the inert socket does not connect");
    co_return;
}

Engine::Async::Task<void> InertWebSocket::SendAsync(std::string text) {
    // Recorded before the throw, so SocketSends lists attempts even though each one fails.
    sent.push_back(std::move(text));
    throw std::runtime_error("the inert socket does not send");
    co_return;
}

Engine::Async::Task<void> InertWebSocket::CloseAsync() {
    return Completed();
}

std::shared_ptr<Engine::Net::NakamaSocket> MakeInertSocket() {
    return std::make_shared<Engine::Net::NakamaSocket>(std::make_shared<InertWebSocket>(),
                                                       "ws://127.0.0.1:1");
}

void FakeNakamaService::SignIn(const std::string& userId) {
    // An empty id clears the session, just as SignOut does.
    session = userId.empty() ? nullptr : SessionFor(userId);
}

void FakeNakamaService::SignOut() {
    session = nullptr;
}

void FakeNakamaService::CreateSocket() {
    webSocket = std::make_shared<InertWebSocket>();
    socket = std::make_shared<Engine::Net::NakamaSocket>(webSocket, "ws://127.0.0.1:1");
    // Iterates over a copy because a handler may add or remove subscriptions while it runs, which
    // would invalidate iterators into socketReady.
    const auto handlers = socketReady;
    for (const auto& entry : handlers) {
        entry.second();
    }
}

std::vector<std::string> FakeNakamaService::SocketSends() const {
    return webSocket ? webSocket->sent : std::vector<std::string>{};
}

FakeNakamaService::SocketReadySubscription FakeNakamaService::AddOnSocketReady(SocketReadyHandler handler) {
    socketReady.emplace_back(nextSubscription, std::move(handler));
    // Returns the id stored with the handler, then advances the counter, so ids are not reused
    // after removal.
    return nextSubscription++;
}

void FakeNakamaService::RemoveOnSocketReady(SocketReadySubscription subscription) {
    std::erase_if(socketReady, [subscription](const auto& entry) { return entry.first == subscription; });
}

Engine::Async::Task<bool> FakeNakamaService::AuthenticateAsync() {
    ++authenticateCalls;
    // The call is already counted; the task returned here stays pending until the test completes
    // hangingAuthentication.
    if (authenticationHangs) {
        return hangingAuthentication.GetTask();
    }
    Engine::Async::CompletionSource<bool> done;
    // The session is set before the result, so code resumed by a success already finds it.
    if (authenticationSucceeds) {
        SignIn("auth_user");
    }
    done.SetResult(authenticationSucceeds);
    return done.GetTask();
}

Engine::Async::Task<std::optional<std::string>> FakeNakamaService::GetConfigAsync(std::string) {
    co_return std::nullopt;
}

Engine::Async::Task<void> FakeNakamaService::SaveDataAsync(std::string, std::string, std::string) {
    co_return;
}

Engine::Async::Task<std::optional<std::string>> FakeNakamaService::LoadDataAsync(std::string, std::string) {
    co_return std::nullopt;
}

Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> FakeNakamaService::JoinMatchAsync(
    std::string matchId, std::optional<std::map<std::string, std::string>> metadata) {
    // Logged first, so attempts that throw or are refused are still visible to the test.
    socketJoins.emplace_back(matchId, metadata);
    if (socketJoinThrows) {
        throw std::runtime_error(*socketJoinThrows);
    }
    if (!socketJoinSucceeds) {
        co_return std::nullopt;
    }
    Engine::Net::NakamaMatch match;
    match.matchId = matchId;
    co_return match;
}

Engine::Async::Task<bool> FakeNakamaService::LeaveMatchAsync(std::string matchId) {
    socketLeaves.push_back(matchId);
    co_return socketLeaveSucceeds;
}

Engine::Async::Task<bool> FakeNakamaService::CreateMatchAsync(std::string, std::string) {
    co_return false;
}

Engine::Async::Task<std::vector<Network::MatchData>> FakeNakamaService::GetAvailableMatchesAsync() {
    co_return availableMatches;
}

Engine::Async::Task<std::optional<std::string>> FakeNakamaService::CallRpcAsync(
    std::string rpcName, nlohmann::ordered_json payload) {
    rpcCalls.push_back({rpcName, payload});
    std::optional<std::string> reply;
    // Replies are used up in the order they were queued; once the queue is empty the call yields
    // no value.
    if (!rpcReplies.empty()) {
        reply = rpcReplies.front();
        rpcReplies.pop_front();
    }
    co_return reply;
}

Engine::Async::Task<void> FakeNakamaService::SendClientInputAsync(std::string matchId,
                                                                  Network::Data::ClientInputData data,
                                                                  bool useBinaryProtocol) {
    sentInputs.push_back({std::move(matchId), data, useBinaryProtocol});
    // The hook runs after the input is stored and receives that stored entry.
    if (onClientInput) {
        onClientInput(sentInputs.back());
    }
    co_return;
}

Engine::Async::Task<void> FakeMapReadyGate::WaitUntilReadyAsync() {
    co_return;
}

void RegisterTestPlayerTemplate(bool withBody) {
    // withBody is captured by value because the builder can run after this function has returned.
    // Passing false gives a player without a Rigidbody2D.
    Engine::Scene::SceneManager::Instance().RegisterTemplate(
        TEST_PLAYER_TEMPLATE, [withBody](Engine::Scene::GameObject& root) {
            root.AddComponent<FakeLocalController>();
            root.AddComponent<FakeRemoteController>();
            root.AddComponent<InjectionProbe>();
            if (withBody) {
                root.AddComponent<Engine::Physics::Rigidbody2D>();
            }
        });
}

}  // namespace MatchTests
