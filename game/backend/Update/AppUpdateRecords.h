#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Services {

// One platform's latest build in the reply of GET "/downloads/latest".
struct DownloadInfo {
    std::string version;  // the build's version name
    std::string url;      // absolute address of the package file
    // What the package must be when the reply says so: its size in bytes, and its SHA-256 digest as
    // 64 hexadecimal digits in lower case (a digest of another form is kept as given and never matches).
    std::optional<std::int64_t> size;
    std::string sha256;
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
