#include "devserver/metaserver/RequestLog.h"

#include <algorithm>
#include <cctype>

namespace Devserver::Meta {

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return std::nullopt;
}

void RequestLog::Add(RecordedRequest request) {
    std::scoped_lock lock(mutex);
    requests.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::Requests() const {
    std::scoped_lock lock(mutex);
    return requests;
}

void RequestLog::Clear() {
    std::scoped_lock lock(mutex);
    requests.clear();
}

}  // namespace Devserver::Meta
