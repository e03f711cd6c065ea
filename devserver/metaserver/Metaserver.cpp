/*
 * Serves the client's API over HTTP on the loopback address, with accounts, queue and raid
 * sessions kept in memory. Start() binds the port and runs the library's loop on a thread; a
 * request then enters Dispatch(), which logs it, applies a scripted fault and passes it to
 * RouteRequest(). That finds the table row, checks the bearer token where the row asks for it and
 * calls the handler, whose Reply goes back through Dispatch() so a fault can still change the
 * body. Handlers and the game server's calls share the stores under stateMutex, while stopMutex
 * serves shutdown alone.
 */
#include "devserver/metaserver/Metaserver.h"

#include "devserver/metaserver/AccountStore.h"
#include "devserver/metaserver/ApiError.h"
#include "devserver/metaserver/ContentFolder.h"
#include "devserver/metaserver/MatchmakingQueue.h"
#include "devserver/metaserver/Secrets.h"
#include "devserver/metaserver/WorldRecords.h"
#include "engine/core/Text.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifndef DEVSERVER_APP_VERSION
#error "DEVSERVER_APP_VERSION must name the program's version"
#endif

namespace Devserver::Meta {

namespace {

constexpr const char* HOST = "127.0.0.1";
constexpr const char* API_BASE = "/api/v1";
constexpr const char* JSON_TYPE = "application/json; charset=utf-8";
constexpr std::size_t MAX_BODY_BYTES = 1 << 20;
// A body that starts like a reply and breaks off: what a truncated or corrupted reply looks like.
constexpr const char* MALFORMED_BODY = "{\"data\": {\"status\": \"rea";

// What a handler returns instead of writing to the library's response, so Dispatch() can replace
// the body or content type before anything is sent.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = JSON_TYPE;
};

Reply JsonReply(int status, const nlohmann::json& value) {
    return {status, value.dump(), JSON_TYPE};
}

Reply ErrorReply(int status, const std::string& message) {
    return JsonReply(status, nlohmann::json{{"message", message}});
}

nlohmann::json Data(nlohmann::json value) {
    return nlohmann::json{{"data", std::move(value)}};
}

nlohmann::json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::json() : nlohmann::json(text);
}

// One request as the handlers see it.
struct Call {
    const httplib::Request& request;
    std::string path;  // below the API base
    std::string tail;  // for prefix routes: the rest of the path after the prefix
    std::int32_t accountId = 0;
    std::string token;

    // The request body as a JSON object; 400 otherwise.
    nlohmann::json JsonBody() const {
        // With exceptions off, a parse failure yields a discarded value, which is no object. An
        // empty body, broken text and a valid array such as [1] therefore all end in the same 400.
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            throw ApiError(400, "Некорректный JSON в теле запроса");
        }
        return body;
    }
};

// A text member of a request body: empty when missing or null, 400 when of another type.
std::string TextMember(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw ApiError(400, std::string("Поле ") + key + " должно быть строкой");
    }
    return it->get<std::string>();
}

}  // namespace

struct Metaserver::Impl {
    using Handler = Reply (Impl::*)(const Call&);

    struct Route {
        const char* method;
        const char* path;
        bool prefix;         // `path` is a prefix and the rest goes to Call::tail
        bool authenticated;  // the bearer token is required
        Handler handler;
    };

    // Members are initialised in declaration order, so `options` is filled before `content` and
    // `queue` read it; `settings` has been moved from by then.
    explicit Impl(MetaserverOptions settings)
        : options(std::move(settings)), content(options.contentDir), queue(options.readyAfterPolls) {}

    MetaserverOptions options;
    ContentFolder content;
    FaultScript faults;
    RequestLog log;

    httplib::Server server;
    std::thread thread;
    std::atomic<int> port{0};
    enum class Phase { Created, Serving, Stopped };
    Phase phase = Phase::Created;  // changed by Start() and Stop() only, on the owner's thread
    // Set when the listen call returns, so Start() does not wait forever for a server that failed
    // to come up.
    std::atomic<bool> listenEnded{false};

    // Wakes scripted delays when the server stops.
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    // Everything below is guarded by stateMutex.
    mutable std::mutex stateMutex;
    AccountStore accounts;
    MatchmakingQueue queue;
    RaidSessions sessions;

