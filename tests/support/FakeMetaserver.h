#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/time/Time.h"
#include "game/backend/Interfaces/IMetaserverService.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TestSupport {

// The metaserver client of every unit test, programmed by the test. Each call is recorded, then
// answered by the replies scripted for its method and path; a call with no script is held in flight
// until the test answers it (Succeed, Fail, Answer), or, with `unscripted` set to Refuse, answered at
// once with a 404 failure. Sign-in calls are recorded with the methods "register", "login", "guest",
// "gamepush" and "refresh" and an empty path; "logout" is held until FinishLogout, or fails with
// logoutFailure when one is set. Main thread only.
class FakeMetaserver final : public Interfaces::IMetaserverService {
public:
    using Response = Interfaces::MetaserverResponse;
    using ResponseTask = Engine::Async::Task<Response>;

    enum class Unscripted { Hold, Refuse };

    struct Call {
        std::string method;
        std::string path;
        std::optional<nlohmann::ordered_json> body;
        std::string email;
        std::string password;
        std::string username;
        double at = 0.0;  // real seconds since start-up when the call was made
    };

    std::vector<Call> calls;
    Unscripted unscripted = Unscripted::Hold;
    std::exception_ptr logoutFailure;

    static Response Ok(std::string body) {
        Response response;
        response.Success = true;
        response.StatusCode = 200;
        response.RawJson = std::move(body);
        return response;
    }
    static Response Failed(int status, std::string error) {
        Response response;
        response.StatusCode = status;
        response.RawJson = "{}";
        response.Error = std::move(error);
        return response;
    }

    // Every later call of method to path takes the next of replies; the last one repeats.
    void Script(std::string method, std::string path, std::vector<Response> replies) {
        scripts[{std::move(method), std::move(path)}] = std::move(replies);
    }
    void Script(std::string method, std::string path, Response reply) {
        Script(std::move(method), std::move(path), std::vector<Response>{std::move(reply)});
    }

    std::size_t CountOf(std::string_view method, std::string_view path) const {
        std::size_t count = 0;
        for (const Call& call : calls) {
            count += call.method == method && call.path == path ? 1 : 0;
        }
        return count;
    }
    // The paths of the calls of method, in order.
    std::vector<std::string> Paths(std::string_view method) const {
        std::vector<std::string> paths;
        for (const Call& call : calls) {
            if (call.method == method) {
                paths.push_back(call.path);
            }
        }
        return paths;
    }

    // Holds a sign-in as the client does after a successful sign-in call.
    void SignIn(std::string newToken = "token-1", std::optional<std::string> newUserId = "42") {
        token = std::move(newToken);
        userId = token.empty() ? std::nullopt : std::move(newUserId);
    }
    void SignOut() { SignIn(""); }

    // Answers the latest call in flight with success, holding the token (when not empty) as the
    // client does.
    void Succeed(std::string newToken = "token-1", std::string newUserId = "42") {
        SignIn(std::move(newToken), std::move(newUserId));
        Complete(Ok("{}"));
    }
    // Answers the latest call in flight with a failure carrying error (none when empty).
    void Fail(std::string error, int status = 401) {
        Response response = Failed(status, std::move(error));
        if (response.Error && response.Error->empty()) {
            response.Error.reset();
        }
        Complete(std::move(response));
    }
    // Answers the latest call in flight with a reply of that status and body, as the client reports it.
    void Answer(int status, std::string body, std::optional<std::string> error = std::nullopt) {
        Response response;
        response.Success = status >= 200 && status < 300;
        response.StatusCode = status;
        response.RawJson = std::move(body);
        response.Error = std::move(error);
        Complete(std::move(response));
    }
    void FinishLogout(bool result) {
        SignOut();
        logout.SetResult(result);
    }

    bool IsAuthenticated() const override { return !token.empty(); }
    const std::string& Token() const override { return token; }
    const std::optional<std::string>& UserId() const override { return userId; }

    ResponseTask RegisterAsync(std::string email, std::string password, std::string username) override {
        Call call = NewCall("register");
        call.email = std::move(email);
        call.password = std::move(password);
        call.username = std::move(username);
        return Take(std::move(call));
    }
    ResponseTask LoginAsync(std::string email, std::string password) override {
        Call call = NewCall("login");
        call.email = std::move(email);
        call.password = std::move(password);
        return Take(std::move(call));
    }
    ResponseTask GuestAsync() override { return Take(NewCall("guest")); }
    ResponseTask GamepushAsync(std::string, std::string) override { return Take(NewCall("gamepush")); }
    ResponseTask RefreshTokenAsync() override { return Take(NewCall("refresh")); }
    Engine::Async::Task<bool> LogoutAsync() override {
        Record(NewCall("logout"));
        logout = Engine::Async::CompletionSource<bool>();
        if (logoutFailure) {
            logout.SetException(logoutFailure);
        }
        return logout.GetTask();
    }

    ResponseTask GetAsync(std::string path) override { return Take(NewCall("GET", std::move(path))); }
    ResponseTask PostAsync(std::string path, std::optional<nlohmann::ordered_json> body) override {
        return Take(NewCall("POST", std::move(path), std::move(body)));
    }
    ResponseTask PutAsync(std::string path, std::optional<nlohmann::ordered_json> body) override {
        return Take(NewCall("PUT", std::move(path), std::move(body)));
    }
    ResponseTask PatchAsync(std::string path, std::optional<nlohmann::ordered_json> body) override {
        return Take(NewCall("PATCH", std::move(path), std::move(body)));
    }
    ResponseTask DeleteAsync(std::string path) override { return Take(NewCall("DELETE", std::move(path))); }

private:
    static Call NewCall(std::string method, std::string path = {},
                        std::optional<nlohmann::ordered_json> body = std::nullopt) {
        Call call;
        call.method = std::move(method);
        call.path = std::move(path);
        call.body = std::move(body);
        return call;
    }

    void Record(Call call) {
        call.at = Engine::Time::Time::RealtimeSinceStartupAsDouble();
        calls.push_back(std::move(call));
    }

    ResponseTask Take(Call call) {
        const std::pair<std::string, std::string> key{call.method, call.path};
        Record(std::move(call));
        const auto script = scripts.find(key);
        if (script != scripts.end() && !script->second.empty()) {
            Response reply = script->second.front();
            if (script->second.size() > 1) {
                script->second.erase(script->second.begin());
            }
            return ResponseTask::FromResult(std::move(reply));
        }
        if (unscripted == Unscripted::Refuse) {
            return ResponseTask::FromResult(Failed(404, "unexpected " + key.first + " " + key.second));
        }
        pending = Engine::Async::CompletionSource<Response>();
        return pending.GetTask();
    }

    void Complete(Response response) { pending.SetResult(std::move(response)); }

    std::string token;
    std::optional<std::string> userId;
    std::map<std::pair<std::string, std::string>, std::vector<Response>> scripts;
    Engine::Async::CompletionSource<Response> pending;
    Engine::Async::CompletionSource<bool> logout;
};

}  // namespace TestSupport
