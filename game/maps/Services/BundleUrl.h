#pragma once
#include <optional>
#include <string>

namespace Services {

// The download address of a bundle from the catalog's `url`: nothing for an empty or absent text; a
// text that begins with "http" as it stands; anything else is a path on the metaserver host, joined
// to the metaserver's scheme and host ("/" inserted when the path lacks its leading slash).
std::optional<std::string> BuildBundleUrl(const std::optional<std::string>& relativeUrl);

// The cache version of a catalog `hash`: its 32 hexadecimal digits in lower case, or empty (no
// caching) for an absent or malformed hash.
std::string BundleVersionOf(const std::optional<std::string>& hash);

}  // namespace Services