    std::string Origin() const { return std::string("http://") + HOST + ":" + std::to_string(port.load()); }
    std::string ApiBase() const { return Origin() + API_BASE; }

    // Rows are tried from the top, and the first whose path and method fit wins.
    // "/downloads/latest" must therefore stand above the prefix "/downloads/", or it would be
    // looked up as a file named "latest". The table is static and read-only, so server threads
    // share it without a lock.
    static const std::vector<Route>& Routes() {
        static const std::vector<Route> ROUTES = {
            {"POST", "/auth/register", false, false, &Impl::Register},
            {"POST", "/auth/login", false, false, &Impl::Login},
            {"POST", "/auth/guest", false, false, &Impl::Guest},
            {"POST", "/auth/gamepush", false, false, &Impl::Gamepush},
            {"POST", "/auth/refresh", false, true, &Impl::Refresh},
            {"POST", "/auth/logout", false, true, &Impl::Logout},
            {"GET", "/locations", false, true, &Impl::Locations},
            {"GET", "/loadouts", false, true, &Impl::Loadouts},
            {"POST", "/matchmaking/queue", false, true, &Impl::Queue},
            {"GET", "/matchmaking/status", false, true, &Impl::Status},
            {"POST", "/matchmaking/accept", false, true, &Impl::Accept},
            {"POST", "/matchmaking/cancel", false, true, &Impl::Cancel},
            {"GET", "/results/", true, true, &Impl::Results},
            {"GET", "/content/catalog", false, true, &Impl::Catalog},
            {"GET", "/content/bundles/", true, false, &Impl::BundleFile},
            {"GET", "/ui-theme", false, false, &Impl::Theme},
            {"GET", "/ui-theme/backgrounds/", true, false, &Impl::BackgroundFile},
            {"GET", "/downloads/latest", false, false, &Impl::Latest},
            {"GET", "/downloads/", true, false, &Impl::DownloadFile},
        };
        return ROUTES;
    }

    // ---- the pipeline every request goes through

