/*
 * Serves bundles from a folder on disk and downloads those it does not hold. The path of a bundle
 * is a folder derived from the URL plus a file named after the version, so no index is kept and a
 * lookup is a file check. LoadAsync tries the cached file first, then downloads to that same path,
 * opens the result and only then evicts the other versions. A version that cannot serve as a file
 * name skips the disk and is opened from memory.
 */
#include "engine/content/BundleCache.h"

#include "engine/core/Console.h"
#include "engine/core/Hash.h"
#include "engine/net/IHttpDownloader.h"

#include <cstdint>
#include <cstdio>

namespace Engine::Content {
namespace {

// A stable name for a URL's folder: 64-bit FNV-1a of the URL text, in hexadecimal.
std::string UrlKey(const std::string& url) {
    Fnv1a64 hash;
    hash.Add(url);
    // Sixteen digits and the terminator. Zero padding keeps the length fixed: a hash of 0xaf gives
    // 00000000000000af.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return text;
}

}  // namespace

BundleCache::BundleCache(std::filesystem::path cacheFolder, std::shared_ptr<Net::IHttpDownloader> httpClient)
    : folder(std::move(cacheFolder)), http(std::move(httpClient)) {}

bool BundleCache::IsUsableVersion(const std::string& version) {
    if (version.empty() || version.size() > 64) {
        return false;
    }
    // Dots and separators are refused, so a version cannot name another folder. "1.2" therefore
    // counts as unusable and is downloaded each time.
    for (const char c : version) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::filesystem::path BundleCache::FolderFor(const std::string& url) const {
    return folder / UrlKey(url);
}

std::filesystem::path BundleCache::PathFor(const std::string& url, const std::string& version) const {
    return FolderFor(url) / (version + ".bundle");
}

bool BundleCache::IsCached(const std::string& url, const std::string& version) const {
    std::error_code error;
    // The version is tested before a path is built from it. The error_code overload makes a
    // missing file or folder a plain false.
    return IsUsableVersion(version) && std::filesystem::is_regular_file(PathFor(url, version), error);
}

void BundleCache::EvictOtherVersions(const std::string& url, const std::string& keptVersion) const {
    std::error_code error;
    const std::filesystem::path kept = PathFor(url, keptVersion);
    // If the folder cannot be listed the iterator starts at its end and nothing is removed. Failed
    // removals are ignored too, since eviction only frees space.
    for (const auto& entry : std::filesystem::directory_iterator(FolderFor(url), error)) {
        if (entry.path() != kept) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

// url and version are taken by value so that they live in the coroutine's frame and are still
// valid after the awaits.
Async::Task<std::shared_ptr<Bundle>> BundleCache::LoadAsync(std::string url, std::string version,
                                                            ProgressCallback progress, double stallSeconds) {
    const bool cacheable = IsUsableVersion(version);
    if (cacheable && IsCached(url, version)) {
        try {
            std::shared_ptr<Bundle> cached = Bundle::OpenFile(PathFor(url, version));
            if (progress) {
                progress(1.0f);
            }
            co_return cached;
        } catch (const BundleError& error) {
            // A damaged cache entry is dropped and fetched again.
            Console::Warning(std::string("[BundleCache] Dropping damaged cached bundle: ") + error.what());
            std::error_code ignored;
            std::filesystem::remove(PathFor(url, version), ignored);
        }
    }

    Net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.stallTimeoutSeconds = stallSeconds;

    if (!cacheable) {
        Net::HttpResponse response = co_await http->DownloadAsync(std::move(request), progress);
        if (!response.Succeeded()) {
            throw BundleError("download of " + url + " failed: " + response.error);
        }
        co_return Bundle::OpenMemory(std::move(response.body), url);
    }

    std::error_code error;
    std::filesystem::create_directories(FolderFor(url), error);
    if (error) {
        throw BundleError("cannot create the bundle cache folder: " + error.message());
    }
    const std::filesystem::path target = PathFor(url, version);
    Net::HttpResponse response = co_await http->DownloadToFileAsync(std::move(request), target, progress);
    if (!response.Succeeded()) {
        throw BundleError("download of " + url + " failed: " + response.error);
    }
    std::shared_ptr<Bundle> bundle;
    try {
        bundle = Bundle::OpenFile(target);
    } catch (const BundleError&) {
        // Left in place, the refused file would be found by IsCached on the next request.
        std::filesystem::remove(target, error);
        throw;
    }
    // Runs only after the new bundle has opened, so a failed download or a refused archive leaves
    // the older versions on disk.
    EvictOtherVersions(url, version);
    co_return bundle;
}

}  // namespace Engine::Content
