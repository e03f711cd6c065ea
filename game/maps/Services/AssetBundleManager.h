#pragma once
#include "engine/content/IBundleSource.h"
#include "game/maps/interfaces/IAssetBundleManager.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Services {

// Loads content bundles of the catalog with their dependencies, in dependency order, through the
// versioned bundle cache, with one progress value for the whole download weighted by byte size, and
// counts references: each load adds one reference to every bundle of its plan and each release takes
// the references of one earlier load of that name away again, so bundles shared by several loads stay
// loaded exactly as long as one of those loads is held. Overlapping loads of one missing bundle share
// its download. A load that fails gives back the references it had taken. A download that stalls fails.
// Main thread only.
class AssetBundleManager final : public Interfaces::IAssetBundleManager {
public:
    static constexpr std::string_view TAG = "AssetBundleManager";
    // A bundle download that receives nothing for this long fails, so a stalled transfer cannot hold
    // the loading screen for ever; a large bundle on a slow link that keeps receiving is never cut off.
    static constexpr double DOWNLOAD_STALL_SECONDS = 30.0;

    // The versioned cache in the persistent data folder ("bundles"), with a client of its own.
    AssetBundleManager();
    explicit AssetBundleManager(std::shared_ptr<Engine::Content::IBundleSource> bundleSource,
                                double downloadStallSeconds = DOWNLOAD_STALL_SECONDS);

    void SetCatalog(std::shared_ptr<const Models::ContentCatalog> newCatalog) override;
    Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>> LoadBundleAsync(
        std::string bundleName, ProgressHandler onProgress) override;
    void ReleaseBundle(const std::string& bundleName, bool unloadAllLoadedObjects) override;
    bool IsBundleLoaded(const std::string& bundleName) const override;
    std::shared_ptr<Engine::Content::Bundle> GetLoadedBundle(const std::string& bundleName) const override;

    // The reference count of a loaded bundle; 0 when it is not loaded.
    std::int32_t RefCount(const std::string& bundleName) const;

private:
    void BuildLoadPlan(const std::string& bundleName, std::vector<std::string>& plan,
                       std::set<std::string>& visited) const;
    static const Models::ContentBundleInfo* GetPlatformInfo(const Models::ContentBundleEntry* entry);
    Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>> DownloadBundleAsync(
        std::string bundleName, Models::ContentBundleInfo platformInfo, ProgressHandler onProgress);
    // Drops one reference; unloads at zero. False when the name is not tracked.
    bool DropReference(const std::string& bundleName, bool unloadAllLoadedObjects);
    Engine::Content::IBundleSource& Source();

    std::shared_ptr<const Models::ContentCatalog> catalog;
    std::map<std::string, std::shared_ptr<const Models::ContentBundleEntry>> bundleIndex;
    std::map<std::string, std::shared_ptr<Engine::Content::Bundle>> loadedBundles;
    std::map<std::string, std::int32_t> refCounts;
    // Per requested name, the names each successful load counted (newest last): what a release gives back.
    std::map<std::string, std::vector<std::vector<std::string>>> loadPlans;
    // Downloads under way, joined by overlapping loads of the same bundle.
    std::map<std::string, Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>>> downloads;
    std::shared_ptr<Engine::Content::IBundleSource> source;
    double downloadStall = DOWNLOAD_STALL_SECONDS;
};

}  // namespace Services