    void Dispatch(const httplib::Request& request, httplib::Response& response) {
        const std::string_view full = request.path;
        // The base must be followed by a slash or by nothing: "/api/v1/locations" becomes
        // "/locations", while "/api/v1x" has an 'x' at index 7, keeps its full path and is
        // answered with 404.
        const bool underApi =
            full.starts_with(API_BASE) && (full.size() == std::string_view(API_BASE).size() ||
                                           full[std::string_view(API_BASE).size()] == '/');
        const std::string path(underApi ? full.substr(std::string_view(API_BASE).size()) : full);

        RecordedRequest recorded{request.method, path, {}, request.body};
        for (const auto& [name, value] : request.headers) {
            recorded.headers.emplace_back(name, value);
        }
        // Logged before the fault is applied, so a test can see requests that are delayed, dropped
        // or answered with a scripted status.
        log.Add(std::move(recorded));

        const std::optional<Fault> fault = faults.Take(request.method, path);
        if (fault && fault->delay.count() > 0) {
            // The wait releases stopMutex, so several requests can be delayed at once. When
            // `stopping` is true the wait ends early, and the request carries on to its reply.
            std::unique_lock lock(stopMutex);
            stopSignal.wait_for(lock, fault->delay, [this] { return stopping; });
        }
        // Checked ahead of the status and the routing, so a dropped request does not reach its
        // handler and leaves the accounts and the queue as they were.
        if (fault && fault->body == FaultBody::Drop) {
            // Promise a body and then fail to write it: the connection closes mid-reply.
            response.set_content_provider(64, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }

        Reply reply;
        // A status fault skips routing, and with it the token check: a request without a token
        // gets the scripted status, not 401.
        if (fault && fault->status != 0) {
            reply = ErrorReply(fault->status, fault->message);
        } else {
            reply = underApi ? RouteRequest(request, path) : ErrorReply(404, "Не найдено: " + path);
        }

        // The body is replaced after the handler has run, so the handler's effects stand. A
        // malformed reply to a successful "/matchmaking/accept" still uses up the ticket and adds
        // the session, and a second accept gets 404. The status is kept: a 503 fault with an Empty
        // body sends a bare 503.
        if (fault && fault->body == FaultBody::Empty) {
            reply.body.clear();
        } else if (fault && fault->body == FaultBody::Malformed) {
            reply.body = MALFORMED_BODY;
            reply.contentType = JSON_TYPE;
        } else if (fault && fault->body == FaultBody::Text) {
            reply.body = fault->text;
            reply.contentType = JSON_TYPE;
        }
        response.status = reply.status;
        if (!reply.body.empty()) {
            response.set_content(reply.body, reply.contentType.c_str());
        }
    }

    Reply RouteRequest(const httplib::Request& request, const std::string& path) {
        bool pathKnown = false;
        for (const auto& route : Routes()) {
            // A prefix route needs something after the prefix: "/results/ses_1" gives the tail
            // "ses_1", while "/results/" alone matches no row and gets 404.
            const bool matches = route.prefix
                                     ? path.starts_with(route.path) && path.size() > std::strlen(route.path)
                                     : path == route.path;
            if (!matches) {
                continue;
            }
            pathKnown = true;
            // The search goes on, since a later row may hold the same path with another method; if
            // none does, `pathKnown` turns the answer from 404 into 405.
            if (request.method != route.method) {
                continue;
            }
            // Covers the token check as well as the handler. An ApiError keeps its own status,
            // other standard exceptions become 500, and scoped locks are released as the exception
            // leaves the handler.
            try {
                Call call{request,
                          path,
                          route.prefix ? path.substr(std::strlen(route.path)) : std::string(),
                          0,
                          {}};
                if (route.authenticated) {
                    Authenticate(call);
                }
                return (this->*route.handler)(call);
            } catch (const ApiError& error) {
                return ErrorReply(error.Status(), error.what());
            } catch (const std::exception& error) {
                return ErrorReply(500, std::string("Внутренняя ошибка сервера: ") + error.what());
            }
        }
        return pathKnown ? ErrorReply(405, "Метод не поддерживается: " + request.method + " " + path)
                         : ErrorReply(404, "Не найдено: " + path);
    }

    // Turns the Authorization header into an account id, ignoring case in the scheme's name. The
    // lock ends with this call because handlers take the same non-recursive mutex again; state can
    // change in between, so a handler must look up afresh what it needs, as Refresh() does with
    // the account.
    void Authenticate(Call& call) {
        const std::string header = call.request.get_header_value("Authorization");
        constexpr std::string_view SCHEME = "Bearer ";
        if (!Engine::Text::StartsWithIgnoreCase(header, SCHEME) || header.size() == SCHEME.size()) {
            throw ApiError(401, "Требуется авторизация");
        }
        call.token = header.substr(SCHEME.size());
        std::scoped_lock lock(stateMutex);
        const auto accountId = accounts.AccountForToken(call.token);
        if (!accountId) {
            throw ApiError(401, "Сессия недействительна, войдите снова");
        }
        call.accountId = *accountId;
    }

    // The sign-in reply: {"data": {"token": ..., "user": {...}}}. Called with stateMutex held.
    Reply SignInReply(int status, const Account& account) {
        const std::string token = accounts.IssueToken(account.id);
        return JsonReply(status, Data({{"token", token},
                                       {"user",
                                        {{"id", account.id},
                                         {"email", TextOrNull(account.email)},
                                         {"username", account.username},
                                         {"is_guest", account.isGuest}}}}));
    }

    // A path that does not resolve and a file that cannot be read give the same 404. `bytes` is
    // set only when `file` is, which makes the later use of `*file` valid.
    Reply FileReply(std::string_view folder, const std::string& relative) {
        const auto file = content.ResolveFile(folder, relative);
        const auto bytes = file ? ContentFolder::ReadFile(*file) : std::nullopt;
        if (!bytes) {
            return ErrorReply(404, "Файл не найден");
        }
        return {200, *bytes, ContentFolder::ContentTypeOf(*file)};
    }

    // ---- sign-in

    Reply Register(const Call& call) {
        // Parsed before the lock is taken, so a large or broken body does not hold up other
        // requests. The text members are read under the lock, and a 400 thrown there releases it.
        const nlohmann::json body = call.JsonBody();
        std::scoped_lock lock(stateMutex);
        const Account& account = accounts.Register(TextMember(body, "email"), TextMember(body, "password"),
                                                   TextMember(body, "username"));
        return SignInReply(201, account);
    }

    Reply Login(const Call& call) {
        const nlohmann::json body = call.JsonBody();
        std::scoped_lock lock(stateMutex);
        return SignInReply(200, accounts.Login(TextMember(body, "email"), TextMember(body, "password")));
    }

    Reply Guest(const Call&) {
        std::scoped_lock lock(stateMutex);
        return SignInReply(201, accounts.CreateGuest());
    }

    Reply Gamepush(const Call& call) {
        const nlohmann::json body = call.JsonBody();
        std::scoped_lock lock(stateMutex);
        return SignInReply(
            200, accounts.PlatformSignIn(TextMember(body, "platform"), TextMember(body, "gamepush_token")));
    }

    // A new token for the caller; the one it presented stops working.
    Reply Refresh(const Call& call) {
        std::scoped_lock lock(stateMutex);
        const Account* account = accounts.Find(call.accountId);
        if (account == nullptr) {
            throw ApiError(401, "Сессия недействительна, войдите снова");
        }
        // Revoked before the new token is issued, both under one lock, so no other request finds
        // the two valid together.
        accounts.RevokeToken(call.token);
        return SignInReply(200, *account);
    }

    Reply Logout(const Call& call) {
        std::scoped_lock lock(stateMutex);
        accounts.RevokeToken(call.token);
        return JsonReply(200, Data({{"success", true}}));
    }

    // ---- game data

    Reply Locations(const Call&) { return JsonReply(200, Data(WorldRecords::Locations())); }

    Reply Loadouts(const Call&) { return JsonReply(200, Data(WorldRecords::Loadouts())); }

    // ---- matchmaking

    Reply Queue(const Call& call) {
        // All checks come before Enqueue(), so a refused request leaves in place the ticket the
        // account already holds.
        const nlohmann::json body = call.JsonBody();
        const std::string slug = TextMember(body, "location_slug");
        if (slug.empty()) {
            throw ApiError(400, "Не указана локация");
        }
        const nlohmann::json* location = WorldRecords::FindLocation(slug);
        if (location == nullptr) {
            throw ApiError(404, "Локация '" + slug + "' не найдена");
        }
        if ((*location)["type"] != "raid") {
            throw ApiError(400, "Локация '" + slug + "' не требует матчмейкинга");
        }
        std::optional<std::int32_t> loadoutId;
        if (const auto it = body.find("loadout_id"); it != body.end() && !it->is_null()) {
            if (!it->is_number_integer()) {
                throw ApiError(400, "Поле loadout_id должно быть целым числом");
            }
            loadoutId = it->get<std::int32_t>();
            if (WorldRecords::FindLoadout(*loadoutId) == nullptr) {
                throw ApiError(404, "Снаряжение не найдено");
            }
        }
        std::scoped_lock lock(stateMutex);
        // `ticket` refers into the queue, so the reply is built before the lock ends. A repeated
        // request starts over with a new ticket id and a poll count of 0.
        const Ticket& ticket = queue.Enqueue(call.accountId, slug, loadoutId);
        return JsonReply(
            200,
            Data({{"status", "queued"}, {"ticket_id", ticket.ticketId}, {"location", ticket.locationSlug}}));
    }

    // Asking moves the queue on, since Poll() counts this request; a ticket nobody polls stays
    // queued. A ready ticket remains until it is accepted, cancelled or replaced.
    Reply Status(const Call& call) {
        std::scoped_lock lock(stateMutex);
        const Ticket* ticket = queue.Poll(call.accountId);
        // Every reply carries the same eight members, null where they do not apply; the last four
        // are filled in only once the ticket is ready.
        nlohmann::json status = {{"status", "not_queued"},   {"ticket_id", nullptr},
                                 {"location", nullptr},      {"queued_at", nullptr},
                                 {"session_id", nullptr},    {"server_host", nullptr},
                                 {"session_token", nullptr}, {"expires_at", nullptr}};
        if (ticket != nullptr) {
            status["status"] = ticket->ready ? "ready" : "queued";
            status["ticket_id"] = ticket->ticketId;
            status["location"] = ticket->locationSlug;
            status["queued_at"] = ticket->queuedAt;
            if (ticket->ready) {
                status["session_id"] = ticket->sessionId;
                status["server_host"] = options.gameServerHost;
                status["session_token"] = ticket->sessionToken;
                status["expires_at"] = ticket->expiresAt;
            }
        }
        return JsonReply(200, Data(std::move(status)));
    }

    Reply Accept(const Call& call) {
        std::scoped_lock lock(stateMutex);
        // Find() looks without removing, so the 409 and 503 answers below leave the ticket where
        // it was and the client can try again.
        const Ticket* ticket = queue.Find(call.accountId);
        if (ticket == nullptr) {
            throw ApiError(404, "Нет заявки в очереди");
        }
        if (!ticket->ready) {
            throw ApiError(409, "Матч ещё не сформирован");
        }
        // A callback, when set, decides alone: an empty answer from it gives 503 and does not fall
        // back to options.matchId.
        const std::string matchId =
            options.matchIdForLocation ? options.matchIdForLocation(ticket->locationSlug) : options.matchId;
        if (matchId.empty()) {
            throw ApiError(503, "Игровой сервер не назначил матч");
        }
        // Find() succeeded under this same lock, so Take() has a value to give. It also erases the
        // map entry, so `ticket` must not be used after this.
        Ticket taken = *queue.Take(call.accountId);
        // The session id and token pass on unchanged, so those Status() reported are the ones
        // FindSession() later compares.
        const RaidSession& session =
            sessions.Add({taken.sessionId, taken.sessionToken, taken.accountId, taken.locationSlug,
                          taken.loadoutId, matchId, std::nullopt});
        return JsonReply(200, Data({{"session_id", session.sessionId},
                                    {"server_host", options.gameServerHost},
                                    {"nakama_api_port", options.gameServerPort},
                                    {"nakama_socket_port", options.gameServerPort},
                                    {"nakama_match_id", session.matchId},
                                    {"session_token", session.sessionToken}}));
    }

    Reply Cancel(const Call& call) {
        std::scoped_lock lock(stateMutex);
        queue.Cancel(call.accountId);
        return JsonReply(200, Data({{"status", "not_queued"}}));
    }

    // ---- raid results: a player sees the results of its own sessions only

    Reply Results(const Call& call) {
        std::scoped_lock lock(stateMutex);
        const RaidSession* session = sessions.Find(call.tail);
        // A session of another account gets the same 404 as an unknown id, so the reply does not
        // reveal that it exists.
        if (session == nullptr || session->accountId != call.accountId) {
            throw ApiError(404, "Сессия рейда не найдена");
        }
        if (!session->result) {
            throw ApiError(404, "Результаты рейда ещё не готовы");
        }
        return JsonReply(200, Data(*session->result));
    }

    // ---- content

    Reply Catalog(const Call&) { return JsonReply(200, content.Catalog(Origin(), ApiBase())); }

    Reply BundleFile(const Call& call) { return FileReply("bundles", call.tail); }

    Reply Theme(const Call&) { return JsonReply(200, content.Theme(ApiBase())); }

    Reply BackgroundFile(const Call& call) { return FileReply("theme/backgrounds", call.tail); }

    Reply Latest(const Call&) {
        const std::string version =
            options.latestVersion.empty() ? DEVSERVER_APP_VERSION : options.latestVersion;
        const std::string base = ApiBase() + "/downloads/";
        nlohmann::json android{{"version", version}, {"url", base + "survival-" + version + ".apk"}};
        // As the real service: the package's size and digest, when the package is there.
        const std::filesystem::path package =
            options.contentDir / "downloads" / ("survival-" + version + ".apk");
        if (std::ifstream in{package, std::ios::binary}) {
            // Read whole, because the size and the digest both come from these bytes. When the
            // package cannot be opened, "size" and "sha256" are left out, not set to null.
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            android["size"] = bytes.size();
            android["sha256"] = Secrets::Sha256Hex(bytes);
        }
        return JsonReply(
            200, Data({{"windows", {{"version", version}, {"url", base + "survival-" + version + ".zip"}}},
                       {"android", android}}));
    }

    Reply DownloadFile(const Call& call) { return FileReply("downloads", call.tail); }
};

Metaserver::Metaserver(MetaserverOptions options) : impl(std::make_unique<Impl>(std::move(options))) {}

// Covers an owner that did not call Stop(): destroying a thread that is still joinable would end
// the program.
Metaserver::~Metaserver() {
    Stop();
}

// Handlers and socket options must be in place before the bind, and the bind before the thread. A
// failed bind leaves the phase at Created, so a later Stop() does nothing.
void Metaserver::Start() {
    if (impl->phase != Impl::Phase::Created) {
        throw std::logic_error("Metaserver can be started once");
    }
    // Capturing `this` works because the class can be neither copied nor moved, so its address
    // stays the same while the server runs.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        impl->Dispatch(request, response);
    };
    // One catch-all pattern per method leaves the routing to RouteRequest(). No row uses PUT,
    // PATCH or DELETE; they are registered so that such requests are logged, can meet a fault and
    // get 405 or 404 as JSON.
    impl->server.Get(".*", handler);
    impl->server.Post(".*", handler);
    impl->server.Put(".*", handler);
    impl->server.Patch(".*", handler);
    impl->server.Delete(".*", handler);
    impl->server.set_payload_max_length(MAX_BODY_BYTES);
    // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a second server
    // bind a port that is in use and silently share its requests.
    impl->server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A POST, PUT or PATCH without Content-Length or chunked encoding has no body (as for any HTTP
    // server); left to the library it would be refused with 400 before reaching the dispatcher.
    impl->server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const bool mayHaveBody =
                request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
            if (mayHaveBody && !request.has_header("Content-Length") &&
                !request.has_header("Transfer-Encoding")) {
                // The body has not been read at this point, so the handlers see an empty one.
                // Returning Handled keeps the library from routing the request as well, which
                // would log it twice and could use up a second fault.
                impl->Dispatch(request, response);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });

