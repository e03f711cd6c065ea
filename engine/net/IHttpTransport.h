#pragma once
#include "engine/async/Task.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace Engine::Net {

// Sends HTTP requests. The task never fails: every problem ends in a response with its error text.
// Its result is delivered on the main thread.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual Async::Task<HttpResponse> SendAsync(HttpRequest request) = 0;
};

}  // namespace Engine::Net
