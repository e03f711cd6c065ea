/*
 * Turns the address and the hash of a catalog bundle record into the full URL and the cache
 * version that a bundle source is called with.
 */
#include "game/maps/Services/BundleUrl.h"

#include "engine/core/Text.h"
#include "game/core/Endpoints/MetaserverConfig.h"

#include <cctype>

namespace Services {

std::optional<std::string> BuildBundleUrl(const std::optional<std::string>& relativeUrl) {
    if (!relativeUrl || relativeUrl->empty()) {
        return std::nullopt;
    }
    if (relativeUrl->starts_with("http")) {
        return *relativeUrl;
    }
    std::string url = Configs::MetaserverConfig::Scheme() + "://" + Configs::MetaserverConfig::Host();
    if (relativeUrl->front() != '/') {
        url += '/';
    }
    return url + *relativeUrl;
}

std::string BundleVersionOf(const std::optional<std::string>& hash) {
    if (!hash || hash->size() != 32) {
        return {};
    }
    std::string version;
    for (const char c : *hash) {
        // The cast matters: a char with its high bit set may be negative, and isxdigit is
        // undefined for such values.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return {};
        }
        version += Engine::Text::ToLower(c);
    }
    return version;
}

}  // namespace Services
