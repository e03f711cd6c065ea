#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Models {

// The records of the content catalog (GET "/content/catalog"), field names as the JSON keys. Keys a
// record does not list are ignored; a missing key leaves a text or array absent and `size` at 0. A
// null entry of an array stays as a null pointer.

struct ContentBundleInfo {
    std::optional<std::string> url;   // absolute, or a path on the metaserver host
    std::optional<std::string> hash;  // the bundle's 128-bit version, 32 hexadecimal digits
    std::int64_t size = 0;            // download size in bytes
};

struct ContentPlatforms {
    std::optional<ContentBundleInfo> webgl;
    std::optional<ContentBundleInfo> android;
    std::optional<ContentBundleInfo> windows;
};

struct ContentMapInfo {
    std::optional<std::string> slug;
    std::optional<std::string> name;
    std::optional<std::string> bundle_name;
    std::optional<std::string> location_slug;
    std::optional<std::string> entry_asset;
    std::optional<ContentPlatforms> platforms;
};

struct ContentBundleEntry {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<std::string> entry_asset;
    std::optional<std::vector<std::string>> depends_on;
    std::optional<ContentPlatforms> platforms;
};

struct ContentCatalog {
    std::optional<std::string> version;
    std::optional<std::string> catalog_hash;
    std::optional<std::string> channel;
    std::optional<std::string> updated_at;
    std::optional<std::vector<std::shared_ptr<ContentMapInfo>>> maps;
    std::optional<std::vector<std::shared_ptr<ContentBundleEntry>>> bundles;

    // Reads a catalog; null when the text is not a JSON object or any listed field holds a value of
    // the wrong type (a null counts as missing), so that a damaged catalog never passes for an empty
    // one. Arrays longer than MAX_ENTRIES are refused (null), as the text comes from the network.
    static std::shared_ptr<ContentCatalog> Parse(std::string_view json);
    static constexpr std::size_t MAX_ENTRIES = 10000;
};

}  // namespace Models
