#pragma once
#include "engine/async/Task.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/IHttpTransport.h"

#include <filesystem>
#include <functional>

namespace Engine::Net {

// An HTTP transport that also downloads with progress, into memory or into a file. The tasks never
// fail: every problem ends in a response with its error text. Results and progress are delivered on
// the main thread.
class IHttpDownloader : public IHttpTransport {
public:
    // Receives a download's progress, 0 to 1, on the main thread; a finished download reports 1.
    using ProgressCallback = std::function<void(float)>;

    // As SendAsync, reporting progress while the body arrives. progress may be empty; it must stay
    // callable until the task has completed.
    virtual Async::Task<HttpResponse> DownloadAsync(HttpRequest request, ProgressCallback progress) = 0;

    // Downloads the reply body into a file. The bytes go to a temporary file beside target, which
    // replaces target only when the whole body of a reply with a status below 400 arrived; after any
    // failure target is left as it was and no partial file remains. The response carries no body.
    virtual Async::Task<HttpResponse> DownloadToFileAsync(HttpRequest request, std::filesystem::path target,
                                                          ProgressCallback progress) = 0;
};

}  // namespace Engine::Net
