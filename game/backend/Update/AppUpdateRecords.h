#pragma once
#include <optional>
#include <string>

namespace Services {

// One platform's latest build in the reply of GET "/downloads/latest".
struct DownloadInfo {
    std::string version;  // the build's version name
    std::string url;      // absolute address of the package file
};

// The reply's "data": the latest build of each platform.
struct PlatformMap {
    std::optional<DownloadInfo> windows;
    std::optional<DownloadInfo> android;

    // The "windows" entry for "windows", else the "android" entry.
    const std::optional<DownloadInfo>& For(const std::string& platform) const {
        return platform == "windows" ? windows : android;
    }
};

// The reply of GET "/downloads/latest".
struct LatestResponse {
    std::optional<PlatformMap> data;

    // Reads the reply body. Missing or mistyped members stay absent or empty; a body that is not JSON
    // throws nlohmann::json::parse_error.
    static LatestResponse Parse(const std::string& body);
};

}  // namespace Services
