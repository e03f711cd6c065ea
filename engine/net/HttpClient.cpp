/*
 * Runs HTTP requests on a worker thread around one libcurl multi handle. A request is checked on
 * the calling thread, put into a locked queue and picked up by the worker, which prepares an easy
 * handle, lets libcurl call back with headers, body and progress, and completes the caller's task
 * with a response or an error. The queue and the stop flag are shared under a mutex; the map of
 * running transfers belongs to the worker alone. Downloads to a file are written beside the target
 * and renamed at the end, so a failed one leaves an existing target as it was.
 */
#include "engine/net/HttpClient.h"

#include "engine/async/CompletionSource.h"
#include "engine/async/Scheduler.h"
#include "engine/core/Text.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine::Net {
namespace {

constexpr const char* SHUT_DOWN_ERROR = "HTTP client shut down";
constexpr long MAX_REDIRECTS = 10;
// The longest wait of the worker between two looks at its transfers.
constexpr std::chrono::milliseconds MAX_POLL_WAIT{1000};

using SteadyClock = std::chrono::steady_clock;

// libcurl's global setup must come before its other calls and may not run twice at the same time,
// so several clients share this one flag.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The characters HTTP allows in a token, the form of methods and header names. Spaces, colons and
// control characters are out, since they would change how the request line or header is split.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// A line break would end the header early: the value "a", CR, LF, "X: b" would go out as two
// headers. A zero byte would cut the line short, because it is handed to libcurl as a C string.
bool IsSafeHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Checks what a request may do before any traffic. Returns the reason it is refused, or empty.
std::string CheckRequest(const HttpRequest& request) {
    if (!IsToken(request.method)) {
        return "Invalid HTTP method '" + request.method + "'";
    }
    for (const HttpHeader& field : request.headers) {
        if (!IsToken(field.name) || !IsSafeHeaderValue(field.value)) {
            return "Invalid HTTP header '" + field.name + "'";
        }
    }
    CURLU* url = curl_url();
    if (url == nullptr) {
        return "Out of memory";
    }
    std::string reason;
    // With no flags set, libcurl neither guesses nor adds a scheme, so a URL without one is
    // refused here as malformed.
    if (curl_url_set(url, CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
        reason = "Malformed URL";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
            reason = "Malformed URL";
        } else {
            // This view points into memory owned by libcurl. The reason copies the text, which is
            // why curl_free has to come after it is built.
            const std::string_view name(scheme);
            if (name != "http" && name != "https") {
                reason =
                    "Unsupported URL scheme '" + std::string(name) + "': only http and https are allowed";
            }
            curl_free(scheme);
        }
    }
    curl_url_cleanup(url);
    return reason;
}

int CloseOnExec(void*, curl_socket_t socket, curlsocktype) {
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    return CURL_SOCKOPT_OK;
}

HttpResponse FailedResponse(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

// Progress of one download, shared by the worker (which writes it) and the main thread (which reports
// it). At most one report is queued on the main thread at a time; it reads the latest value.
struct ProgressState {
    explicit ProgressState(HttpClient::ProgressCallback progressCallback)
        : callback(std::move(progressCallback)) {}

    HttpClient::ProgressCallback callback;
    std::atomic<float> value{0.0f};
    std::atomic<bool> queued{false};
    bool finished = false;  // main thread only: no report after the task has completed
};

// Called on the worker for each step forward. A burst of steps leads to one posted report, because
// later calls find the flag set and just leave their newer value behind.
void ReportProgress(const std::shared_ptr<ProgressState>& state, float value) {
    state->value.store(value);
    if (state->queued.exchange(true)) {
        return;
    }
    Async::Scheduler::Main().Post([state] {
        // The flag is cleared before the value is read. A worker that still found it set had
        // already stored its value, so the read below sees it; clearing afterwards could lose the
        // last step.
        state->queued.store(false);
        if (!state->finished && state->callback) {
            state->callback(state->value.load());
        }
    });
}

// The last report of a finished download, on the main thread. The callback is let go here too: the
// worker may hold the state last, and what the callback captured (weak scene references, screens)
// belongs to the main thread and must not be released on the worker's.
void FinishProgress(ProgressState& state, const HttpResponse& response) {
    // Set before the final callback, so that a report still queued on the main thread finds it and
    // stays silent instead of following the 1.0.
    state.finished = true;
    HttpClient::ProgressCallback callback = std::move(state.callback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. The local
    // copy dies when this function returns, still on the main thread.
    state.callback = nullptr;
    if (response.Succeeded() && callback) {
        callback(1.0f);
    }
}

// One request in flight. Owned by the worker once it is queued.
struct Transfer {
    // libcurl keeps pointers to this body, to the error buffer and to the transfer itself. The
    // object therefore lives on the heap and is not copied; only its unique_ptr changes hands.
    HttpRequest request;
    HttpResponse response;
    Async::CompletionSource<HttpResponse> completion;
    std::shared_ptr<ProgressState> progress;  // null when nobody listens
    float lastProgress = 0.0f;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    bool bodyTooLarge = false;
    SteadyClock::time_point lastReceived;  // worker thread only: the start, then the latest arrival

    // When the transfer counts as stalled; max() without a stall limit.
    SteadyClock::time_point StallDeadline() const {
        // The limit counts from the start of the transfer or the latest header or body data. With
        // 2.5 seconds and data last seen at t = 10 s, the deadline is 12.5 s.
        if (request.stallTimeoutSeconds <= 0) {
            return SteadyClock::time_point::max();
        }
        return lastReceived + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(request.stallTimeoutSeconds));
    }

    std::filesystem::path target;  // empty for a transfer into memory
    std::filesystem::path temporary;
    std::FILE* file = nullptr;
    std::string fileError;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The header list is freed after the easy handle that refers to it. A handle added to the
    // multi handle must have been removed from it before this runs.
    ~Transfer() {
        DiscardFile();
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (headerList != nullptr) {
            curl_slist_free_all(headerList);
        }
    }

    bool ToFile() const { return !target.empty(); }

    // May be called repeatedly: both members are reset once dealt with. After a successful commit
    // they are already empty, so the file now in place is not touched.
    void DiscardFile() {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
        if (!temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            temporary.clear();
        }
    }

    // Closes the temporary file and moves it into place. Returns the reason it could not, or empty.
    std::string CommitFile() {
        // Buffered data may meet a full disk only here, so both results count. The close runs even
        // after a failed flush, and the pointer is reset before returning so that DiscardFile
        // cannot close the file twice.
        const bool flushed = std::fflush(file) == 0;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!flushed || !closed) {
            return "Cannot write download file '" + target.string() + "'";
        }
        std::error_code error;
        // The temporary file sits in the target's directory, so this is a rename within one
        // directory that replaces an existing target in one step. On failure the temporary path
        // stays set, and DiscardFile removes the file.
        std::filesystem::rename(temporary, target, error);
        if (error) {
            return "Cannot move download into '" + target.string() + "': " + error.message();
        }
        temporary.clear();
        return {};
    }

    void Complete(HttpResponse result) { completion.SetResult(std::move(result)); }
};

// libcurl calls this once per header line. The split is at the first colon, so a value may hold
// more of them; the blank line that ends the headers has none and is skipped. Returning another
// count than was received would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->lastReceived = SteadyClock::now();
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new reply begins (an interim 1xx, or the next hop of a redirect): forget the last one.
        transfer->statusLine = std::string(Engine::Text::Trim(line));
        transfer->response.headers.Clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        transfer->response.headers.Add(std::string(Engine::Text::Trim(line.substr(0, colon))),
                                       std::string(Engine::Text::Trim(line.substr(colon + 1))));
    }
    return size * count;
}

