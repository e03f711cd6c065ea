/*
 * Turns a bundle name into a plan that lists dependencies first, fetches the missing bundles one
 * after another, and remembers which names each successful load counted so that a release can undo
 * that load. A catalog must be set before a load can resolve anything. A load is suspended during
 * a download, and other loads, releases or a catalog change may run meanwhile, so it looks the
 * shared maps up again afterwards instead of keeping iterators. A bundle enters the loaded map and
 * the count map together and leaves both together when its count reaches zero.
 */
#include "game/maps/Services/AssetBundleManager.h"

#include "engine/content/BundleCache.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/PersistentDataPath.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Maps/MapDebugLogger.h"
#include "game/maps/Services/BundleUrl.h"

#include <algorithm>

namespace Services {

using Engine::Content::Bundle;
using Logging::Logger;

AssetBundleManager::AssetBundleManager() = default;

AssetBundleManager::AssetBundleManager(std::shared_ptr<Engine::Content::IBundleSource> bundleSource,
                                       double downloadStallSeconds)
    : source(std::move(bundleSource)), downloadStall(downloadStallSeconds) {}

// Builds the default cache on first use, so a manager constructed with a source of its own does
// not create one.
Engine::Content::IBundleSource& AssetBundleManager::Source() {
    if (!source) {
        source = std::make_shared<Engine::Content::BundleCache>(
            Engine::Platform::PersistentDataPath::Get() / "bundles",
            std::make_shared<Engine::Net::HttpClient>());
    }
    return *source;
}

void AssetBundleManager::SetCatalog(std::shared_ptr<const Models::ContentCatalog> newCatalog) {
    catalog = std::move(newCatalog);
    // Only the index is rebuilt: bundles already loaded and their counts stay as they are.
    // Clearing before the check means that a null catalog, or one without bundles, leaves no stale
    // names to resolve.
    bundleIndex.clear();
    if (!catalog || !catalog->bundles) {
        return;
    }
    for (const auto& entry : *catalog->bundles) {
        if (!entry || !entry->name || entry->name->empty()) {
            continue;
        }
        // When two entries carry the same name, the later one wins.
        bundleIndex[*entry->name] = entry;
    }
    Logger::Debug(Utils::Format("Catalog set, {0} bundles indexed", bundleIndex.size()), TAG);
}

// Walks the dependencies depth first and appends a name only after everything it depends on. If A
// needs B and C, and both need D, the plan becomes D, B, C, A, with D listed once.
void AssetBundleManager::BuildLoadPlan(const std::string& bundleName, std::vector<std::string>& plan,
                                       std::set<std::string>& visited) const {
    if (visited.contains(bundleName)) {
        return;
    }
    const auto found = bundleIndex.find(bundleName);
    // An unlisted dependency is left out of the plan with a warning and does not stop the load. An
    // unlisted requested name gives an empty plan.
    if (found == bundleIndex.end()) {
        Logger::Warning("Bundle '" + bundleName + "' not found in catalog", TAG);
        return;
    }
    // Marked before the recursion, not after it, so a dependency cycle ends: with A and B needing
    // each other, a load of A gives B, A.
    visited.insert(bundleName);
    if (found->second->depends_on) {
        for (const std::string& dependency : *found->second->depends_on) {
            BuildLoadPlan(dependency, plan, visited);
        }
    }
    plan.push_back(bundleName);
}

// The result points into the entry, so the caller must keep that entry alive for as long as it
// uses the pointer. Null covers a missing entry as well as one without android data.
const Models::ContentBundleInfo* AssetBundleManager::GetPlatformInfo(
    const Models::ContentBundleEntry* entry) {
    if (entry == nullptr || !entry->platforms || !entry->platforms->android) {
        return nullptr;
    }
    return &*entry->platforms->android;
}

Engine::Async::Task<std::shared_ptr<Bundle>> AssetBundleManager::LoadBundleAsync(std::string bundleName,
                                                                                 ProgressHandler onProgress) {
    if (bundleName.empty()) {
        Logger::Warning("LoadBundleAsync called with empty bundleName", TAG);
        co_return nullptr;
    }
    if (!catalog) {
        Logger::Error("Catalog not set, cannot resolve bundles", TAG);
        co_return nullptr;
    }
    std::vector<std::string> plan;
    std::set<std::string> visited;
    BuildLoadPlan(bundleName, plan, visited);

    // Only bundles that are missing at this moment count towards the total, so the progress value
    // describes the bytes to fetch and not the size of the whole plan.
    std::int64_t totalBytes = 0;
    std::map<std::string, std::int64_t> sizes;
    for (const std::string& name : plan) {
        if (loadedBundles.contains(name)) {
            continue;
        }
        const auto indexed = bundleIndex.find(name);
        const Models::ContentBundleInfo* info =
            GetPlatformInfo(indexed != bundleIndex.end() ? indexed->second.get() : nullptr);
        // A negative size from the catalog counts as unknown.
        const std::int64_t size = info != nullptr ? std::max<std::int64_t>(info->size, 0) : 0;
        sizes[name] = size;
        totalBytes += size;
    }

    std::int64_t downloadedBytes = 0;
    std::vector<std::string> counted;
    // Gives back what this call counted, newest first.
    auto rollBack = [this, &counted] {
        for (auto it = counted.rbegin(); it != counted.rend(); ++it) {
            DropReference(*it, false);
        }
        counted.clear();
    };
    for (const std::string& name : plan) {
        if (loadedBundles.contains(name)) {
            // A bundle that is already present still gains a reference for this load, which keeps
            // it alive if the load that brought it in is released first.
            const std::int32_t count = ++refCounts[name];
            Logger::Debug(Utils::Format("Bundle '{0}' already loaded, refcount → {1}", name, count), TAG);
            counted.push_back(name);
            continue;
        }
        // Looked up afresh for each bundle, as the catalog may have been replaced while an earlier
        // one downloaded: the current catalog's entry is used, and a bundle it no longer lists fails
        // the load. The entry is held by value so that a later replacement cannot pull it away.
        const auto indexed = bundleIndex.find(name);
        if (indexed == bundleIndex.end()) {
            Logger::Error("Bundle '" + name + "' not found in catalog", TAG);
            rollBack();
            co_return nullptr;
        }
        const std::shared_ptr<const Models::ContentBundleEntry> entry = indexed->second;
        const Models::ContentBundleInfo* info = GetPlatformInfo(entry.get());
        if (info == nullptr) {
            Logger::Error("Bundle '" + name + "' has no platform-specific info for current platform", TAG);
            rollBack();
            co_return nullptr;
        }
        // Gives 0 for a bundle that was loaded when the sizes were gathered but has been released
        // since; it is then fetched without adding to the progress.
        const std::int64_t size = sizes[name];
        ProgressHandler relay;
        if (totalBytes > 0 && onProgress) {
            // Maps one bundle's progress onto the whole load. With bundles of 30 and 70 bytes, the
            // first at half gives (30 * 0.5 + 0) / 100 = 0.15, and the second at half gives (70 *
            // 0.5 + 30) / 100 = 0.65. The clamp keeps rounding, or a bundle that reports more than
            // 1, inside the range.
            relay = [onProgress, size, &downloadedBytes, totalBytes](float p) {
                const float value = (static_cast<float>(size) * p + static_cast<float>(downloadedBytes)) /
                                    static_cast<float>(totalBytes);
                onProgress(std::clamp(value, 0.0f, 1.0f));
            };
        }
        Engine::Async::Task<std::shared_ptr<Bundle>> download;
        // A joined download goes on reporting to the load that started it; the relay built above
        // is not attached, so this load's progress stands still until the bundle arrives.
        if (const auto running = downloads.find(name); running != downloads.end()) {
            download = running->second;
        } else {
            download = DownloadBundleAsync(name, *info, relay);
            // Only a download that is still running is worth sharing. One that completed at once
            // is used directly below, before another load gets a turn.
            if (!download.IsCompleted()) {
                downloads[name] = download;
            }
        }
        std::shared_ptr<Bundle> bundle = co_await download;
        // Each load that joined the download gets here; the first one removes the entry and for
        // the others the erase does nothing.
        downloads.erase(name);
        if (!bundle) {
            Logger::Error("Failed to download bundle '" + name + "'", TAG);
            rollBack();
            co_return nullptr;
        }
        if (loadedBundles.contains(name)) {
            // An overlapping load finished the same bundle first: this load takes a reference to it.
            const std::int32_t count = ++refCounts[name];
            Logger::Debug(Utils::Format("Bundle '{0}' already loaded, refcount → {1}", name, count), TAG);
        } else {
            loadedBundles[name] = bundle;
            refCounts[name] = 1;
            Logger::Info("Bundle '" + name + "' loaded (refcount=1)", TAG);
            Maps::MapDebugLogger::LogBundleContents(
                bundle, [this](const std::string& dependency) { return GetLoadedBundle(dependency); });
        }
        // Noted only once the reference has been taken, so a roll-back gives back exactly what
        // this load added.
        counted.push_back(name);
        downloadedBytes += size;
    }
    // Reports the end explicitly, because no relay exists when everything was already loaded or no
    // size was known.
    if (onProgress) {
        onProgress(1.0f);
    }
    // A requested name that is neither in the catalog nor loaded arrives here with an empty plan
    // and ends as null.
    const auto result = loadedBundles.find(bundleName);
    if (result == loadedBundles.end()) {
        rollBack();
        co_return nullptr;
    }
    // Appended at the back, where ReleaseBundle takes its plan from, so the newest load of a name
    // is undone first.
    loadPlans[bundleName].push_back(std::move(counted));
    co_return result->second;
}

// Name and platform data are taken by value because the coroutine outlives the call that started
// it, and the catalog they came from may be replaced during the wait. Ordinary failures end as a
// logged null; cancellation is passed on as an exception.
Engine::Async::Task<std::shared_ptr<Bundle>> AssetBundleManager::DownloadBundleAsync(
    std::string bundleName, Models::ContentBundleInfo platformInfo, ProgressHandler onProgress) {
    const std::string url = BuildBundleUrl(platformInfo.url).value_or("");
    try {
        if (onProgress) {
            onProgress(0.0f);
        }
        std::shared_ptr<Bundle> bundle;
        std::string failure;
        if (url.empty()) {
            failure = "no download address";
        } else {
            try {
                bundle = co_await Source().LoadAsync(url, BundleVersionOf(platformInfo.hash), onProgress,
                                                     downloadStall);
            } catch (const Engine::Content::BundleError& error) {
                failure = error.what();
            }
        }
        // Sent after a failed download too; the null result, not the progress value, tells the
        // caller how it went.
        if (onProgress) {
            onProgress(1.0f);
        }
        if (!bundle) {
            Logger::Error("Bundle '" + bundleName + "' download failed: " + failure + ", URL: " + url, TAG);
            co_return nullptr;
        }
        co_return bundle;
    } catch (const Engine::Async::TaskCanceled&) {
        // Caught ahead of the general handler so that a cancelled load is not reported as a failed
        // download.
        throw;
    } catch (const std::exception& error) {
        Logger::Error("Exception loading bundle '" + bundleName + "': " + error.what(), TAG);
        co_return nullptr;
    }
}

bool AssetBundleManager::DropReference(const std::string& bundleName, bool unloadAllLoadedObjects) {
    const auto found = refCounts.find(bundleName);
    if (found == refCounts.end()) {
        return false;
    }
    const std::int32_t count = --found->second;
    Logger::Debug(Utils::Format("Bundle '{0}' refcount → {1}", bundleName, count), TAG);
    if (count > 0) {
        return true;
    }
    if (const auto bundle = loadedBundles.find(bundleName);
        bundle != loadedBundles.end() && bundle->second && bundle->second->IsLoaded()) {
        bundle->second->Unload();
        Logger::Info(Utils::Format("Bundle '{0}' unloaded (unloadAllLoadedObjects={1})", bundleName,
                                   unloadAllLoadedObjects),
                     TAG);
    }
    // All records of the name go together at zero, including load plans still stored under it, so
    // a later load starts afresh with a count of 1.
    loadedBundles.erase(bundleName);
    refCounts.erase(bundleName);
    loadPlans.erase(bundleName);
    return true;
}

// Undoes one load. If A needs D, and A and D were each loaded once by name, the counts are A 1 and
// D 2; releasing A unloads A and leaves D at 1.
void AssetBundleManager::ReleaseBundle(const std::string& bundleName, bool unloadAllLoadedObjects) {
    if (!refCounts.contains(bundleName)) {
        Logger::Warning("ReleaseBundle('" + bundleName + "') called but bundle not tracked", TAG);
        return;
    }
    // Used as it stands when no load of this very name is on record, for instance for a bundle
    // that came in only as a dependency: then just its own count drops.
    std::vector<std::string> plan{bundleName};
    if (auto plans = loadPlans.find(bundleName); plans != loadPlans.end() && !plans->second.empty()) {
        // Moved out of the map before any reference is dropped, because DropReference erases the
        // stored plans of a name that reaches zero and would otherwise destroy the list being
        // walked.
        plan = std::move(plans->second.back());
        plans->second.pop_back();
    }
    // The requested bundle first, then what it depended on, nearest first.
    std::reverse(plan.begin(), plan.end());
    for (const std::string& name : plan) {
        // The caller's flag goes with the requested bundle only; its dependencies get false.
        DropReference(name, name == bundleName ? unloadAllLoadedObjects : false);
    }
}

bool AssetBundleManager::IsBundleLoaded(const std::string& bundleName) const {
    return loadedBundles.contains(bundleName);
}

std::shared_ptr<Bundle> AssetBundleManager::GetLoadedBundle(const std::string& bundleName) const {
    const auto found = loadedBundles.find(bundleName);
    return found == loadedBundles.end() ? nullptr : found->second;
}

std::int32_t AssetBundleManager::RefCount(const std::string& bundleName) const {
    const auto found = refCounts.find(bundleName);
    return found == refCounts.end() ? 0 : found->second;
}

}  // namespace Services
