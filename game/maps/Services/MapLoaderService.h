#pragma once
#include "engine/content/IBundleSource.h"
#include "engine/tiled/TiledAssets.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/maps/interfaces/IAssetBundleManager.h"
#include "game/maps/interfaces/IMapLoaderService.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Services {

// The content catalog (update check, lookups) and the loading of maps: a map's bundle is loaded with
// its dependencies by the bundle manager (or, for a catalog entry without a bundle entry, downloaded
// directly), its scene-object template is placed in the current scene as "Map_" + slug, tile layers
// whose shader failed get a working material, and the instance is kept for reuse. Main thread only.
class MapLoaderService final : public Interfaces::IMapLoaderService {
public:
    static constexpr std::string_view TAG = "MapLoaderService";
    static constexpr std::string_view CatalogHashPrefKey = "content_catalog_hash";

    MapLoaderService(std::shared_ptr<Interfaces::IMetaserverService> metaserver,
                     std::shared_ptr<Interfaces::IAssetBundleManager> bundles);
    // With the source of the direct downloads (by default the versioned cache of the data folder) and
    // the stall limit of every download.
    MapLoaderService(std::shared_ptr<Interfaces::IMetaserverService> metaserver,
                     std::shared_ptr<Interfaces::IAssetBundleManager> bundles,
                     std::shared_ptr<Engine::Content::IBundleSource> directSource,
                     double downloadStallSeconds);

    bool IsCatalogLoaded() const override { return catalog != nullptr; }
    std::optional<std::string> CatalogVersion() const override;
    Engine::Async::Task<bool> CheckForUpdatesAsync() override;
    Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadMapAsync(
        std::string locationSlug, ProgressHandler onProgress) override;
    bool IsMapAvailable(const std::string& locationSlug) const override;
    void UnloadMap(const std::string& locationSlug) override;
    std::shared_ptr<const Models::ContentMapInfo> GetMapInfo(const std::string& locationSlug) const override;

    // Gives every tile-layer renderer under the root whose material has no shader, or a shader named
    // with "Error" or "Hidden", one shared new material of the default sprite shader.
    static void FixTilemapMaterials(Engine::Scene::GameObject* mapRoot);

    // The first bundle entry of the held catalog named by the map entry's bundle_name (the bundle
    // index of the bundle manager keeps the last of a name); null without a catalog, a bundle list or
    // a name.
    std::shared_ptr<const Models::ContentBundleEntry> FindBundleEntry(
        const Models::ContentMapInfo& mapInfo) const;

private:
    Engine::Async::Task<std::shared_ptr<Engine::Tiled::TemplateAsset>> LoadEntryPrefabAsync(
        std::shared_ptr<Engine::Content::Bundle> bundle,
        std::shared_ptr<const Models::ContentMapInfo> mapInfo);
    Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>> LegacyDownloadBundleAsync(
        std::shared_ptr<const Models::ContentMapInfo> mapInfo, ProgressHandler onProgress);
    Engine::Content::IBundleSource& DirectSource();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IAssetBundleManager> bundleManager;
    std::shared_ptr<const Models::ContentCatalog> catalog;
    std::map<std::string, Engine::Scene::Ref<Engine::Scene::GameObject>> loadedMaps;
    std::map<std::string, std::string> mapToBundleName;
    std::shared_ptr<Engine::Content::IBundleSource> directSource;
    double downloadStall;
};

}  // namespace Services