// Returning 0 for a non-empty block makes libcurl abort with a general write error. The real cause
// is therefore noted in the transfer first, for Finish to pick up.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->lastReceived = SteadyClock::now();
    const std::size_t length = size * count;
    if (transfer->ToFile()) {
        if (std::fwrite(data, 1, length, transfer->file) != length) {
            transfer->fileError =
                "Cannot write download file '" + transfer->target.string() + "': " + std::strerror(errno);
            return 0;
        }
        return length;
    }
    std::vector<std::uint8_t>& body = transfer->response.body;
    // A body of exactly the limit passes: with a limit of 10 and 6 bytes held, 4 more are taken
    // and 5 are refused before they are copied. Downloads to a file have returned above and are
    // not measured against it.
    if (body.size() + length > transfer->request.maxBodyBytes) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    body.insert(body.end(), reinterpret_cast<const std::uint8_t*>(data),
                reinterpret_cast<const std::uint8_t*>(data) + length);
    return length;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // The body of an error reply is not what was asked for: it makes no progress.
    if (downloadTotal > 0 && status < 400) {
        const float value = std::clamp(
            static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(downloadTotal)), 0.0f,
            1.0f);
        // Values must rise, which drops repeated calls without new data and keeps the bar from
        // going back. A plain 0 is not reported either.
        if (value > transfer->lastProgress) {
            transfer->lastProgress = value;
            ReportProgress(transfer->progress, value);
        }
    }
    return 0;
}

