/*
 * Sends requests to the metaserver and keeps the sign-in they are made under. Every public call
 * ends in SendRequestAsync, which builds the request, awaits the transport and turns replies and
 * exceptions alike into a MetaserverResponse. Sign-in calls pass through SignInAsync, which also
 * takes the reply's token into use. The token and user id are held in memory and mirrored to the
 * credential store and the preferences, so they have to change together: ExtractAndStoreToken
 * writes them and ClearToken removes them.
 */
#include "game/backend/Services/MetaserverService.h"

#include "engine/core/Text.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/core/Endpoints/MetaserverConfig.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

namespace Services {
namespace {

using Interfaces::MetaserverResponse;
using Logging::Logger;
using Models::ModelJson::Json;

// The non-empty "message" of an error body, or nothing (a body that is not such JSON included).
std::optional<std::string> ErrorMessageOf(const std::string& body) {
    // Error bodies may come from something other than the metaserver, such as a proxy's HTML page,
    // so a parse failure is expected here and must not replace the HTTP error being reported.
    try {
        const Json json = Json::parse(body);
        std::string message;
        Models::ModelJson::Read(json, "message", message);
        if (!message.empty()) {
            return message;
        }
    } catch (const std::exception&) {
        // Not a readable error body: the transport's text stays.
    }
    return std::nullopt;
}

// A token is sent back in an Authorization header, so it must be what a bearer token may be
// (RFC 6750: letters, digits, "-._~+/", then "=" padding) and of a size a header carries.
bool IsUsableToken(std::string_view token) {
    // The length is compared in bytes, and a token of exactly MAX_TOKEN_LENGTH bytes still passes.
    if (token.empty() || token.size() > MetaserverService::MAX_TOKEN_LENGTH) {
        return false;
    }
    // Finds where the "=" padding begins. For "abc==" this is index 2, so only "abc" is checked
    // below; for "a=b" it is also 2, so the inner "=" is checked and the token refused. A token
    // made only of "=" has no such index.
    std::size_t end = token.find_last_not_of('=');
    if (end == std::string_view::npos) {
        return false;
    }
    return std::all_of(token.begin(), token.begin() + static_cast<std::ptrdiff_t>(end) + 1, [](char c) {
        // The cast matters because isalnum has undefined behaviour for negative values, which a
        // plain char can hold for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' ||
               c == '+' || c == '/';
    });
}

// The account of a sign-in reply: {"data": {"token": "...", "user": {"id": 42}}}.
struct AuthReply {
    std::string token;
    // Empty when the reply names no user, which ExtractAndStoreToken treats differently from an id
    // of 0.
    std::optional<std::int32_t> userId;
};

// Throws for text that is not JSON, such as an empty body, and for members of the wrong kind;
// ExtractAndStoreToken catches this and makes it the reason for the failure.
AuthReply ReadAuthReply(const std::string& body) {
    const Json json = Json::parse(body);
    Models::ModelJson::RequireObject(json, "sign-in reply");
    AuthReply reply;
    const Json* data = Models::ModelJson::Find(json, "data");
    // A missing "data" is not an error at this point: the empty token it leaves is reported by the
    // caller as a reply without a token.
    if (data == nullptr) {
        return reply;
    }
    if (!data->is_object()) {
        Models::ModelJson::ThrowWrongType(*data, "data", "object");
    }
    Models::ModelJson::Read(*data, "token", reply.token);
    if (const Json* user = Models::ModelJson::Find(*data, "user")) {
        if (!user->is_object()) {
            Models::ModelJson::ThrowWrongType(*user, "user", "object");
        }
        std::int32_t id = 0;
        // Looking for the key first tells a missing id from a real 0, since Read alone would leave
        // id at 0 in both cases.
        if (Models::ModelJson::Find(*user, "id") != nullptr) {
            Models::ModelJson::Read(*user, "id", id);
            reply.userId = id;
        }
    }
    return reply;
}

}  // namespace

MetaserverService::MetaserverService() : MetaserverService(std::make_shared<Engine::Net::HttpClient>()) {}

MetaserverService::MetaserverService(std::shared_ptr<Engine::Net::IHttpTransport> httpTransport,
                                     double timeoutSeconds)
    : transport(std::move(httpTransport)), requestTimeoutSeconds(timeoutSeconds) {
    // A missing entry becomes an empty string, which is how this class represents being signed
    // out.
    token = Engine::Platform::CredentialStore::Shared().Get(TokenPrefsKey).value_or(std::string());
    Engine::Platform::Preferences& preferences = Engine::Platform::Preferences::Shared();
    // The id is loaded before the token is checked, so that ClearToken below drops both when the
    // token is refused.
    if (preferences.HasKey(UserIdPrefsKey)) {
        userId = preferences.GetString(UserIdPrefsKey);
    }
    if (!token.empty() && !IsUsableToken(token)) {
        // Stored before tokens were checked: it would break every request and no 401 would clear it.
        Logger::Error("Сохранённый токен недопустим и удалён", Tag);
        ClearToken();
    }
    if (!token.empty()) {
        Logger::Debug("Восстановлен токен для пользователя: " + userId.value_or(std::string()), Tag);
    }
    Logger::Debug("Инициализирован. BaseUrl: " + Configs::MetaserverConfig::BaseUrl(), Tag);
}

MetaserverService::~MetaserverService() = default;

Engine::Async::Task<MetaserverResponse> MetaserverService::RegisterAsync(std::string email,
                                                                         std::string password,
                                                                         std::string username) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["email"] = email;
    body["password"] = password;
    // No user name is sent as null, never as an empty name.
    body["username"] = username.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(username);
    // Sent without an Authorization header, as the account it creates need not be the one already
    // held.
    co_return co_await SignInAsync("/auth/register", std::move(body), false, SignInKind::NewAccount);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::LoginAsync(std::string email,
                                                                      std::string password) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["email"] = email;
    body["password"] = password;
    co_return co_await SignInAsync("/auth/login", std::move(body), false, SignInKind::NewAccount);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::GuestAsync() {
    // A guest sign-in has no body, so no Content-Type header is sent either.
    co_return co_await SignInAsync("/auth/guest", std::nullopt, false, SignInKind::NewAccount);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::GamepushAsync(std::string gamepushToken,
                                                                         std::string platform) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["gamepush_token"] = gamepushToken;
    body["platform"] = platform;
    co_return co_await SignInAsync("/auth/gamepush", std::move(body), false, SignInKind::NewAccount);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::RefreshTokenAsync() {
    // The only sign-in sent with the current token. SameAccount keeps the stored user id when the
    // reply does not repeat it.
    co_return co_await SignInAsync("/auth/refresh", std::nullopt, true, SignInKind::SameAccount);
}

Engine::Async::Task<bool> MetaserverService::LogoutAsync() {
    // The request has to come before ClearToken, because it carries the token that is being signed
    // out.
    const MetaserverResponse response = co_await SendRequestAsync("POST", "/auth/logout", std::nullopt, true);
    // Runs whatever the reply was, so the player is signed out on this device even if the server
    // could not be reached; the result only tells whether the server confirmed it.
    ClearToken();
    co_return response.Success;
}

Engine::Async::Task<MetaserverResponse> MetaserverService::GetAsync(std::string path) {
    co_return co_await SendRequestAsync("GET", std::move(path), std::nullopt, true);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::PostAsync(
    std::string path, std::optional<nlohmann::ordered_json> body) {
    co_return co_await SendRequestAsync("POST", std::move(path), std::move(body), true);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::PutAsync(
    std::string path, std::optional<nlohmann::ordered_json> body) {
    co_return co_await SendRequestAsync("PUT", std::move(path), std::move(body), true);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::PatchAsync(
    std::string path, std::optional<nlohmann::ordered_json> body) {
    co_return co_await SendRequestAsync("PATCH", std::move(path), std::move(body), true);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::DeleteAsync(std::string path) {
    co_return co_await SendRequestAsync("DELETE", std::move(path), std::nullopt, true);
}

Engine::Async::Task<MetaserverResponse> MetaserverService::SignInAsync(
    std::string path, std::optional<nlohmann::ordered_json> body, bool authenticated, SignInKind kind) {
    // The path is copied, the body moved. A failed request goes back to the caller unchanged, and
    // the token held is not replaced.
    MetaserverResponse response = co_await SendRequestAsync("POST", path, std::move(body), authenticated);
    if (response.Success) {
        std::string failure;
        if (!ExtractAndStoreToken(response, kind, failure)) {
            // A sign-in that gave no token has not signed anybody in: the caller must not go on as if
            // it had. Status and body stay for its log line.
            response.Success = false;
            response.Error = "Ошибка извлечения токена: " + failure;
        }
    }
    co_return response;
}

Engine::Async::Task<MetaserverResponse> MetaserverService::SendRequestAsync(
    std::string method, std::string path, std::optional<nlohmann::ordered_json> body, bool authenticated) {
    // The sign-in this request is made under: a 401 reply forgets that one, never a newer one taken
    // into use while the request was on its way.
    const std::string sentUnderToken = token;
    // Carries the failure text out of the handlers, so that both kinds of exception share one
    // failure reply at the end.
    std::optional<std::string> exceptionMessage;
    try {
        Engine::Net::HttpRequest request;
        request.method = method;
        // The two parts are joined as they are, with no slash added; the sign-in paths here begin
        // with their own.
        request.url = Configs::MetaserverConfig::BaseUrl() + path;
        request.timeoutSeconds = requestTimeoutSeconds;
        if (body) {
            // dump throws on strings that are not valid UTF-8. Being inside the try block, that
            // too becomes a failed response instead of an exception for the caller.
            request.SetBody(body->dump());
            request.headers.Set("Content-Type", "application/json");
        }
        // An authenticated call made while signed out is still sent, just without the header, and
        // the server decides how to answer it.
        if (authenticated && !token.empty()) {
            request.headers.Set("Authorization", "Bearer " + token);
        }
        request.headers.Set("Accept", "application/json");
        Logger::Debug(method + " " + path, Tag);

        // The coroutine can be suspended here while other calls run, so the token member may
        // differ afterwards from the one that was sent.
        const Engine::Net::HttpResponse reply = co_await transport->SendAsync(std::move(request));

        MetaserverResponse response;
        response.StatusCode = reply.statusCode;
        response.RawJson = reply.Text();
        // Only a 2xx reply answers the request: a redirect's body is not the record asked for.
        response.Success = reply.IsSuccessStatus();
        if (response.Success) {
            Logger::Debug(Utils::Format("{0} {1} → {2}", method, path, response.StatusCode), Tag);
            co_return response;
        }
        // The transport's own text is the fallback; a readable "message" in the body replaces it.
        response.Error = reply.FailureText();
        if (!response.RawJson->empty()) {
            if (auto message = ErrorMessageOf(*response.RawJson)) {
                // The server's text reaches labels and log lines: what is kept of it is bounded.
                response.Error = Engine::Text::Truncate(*message, MAX_ERROR_MESSAGE_LENGTH);
            }
        }
        Logger::Error(Utils::Format("{0} {1} → {2}: {3}", method, path, response.StatusCode, *response.Error),
                      Tag);
        // If the request left under token A and a sign-in stored token B before the 401 arrived,
        // the two differ and B is kept.
        if (response.StatusCode == 401 && token == sentUnderToken) {
            ClearToken();
        }
        co_return response;
    } catch (const std::exception& failure) {
        exceptionMessage = failure.what();
    } catch (...) {
        exceptionMessage = "unknown error";
    }
    Logger::Error(method + " " + path + " → Exception: " + *exceptionMessage, Tag);
    MetaserverResponse failed;
    failed.Success = false;
    // No HTTP status is 0, so callers can tell a request that ended in an exception from one the
    // server refused.
    failed.StatusCode = 0;
    failed.RawJson = std::nullopt;
    failed.Error = *exceptionMessage;
    co_return failed;
}

bool MetaserverService::ExtractAndStoreToken(const MetaserverResponse& response, SignInKind kind,
                                             std::string& failure) {
    try {
        // A response without a body is parsed as empty text, which throws and is reported as a
        // failure below.
        const AuthReply reply = ReadAuthReply(response.RawJson.value_or(std::string()));
        if (reply.token.empty()) {
            failure = "в ответе нет токена";
            Logger::Error("Ошибка извлечения токена: " + failure, Tag);
            return false;
        }
        if (!IsUsableToken(reply.token)) {
            // The token's text is never logged.
            failure = "токен недопустим (длина " + std::to_string(reply.token.size()) + ")";
            Logger::Error("Ошибка извлечения токена: " + failure, Tag);
            return false;
        }
        // Nothing is assigned before the reply has been read and its token checked, so a refused
        // reply leaves the previous sign-in in place.
        token = reply.token;
        Engine::Platform::CredentialStore::Shared().Set(TokenPrefsKey, token);
        Logger::Debug("Токен сохранён", Tag);

        Engine::Platform::Preferences& preferences = Engine::Platform::Preferences::Shared();
        if (reply.userId) {
            // The id is kept as text, both in memory and in the preferences: 42 becomes "42". With
            // no id in the reply, a refresh falls through both branches and keeps the old one.
            userId = std::to_string(*reply.userId);
            preferences.SetString(UserIdPrefsKey, *userId);
        } else if (kind == SignInKind::NewAccount) {
            // The new token may belong to another account: an id kept from the previous one would be
            // wrong, so the id is unknown until a reply names it.
            userId.reset();
            preferences.DeleteKey(UserIdPrefsKey);
        }
        preferences.Save();
        return true;
    } catch (const std::exception& error) {
        failure = error.what();
        Logger::Error("Ошибка извлечения токена: " + failure, Tag);
        return false;
    }
}

// Forgets the sign-in in memory and in both stores. Leaving out either store would bring part of
// it back when the next service is constructed.
void MetaserverService::ClearToken() {
    token.clear();
    userId.reset();
    Engine::Platform::CredentialStore::Shared().Delete(TokenPrefsKey);
    Engine::Platform::Preferences& preferences = Engine::Platform::Preferences::Shared();
    preferences.DeleteKey(UserIdPrefsKey);
    preferences.Save();
    Logger::Debug("Токен очищен", Tag);
}

}  // namespace Services
