#pragma once
#include "engine/async/Task.h"
#include "engine/content/Bundle.h"
#include "engine/content/IBundleSource.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Engine::Net {
class IHttpDownloader;
}

namespace Engine::Content {

// The versioned download cache of content bundles, kept in a folder of the persistent data folder.
// A bundle is stored per URL and version; a cached bundle of the requested version is served without
// any network traffic, and a newly downloaded version evicts the older ones of the same URL. Downloads
// land in a temporary file that is renamed into place only once the whole archive arrived and opens.
// A request without a version is never cached, so it can never be served stale. Main thread only.
class BundleCache final : public IBundleSource {
public:
    BundleCache(std::filesystem::path cacheFolder, std::shared_ptr<Net::IHttpDownloader> httpClient);

    // The bundle at url in the given version (any text naming it, e.g. a 32-digit hash; empty = none).
    // Fails with BundleError when the download fails (status, transport error, or nothing received
    // for stallSeconds) or the archive is refused; progress (may be empty) receives 0..1 on the main
    // thread.
    Async::Task<std::shared_ptr<Bundle>> LoadAsync(std::string url, std::string version,
                                                   ProgressCallback progress, double stallSeconds) override;

    bool IsCached(const std::string& url, const std::string& version) const;
    std::filesystem::path PathFor(const std::string& url, const std::string& version) const;

    // A version text is usable as a file name when it is 1..64 characters of [0-9A-Za-z_-].
    static bool IsUsableVersion(const std::string& version);

private:
    std::filesystem::path FolderFor(const std::string& url) const;
    void EvictOtherVersions(const std::string& url, const std::string& keptVersion) const;

    std::filesystem::path folder;
    std::shared_ptr<Net::IHttpDownloader> http;
};

}  // namespace Engine::Content