// The process id and a running number keep parallel downloads of the same target apart, within one
// process and between several: "a.zip" may become "a.zip.part-4321-0".
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = target;
    temporary += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return temporary;
}

// Prepares the easy handle of a transfer. Returns the reason it cannot start, or empty.
std::string Prepare(Transfer& transfer) {
    transfer.easy = curl_easy_init();
    if (transfer.easy == nullptr) {
        return "Cannot create an HTTP transfer";
    }
    CURL* easy = transfer.easy;
    const HttpRequest& request = transfer.request;

    if (transfer.ToFile()) {
        transfer.temporary = TemporaryPathFor(transfer.target);
        // "e": close-on-exec, so that no program the client starts holds the file.
        transfer.file = std::fopen(transfer.temporary.c_str(), "wbe");
        if (transfer.file == nullptr) {
            // The error text is taken first, since later calls may change errno. The path is
            // cleared because no file was created, leaving DiscardFile nothing to remove.
            const std::string reason = std::strerror(errno);
            transfer.temporary.clear();
            return "Cannot create download file beside '" + transfer.target.string() + "': " + reason;
        }
    }

    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // CheckRequest sees just the first URL. This holds the later hops of a redirect to the same
    // two schemes.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl opens its sockets without close-on-exec; no program the client starts may hold one.
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &CloseOnExec);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    if (request.timeoutSeconds > 0) {
        // libcurl reads 0 as "no limit". A timeout of 0.0004 s would be cut to 0 ms and so switch
        // the limit off; the floor of 1 ms prevents that.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0)));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    if (transfer.progress) {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        // libcurl leaves its progress callback off by default; without this line OnProgress would
        // not be called.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }

    const std::string& method = request.method;
    if (!request.body.empty()) {
        // Setting a body turns the request into a POST, and for other methods the custom word
        // replaces the name sent. The size is given explicitly because the body may contain zero
        // bytes, and libcurl does not copy the data: it reads from the request held by the
        // transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (method != "POST") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // A plain custom "HEAD" would leave libcurl waiting for a body that does not come; this
        // option tells it that there is none.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" || method == "PUT" || method == "PATCH") {
        // An empty body, announced with Content-Length 0.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        if (method != "POST") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else {
        // Other methods without a body, such as DELETE, run as a GET with another name.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Only the caller's headers go out: curl's own Content-Type for bodies and its Expect handshake
    // are switched off unless the request sets them.
    auto append = [&transfer](const std::string& line) {
        // On failure libcurl returns null and leaves the old list intact. Keeping the old pointer
        // until then lets the destructor free what was built so far.
        curl_slist* grown = curl_slist_append(transfer.headerList, line.c_str());
        if (grown == nullptr) {
            return false;
        }
        transfer.headerList = grown;
        return true;
    };
    bool appended = true;
    for (const HttpHeader& field : request.headers) {
        // In libcurl's notation "Name:" removes a header, while "Name;" sends it with an empty
        // value. An empty value from the caller has to take the second form.
        appended =
            appended && append(field.value.empty() ? field.name + ";" : field.name + ": " + field.value);
    }
    if (!request.headers.Has("Content-Type")) {
        appended = appended && append("Content-Type:");
    }
    if (!request.headers.Has("Expect")) {
        appended = appended && append("Expect:");
    }
    if (!appended) {
        return "Out of memory";
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    return {};
}

// Builds the response of a finished transfer.
HttpResponse Finish(Transfer& transfer, CURLcode result) {
    HttpResponse response = std::move(transfer.response);
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
        if (status >= 400) {
            response.error =
                transfer.statusLine.empty() ? "HTTP " + std::to_string(status) : transfer.statusLine;
        }
        if (transfer.ToFile()) {
            // An error page is not moved over the target; DiscardFile below drops it. It also
            // cleans up after a failed commit and does nothing after a successful one.
            if (response.error.empty()) {
                if (std::string reason = transfer.CommitFile(); !reason.empty()) {
                    response.statusCode = 0;
                    response.error = std::move(reason);
                }
            }
            transfer.DiscardFile();
        }
        return response;
    }
    response.statusCode = 0;
    response.body.clear();
    // The causes noted by OnBody come first, because libcurl knows these cases just as a failed
    // write. Its own detailed message is next, and the general text for the code is the last
    // resort.
    if (transfer.bodyTooLarge) {
        response.error =
            "Response body larger than " + std::to_string(transfer.request.maxBodyBytes) + " bytes";
    } else if (!transfer.fileError.empty()) {
        response.error = transfer.fileError;
    } else if (transfer.errorBuffer[0] != '\0') {
        response.error = transfer.errorBuffer;
    } else {
        response.error = curl_easy_strerror(result);
    }
    transfer.DiscardFile();
    return response;
}

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex mutex;  // guards incoming and stopping
    std::deque<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;

    // Worker thread only.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    Impl() {
        InitCurlOnce();
        multi = curl_multi_init();
        // Started in the constructor body, when all members exist, including those declared after
        // the thread. In the initializer list Run could reach the mutex or the queue before they
        // were constructed.
        worker = std::thread([this] { Run(); });
    }

    ~Impl() {
        // The worker has to be gone before the multi handle is freed. By then it has also removed
        // and destroyed its easy handles.
        Stop();
        curl_multi_cleanup(multi);
    }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            if (stopping && !worker.joinable()) {
                return;
            }
            stopping = true;
        }
        // Wakes the worker out of its poll, so that stopping need not wait up to a second. The
        // lock is released by now: the worker needs it to see the flag, and joining while holding
        // it would deadlock.
        curl_multi_wakeup(multi);
        if (worker.joinable()) {
            worker.join();
        }
    }

    Async::Task<HttpResponse> Start(HttpRequest request, std::filesystem::path target,
                                    std::shared_ptr<ProgressState> progress) {
        auto transfer = std::make_unique<Transfer>();
        // Taken before the transfer is queued, because from then on the worker may complete and
        // destroy it at any moment.
        Async::Task<HttpResponse> task = transfer->completion.GetTask();
        if (std::string refused = CheckRequest(request); !refused.empty()) {
            transfer->Complete(FailedResponse(std::move(refused)));
            return task;
        }
        transfer->request = std::move(request);
        transfer->target = std::move(target);
        transfer->progress = std::move(progress);
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                incoming.push_back(std::move(transfer));
            }
        }
        // The pointer is empty if the queue took the transfer. If it still holds one, the client
        // was stopping, and the task is completed here, outside the lock.
        if (transfer) {
            transfer->Complete(FailedResponse(SHUT_DOWN_ERROR));
            return task;
        }
        // libcurl remembers a wakeup that arrives between two polls and lets the next one return
        // at once, so a request queued just after the worker emptied the queue does not sit there
        // until the wait runs out.
        curl_multi_wakeup(multi);
        return task;
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> arrived;
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    break;
                }
                // Takes the whole queue in one swap, so the lock is not held while handles are
                // prepared and files opened.
                arrived.swap(incoming);
            }
            for (std::unique_ptr<Transfer>& transfer : arrived) {
                Begin(std::move(transfer));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    // End removes the handle, which invalidates the message. Both values are
                    // passed as copies, so nothing reads the message afterwards.
                    End(message->easy_handle, message->data.result);
                }
            }
            // Runs after the finished transfers have left the map, so one that completed in this
            // round is not reported as stalled.
            const auto wait = EndStalled();
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
        // Shutting down: every transfer still known ends with an error.
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            transfer->DiscardFile();
            transfer->Complete(FailedResponse(SHUT_DOWN_ERROR));
        }
        active.clear();
        // Requests queued after the last swap were never prepared, so they just need their answer.
        // No more can follow, since Start refuses them once the flag is set.
        std::deque<std::unique_ptr<Transfer>> unstarted;
        {
            std::lock_guard lock(mutex);
            unstarted.swap(incoming);
        }
        for (std::unique_ptr<Transfer>& transfer : unstarted) {
            transfer->Complete(FailedResponse(SHUT_DOWN_ERROR));
        }
    }

    // Ends every transfer past its stall limit; how long the worker may wait before the next look.
    std::chrono::milliseconds EndStalled() {
        const SteadyClock::time_point now = SteadyClock::now();
        SteadyClock::time_point next = now + MAX_POLL_WAIT;
        // Collected first and ended in a second loop, because erasing from the map while walking
        // it would invalidate the iterator in use.
        std::vector<CURL*> stalled;
        for (const auto& [easy, transfer] : active) {
            const SteadyClock::time_point deadline = transfer->StallDeadline();
            if (deadline <= now) {
                stalled.push_back(easy);
            } else {
                next = std::min(next, deadline);
            }
        }
        for (CURL* easy : stalled) {
            auto found = active.find(easy);
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            active.erase(found);
            curl_multi_remove_handle(multi, easy);
            transfer->DiscardFile();
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", transfer->request.stallTimeoutSeconds);
            transfer->Complete(
                FailedResponse(std::string("Transfer stalled: nothing received for ") + seconds + " s"));
        }
        // Rounded up so that the poll does not return just short of the deadline: 250.3 ms becomes
        // 251 ms. With no deadline nearer than a second the wait is the full 1000 ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        return std::clamp(wait, std::chrono::milliseconds(1), MAX_POLL_WAIT);
    }

    void Begin(std::unique_ptr<Transfer> transfer) {
        if (std::string reason = Prepare(*transfer); !reason.empty()) {
            // The temporary file is removed before the task completes, so a caller who learns of
            // the failure no longer finds it.
            transfer->DiscardFile();
            transfer->Complete(FailedResponse(std::move(reason)));
            return;
        }
        if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->DiscardFile();
            transfer->Complete(FailedResponse("Cannot start an HTTP transfer"));
            return;
        }
        CURL* easy = transfer->easy;
        // The stall clock starts here and not when the request was queued, so time spent waiting
        // for the worker does not count.
        transfer->lastReceived = SteadyClock::now();
        active.emplace(easy, std::move(transfer));
    }

    void End(CURL* easy, CURLcode result) {
        auto found = active.find(easy);
        if (found == active.end()) {
            return;
        }
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        active.erase(found);
        // libcurl wants an easy handle taken out of the multi handle before it is cleaned up,
        // which happens when the transfer goes out of scope below.
        curl_multi_remove_handle(multi, easy);
        transfer->Complete(Finish(*transfer, result));
    }
};

