#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/async/Task.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/IHttpTransport.h"

namespace Engine::Net {

// The HTTP client of the process: one worker thread drives every transfer, several at once. Requests
// are started from the main thread and their results, like download progress, are delivered there.
// TLS peers and host names are always verified. Destroying the client (or Shutdown) ends every
// transfer still running with the error "HTTP client shut down" and joins the worker.
class HttpClient final : public IHttpTransport {
public:
    // Receives a download's progress, 0 to 1, on the main thread; a finished download reports 1.
    using ProgressCallback = std::function<void(float)>;

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and collects the reply body in memory.
    Async::Task<HttpResponse> SendAsync(HttpRequest request) override;

    // As SendAsync, reporting progress while the body arrives. progress may be empty; it must stay
    // callable until the task has completed.
    Async::Task<HttpResponse> DownloadAsync(HttpRequest request, ProgressCallback progress);

    // Downloads the reply body into a file. The bytes go to a temporary file beside target, which
    // replaces target only when the whole body of a reply with a status below 400 arrived; after any
    // failure target is left as it was and no partial file remains. The response carries no body.
    Async::Task<HttpResponse> DownloadToFileAsync(HttpRequest request, std::filesystem::path target,
                                                  ProgressCallback progress);

    // Ends all transfers (their tasks complete with an error) and joins the worker. Requests made
    // afterwards fail at once. Idempotent.
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine::Net