    int bound = 0;
    // Port 0 asks the system for a free port and gets its number back. On failure `bound` stays 0
    // or turns negative, which the check below catches.
    if (impl->options.port == 0) {
        bound = impl->server.bind_to_any_port(HOST);
    } else if (impl->server.bind_to_port(HOST, impl->options.port)) {
        bound = impl->options.port;
    }
    if (bound <= 0) {
        throw std::runtime_error("metaserver: cannot bind " + std::string(HOST) + ":" +
                                 std::to_string(impl->options.port));
    }
    // Stored before the thread starts, so the first request already builds links with the real
    // port.
    impl->port = bound;
    impl->phase = Impl::Phase::Serving;
    impl->thread = std::thread([this] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
    // Stop() only reaches a server that has entered its accept loop.
    while (!impl->server.is_running() && !impl->listenEnded) {
        std::this_thread::yield();
    }
}

void Metaserver::Stop() {
    if (impl->phase != Impl::Phase::Serving) {
        return;
    }
    {
        // Set under the mutex so a delay that has just checked the predicate and is about to sleep
        // cannot miss the wake-up.
        std::scoped_lock lock(impl->stopMutex);
        impl->stopping = true;
    }
    // Delays are woken before the join, which waits for requests in progress; otherwise a
    // ten-second fault would hold up the stop for its remaining time.
    impl->stopSignal.notify_all();
    impl->server.stop();
    if (impl->thread.joinable()) {
        impl->thread.join();
    }
    impl->phase = Impl::Phase::Stopped;
}

int Metaserver::Port() const {
    return impl->port;
}

std::string Metaserver::Origin() const {
    return impl->Origin();
}

std::string Metaserver::BaseUrl() const {
    return impl->ApiBase();
}

void Metaserver::ScriptFault(std::string method, std::string path, Fault fault) {
    impl->faults.Add(std::move(method), std::move(path), std::move(fault));
}

void Metaserver::ClearFaults() {
    impl->faults.Clear();
}

std::vector<RecordedRequest> Metaserver::Requests() const {
    return impl->log.Requests();
}

void Metaserver::ClearRequests() {
    impl->log.Clear();
}

bool Metaserver::RecordRaidResult(const std::string& sessionId, nlohmann::json result) {
    std::scoped_lock lock(impl->stateMutex);
    return impl->sessions.RecordResult(sessionId, std::move(result));
}

std::optional<RaidSession> Metaserver::FindSession(const std::string& sessionId,
                                                   const std::string& sessionToken) const {
    std::scoped_lock lock(impl->stateMutex);
    const RaidSession* session = impl->sessions.Find(sessionId);
    if (session == nullptr || session->sessionToken != sessionToken) {
        return std::nullopt;
    }
    // Returned as a copy, since the pointer into the store must not be used once the lock is
    // released.
    return *session;
}

}  // namespace Devserver::Meta
