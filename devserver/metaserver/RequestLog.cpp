/*
 * Collects requests under one mutex and hands them out as a copy, so a caller can walk its list
 * while other threads keep adding.
 */
#include "devserver/metaserver/RequestLog.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>

namespace Devserver::Meta {

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (Engine::Text::EqualsIgnoreCase(key, name)) {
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
    // The copy is finished before the lock is released, so it cannot catch a request half added.
    return requests;
}

void RequestLog::Clear() {
    std::scoped_lock lock(mutex);
    requests.clear();
}

}  // namespace Devserver::Meta
