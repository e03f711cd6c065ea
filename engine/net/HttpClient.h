#pragma once
#include "engine/async/Task.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/IHttpDownloader.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace Engine::Net {

// The HTTP client of the process: one worker thread drives every transfer, several at once. Requests
// are started from the main thread and their results, like download progress, are delivered there.
// TLS peers and host names are always verified. Destroying the client (or Shutdown) ends every
// transfer still running with the error "HTTP client shut down" and joins the worker.
class HttpClient final : public IHttpDownloader {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and collects the reply body in memory.
    Async::Task<HttpResponse> SendAsync(HttpRequest request) override;

    Async::Task<HttpResponse> DownloadAsync(HttpRequest request, ProgressCallback progress) override;
    Async::Task<HttpResponse> DownloadToFileAsync(HttpRequest request, std::filesystem::path target,
                                                  ProgressCallback progress) override;

    // Ends all transfers (their tasks complete with an error) and joins the worker. Requests made
    // afterwards fail at once. Idempotent.
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine::Net