HttpClient::HttpClient() : impl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::Shutdown() {
    impl->Stop();
}

Async::Task<HttpResponse> HttpClient::SendAsync(HttpRequest request) {
    return impl->Start(std::move(request), {}, nullptr);
}

Async::Task<HttpResponse> HttpClient::DownloadAsync(HttpRequest request, ProgressCallback progress) {
    // The state is made even for an empty callback; the places that call it check for that.
    auto state = std::make_shared<ProgressState>(std::move(progress));
    Async::Task<HttpResponse> transfer = impl->Start(std::move(request), {}, state);
    // Only the task and the progress state are touched after this wait: the client may be gone.
    HttpResponse response = co_await transfer;
    FinishProgress(*state, response);
    co_return response;
}

Async::Task<HttpResponse> HttpClient::DownloadToFileAsync(HttpRequest request, std::filesystem::path target,
                                                          ProgressCallback progress) {
    auto state = std::make_shared<ProgressState>(std::move(progress));
    // An empty target is how a Transfer marks a download into memory, so without this check the
    // body would end up there and no file would be written.
    if (target.empty()) {
        co_return FailedResponse("Download target path is empty");
    }
    Async::Task<HttpResponse> transfer = impl->Start(std::move(request), std::move(target), state);
    HttpResponse response = co_await transfer;
    FinishProgress(*state, response);
    co_return response;
}

}  // namespace Engine::Net
