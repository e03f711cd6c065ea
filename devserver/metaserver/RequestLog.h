#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Devserver::Meta {

// One request as the metaserver received it.
struct RecordedRequest {
    std::string method;
    std::string path;  // below the API base ("/auth/login"); other paths as sent ("/favicon.ico")
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (compared without regard to letter case), or nothing.
    std::optional<std::string> Header(std::string_view name) const;
};

// Every request in arrival order. Thread-safe.
class RequestLog {
public:
    void Add(RecordedRequest request);
    std::vector<RecordedRequest> Requests() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
};

}  // namespace Devserver::Meta
