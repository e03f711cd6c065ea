/*
 * Fetches the content catalog from the metaserver and uses it to turn a location slug into a map
 * instance in the scene. CheckForUpdatesAsync has to succeed once before maps can be found or
 * loaded, since it stores the catalog that the lookups read and hands the same one to the bundle
 * manager. A load finds the map record, gets the bundle through the manager or, without a matching
 * bundle entry, by a direct download, then picks a template, instantiates it and repairs its tile
 * materials. Two maps keyed by slug remember the instance and the bundle name that UnloadMap has
 * to give back.
 */
#include "game/maps/Services/MapLoaderService.h"

#include "engine/async/Waits.h"
#include "engine/content/BundleCache.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Material.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/BundleAssets.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Maps/MapDebugLogger.h"
#include "game/maps/Services/AssetBundleManager.h"
#include "game/maps/Services/BundleUrl.h"

namespace Services {

using Engine::Content::Bundle;
using Logging::Logger;

// Passes no direct source, which leaves DirectSource to build the default cache if a legacy
// download ever needs it.
MapLoaderService::MapLoaderService(std::shared_ptr<Interfaces::IMetaserverService> metaserver,
                                   std::shared_ptr<Interfaces::IAssetBundleManager> bundles)
    : MapLoaderService(std::move(metaserver), std::move(bundles), nullptr,
                       AssetBundleManager::DOWNLOAD_STALL_SECONDS) {}

MapLoaderService::MapLoaderService(std::shared_ptr<Interfaces::IMetaserverService> metaserver,
                                   std::shared_ptr<Interfaces::IAssetBundleManager> bundles,
                                   std::shared_ptr<Engine::Content::IBundleSource> source,
                                   double downloadStallSeconds)
    : metaserverService(std::move(metaserver)),
      bundleManager(std::move(bundles)),
      directSource(std::move(source)),
      downloadStall(downloadStallSeconds) {}

// The default cache uses the same "bundles" folder name under the persistent data path as the
// default cache of AssetBundleManager.
Engine::Content::IBundleSource& MapLoaderService::DirectSource() {
    if (!directSource) {
        directSource = std::make_shared<Engine::Content::BundleCache>(
            Engine::Platform::PersistentDataPath::Get() / "bundles",
            std::make_shared<Engine::Net::HttpClient>());
    }
    return *directSource;
}

// Empty both before a catalog has been fetched and when the catalog carries no version.
std::optional<std::string> MapLoaderService::CatalogVersion() const {
    return catalog ? catalog->version : std::nullopt;
}

// False means either an unchanged catalog or a failed check, and only the log tells them apart. A
// failed request or parse leaves the previous catalog in use.
Engine::Async::Task<bool> MapLoaderService::CheckForUpdatesAsync() {
    try {
        if (!metaserverService) {
            // Ends in the general handler below, so a missing client is logged and gives false
            // like other errors.
            throw std::runtime_error("no metaserver client");
        }
        const Interfaces::MetaserverResponse response =
            co_await metaserverService->GetAsync("/content/catalog");
        if (!response.Success) {
            Logger::Warning("Failed to fetch content catalog: " + response.Error.value_or(""), TAG);
            co_return false;
        }
        std::shared_ptr<const Models::ContentCatalog> parsed =
            Models::ContentCatalog::Parse(response.RawJson.value_or(""));
        if (!parsed) {
            Logger::Warning("Failed to parse content catalog", TAG);
            co_return false;
        }
        auto& preferences = Engine::Platform::Preferences::Shared();
        const std::string stored = preferences.GetString(CatalogHashPrefKey, "");
        // Compared before the new hash is stored further down; the other order would compare the
        // hash with itself. A catalog without a hash counts as changed on each check.
        const bool hasUpdates = !parsed->catalog_hash || stored != *parsed->catalog_hash;
        // Replaced even when the hash is unchanged, because after a start the hash may be known
        // from the preferences while no catalog is in memory yet.
        catalog = parsed;
        if (bundleManager) {
            bundleManager->SetCatalog(catalog);
        }
        // The stored hash stands for the catalog last fetched, not for bundles downloaded, so a
        // changed hash is reported as an update once and the next check of the same catalog gives
        // false.
        preferences.SetString(CatalogHashPrefKey, catalog->catalog_hash.value_or(""));
        preferences.Save();
        const std::size_t maps = catalog->maps ? catalog->maps->size() : 0;
        const std::size_t bundles = catalog->bundles ? catalog->bundles->size() : 0;
        Logger::Info("Content catalog loaded: v" + catalog->version.value_or("") + ", " +
                         Utils::Format("{0} maps, ", maps) +
                         Utils::Format("{0} bundles, hasUpdates={1}", bundles, hasUpdates),
                     TAG);
        co_return hasUpdates;
    } catch (const Engine::Async::TaskCanceled&) {
        throw;
    } catch (const std::exception& error) {
        Logger::Error(std::string("Error checking for content updates: ") + error.what(), TAG);
        co_return false;
    }
}

// Searches in two passes, so a location_slug match beats a slug match wherever they stand in the
// list. If the first map has the slug "forest" and the second has the location_slug "forest", the
// second is returned.
std::shared_ptr<const Models::ContentMapInfo> MapLoaderService::GetMapInfo(
    const std::string& locationSlug) const {
    if (!catalog || !catalog->maps) {
        return nullptr;
    }
    for (const auto& map : *catalog->maps) {
        if (map && map->location_slug && *map->location_slug == locationSlug) {
            return map;
        }
    }
    for (const auto& map : *catalog->maps) {
        if (map && map->slug && *map->slug == locationSlug) {
            return map;
        }
    }
    return nullptr;
}

bool MapLoaderService::IsMapAvailable(const std::string& locationSlug) const {
    return catalog != nullptr && GetMapInfo(locationSlug) != nullptr;
}

// Null sends LoadMapAsync to the direct download. An entry that is returned has a name, which the
// caller relies on when it reads the name unchecked.
std::shared_ptr<const Models::ContentBundleEntry> MapLoaderService::FindBundleEntry(
    const Models::ContentMapInfo& mapInfo) const {
    if (!catalog || !catalog->bundles || !mapInfo.bundle_name || mapInfo.bundle_name->empty()) {
        return nullptr;
    }
    for (const auto& entry : *catalog->bundles) {
        if (entry && entry->name && *entry->name == *mapInfo.bundle_name) {
            return entry;
        }
    }
    return nullptr;
}

// Expected failures such as a missing catalog, an unknown slug, a failed bundle or a bundle
// without a template give null after a log line; a failed instantiation throws instead, so callers
// have to handle both.
Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> MapLoaderService::LoadMapAsync(
    std::string locationSlug, ProgressHandler onProgress) {
    if (!catalog) {
        Logger::Warning("Cannot load map: catalog not loaded", TAG);
        co_return nullptr;
    }
    // The reference is tested as well as the key: an entry whose instance is gone does not count
    // as loaded, and the map is built again.
    if (const auto cached = loadedMaps.find(locationSlug); cached != loadedMaps.end() && cached->second) {
        Logger::Debug("Map '" + locationSlug + "' already loaded, returning cached instance", TAG);
        co_return cached->second;
    }
    const std::shared_ptr<const Models::ContentMapInfo> mapInfo = GetMapInfo(locationSlug);
    if (!mapInfo) {
        Logger::Warning("Map '" + locationSlug + "' not found in catalog", TAG);
        co_return nullptr;
    }
    const std::shared_ptr<const Models::ContentBundleEntry> bundleEntry = FindBundleEntry(*mapInfo);
    std::shared_ptr<Bundle> bundle;
    if (bundleEntry && bundleManager) {
        const std::string bundleName = *bundleEntry->name;
        bundle = co_await bundleManager->LoadBundleAsync(bundleName, onProgress);
        if (!bundle) {
            Logger::Error(
                "AssetBundleManager failed to load '" + bundleName + "' for map '" + locationSlug + "'", TAG);
            co_return nullptr;
        }
        // Recorded as soon as the manager's reference is held, before the template is looked for,
        // so UnloadMap can release the bundle even if a later step fails.
        mapToBundleName[locationSlug] = bundleName;
    } else {
        Logger::Warning(
            "Catalog has no bundles[] entry for '" + locationSlug + "', falling back to legacy direct load",
            TAG);
        // This path takes no reference in the manager and records no bundle name, so it leaves
        // UnloadMap nothing to release there.
        bundle = co_await LegacyDownloadBundleAsync(mapInfo, onProgress);
        if (!bundle) {
            co_return nullptr;
        }
    }
    const std::shared_ptr<Engine::Tiled::TemplateAsset> mapTemplate =
        co_await LoadEntryPrefabAsync(bundle, mapInfo);
    if (!mapTemplate) {
        Logger::Error("Bundle holds no scene-object template for map '" + locationSlug + "'", TAG);
        co_return nullptr;
    }
    // Puts reading the template and building the instance into separate frames, so their costs do
    // not fall on the same one.
    co_await Engine::Async::NextFrame();
    Engine::Scene::GameObject* instance =
        Engine::Scene::SceneManager::Instance().Instantiate(mapTemplate->source);
    if (instance == nullptr) {
        throw std::runtime_error("the map template of '" + locationSlug + "' could not be instantiated");
    }
    instance->SetName("Map_" + locationSlug);
    // From here on a further load of this slug returns this instance until UnloadMap removes it or
    // the object is destroyed.
    loadedMaps[locationSlug] = instance;
    Maps::MapDebugLogger::LogInstantiatedMap(instance);
    FixTilemapMaterials(instance);
    Logger::Info("Map '" + locationSlug + "' loaded and instantiated successfully", TAG);
    co_return Engine::Scene::Ref<Engine::Scene::GameObject>(instance);
}

// Prefers the asset the catalog names and otherwise takes the first asset in the bundle's own
// order that loads as a template. With several templates in a bundle, that order decides which one
// becomes the map.
Engine::Async::Task<std::shared_ptr<Engine::Tiled::TemplateAsset>> MapLoaderService::LoadEntryPrefabAsync(
    std::shared_ptr<Bundle> bundle, std::shared_ptr<const Models::ContentMapInfo> mapInfo) {
    // The resolver only looks up bundles that are already loaded, so dependencies have to be in
    // the manager before this step. It holds its own shared pointer to the manager.
    Engine::Tiled::BundleAssets assets(bundle, [manager = bundleManager](const std::string& name) {
        return manager ? manager->GetLoadedBundle(name) : nullptr;
    });
    std::shared_ptr<Engine::Tiled::TemplateAsset> found;
    const std::string entryAsset = mapInfo->entry_asset.value_or("");
    if (!entryAsset.empty()) {
        found = assets.LoadTemplate(entryAsset);
        if (!found) {
            Logger::Warning("entry_asset '" + entryAsset + "' not found in bundle — fallback к перебору",
                            TAG);
        }
    }
    if (!found) {
        for (const std::string& name : bundle->AssetNames()) {
            found = assets.LoadTemplate(name);
            if (found) {
                break;
            }
        }
    }
    co_return found;
}

// Fetches the bundle from the platform data on the map record itself, without dependencies or
// reference counting. Ordinary failures are logged and give null, while cancellation is thrown on
// to the caller.
Engine::Async::Task<std::shared_ptr<Bundle>> MapLoaderService::LegacyDownloadBundleAsync(
    std::shared_ptr<const Models::ContentMapInfo> mapInfo, ProgressHandler onProgress) {
    // Points into the map record, which the by-value shared pointer keeps alive across the wait
    // even if the catalog is replaced.
    const Models::ContentBundleInfo* info =
        mapInfo->platforms && mapInfo->platforms->android ? &*mapInfo->platforms->android : nullptr;
    if (info == nullptr) {
        Logger::Warning("No bundle for current platform in legacy mode", TAG);
        co_return nullptr;
    }
    const std::string url = BuildBundleUrl(info->url).value_or("");
    const std::string version = BundleVersionOf(info->hash);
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
                // Leaves the last twentieth for the end of the load: a source at 0.5 shows as
                // 0.475 and at 1 as 0.95, and the full 1 is sent only after the load has returned
                // or failed.
                auto scaled = onProgress ? ProgressHandler([onProgress](float p) { onProgress(p * 0.95f); })
                                         : ProgressHandler();
                bundle = co_await DirectSource().LoadAsync(url, version, scaled, downloadStall);
            } catch (const Engine::Content::BundleError& error) {
                // Kept as text instead of leaving the function, so the final progress call still
                // happens before the failure is logged.
                failure = error.what();
            }
        }
        if (onProgress) {
            onProgress(1.0f);
        }
        if (!bundle) {
            Logger::Error("Legacy download failed: " + failure + ", URL: " + url, TAG);
            co_return nullptr;
        }
        co_return bundle;
    } catch (const Engine::Async::TaskCanceled&) {
        throw;
    } catch (const std::exception& error) {
        Logger::Error(std::string("Legacy download exception: ") + error.what(), TAG);
        co_return nullptr;
    }
}

void MapLoaderService::FixTilemapMaterials(Engine::Scene::GameObject* mapRoot) {
    if (mapRoot == nullptr) {
        return;
    }
    const auto renderers = mapRoot->GetComponentsInChildren<Engine::Render::TilemapRenderer>(true);
    if (renderers.empty()) {
        return;
    }
    // The lit sprite shader is preferred and the unlit one is the fallback; if neither is found,
    // the renderers keep the materials they have.
    std::shared_ptr<Engine::Render::Shader> shader =
        Engine::Render::Shader::Find(Engine::Render::Shader::SPRITE_LIT);
    if (!shader) {
        shader = Engine::Render::Shader::Find(Engine::Render::Shader::SPRITE_UNLIT);
    }
    if (!shader) {
        return;
    }
    // One material is shared by all repaired renderers, so a later change to it shows on each of
    // them.
    auto material = std::make_shared<Engine::Render::Material>("Tilemap (repaired)", shader);
    for (Engine::Render::TilemapRenderer* renderer : renderers) {
        const auto& current = renderer->SharedMaterial();
        // A renderer without a material, or whose material has no shader, yields an empty name and
        // is repaired as well.
        const std::string shaderName = current && current->shader ? current->shader->Name() : std::string();
        // Matches the words anywhere in the name and with this exact case. Renderers whose shader
        // name has neither word keep their own material.
        if (shaderName.empty() || shaderName.find("Error") != std::string::npos ||
            shaderName.find("Hidden") != std::string::npos) {
            renderer->SetSharedMaterial(material);
        }
    }
}

// The instance is dealt with before the bundle its assets came from. Each part is looked up on its
// own, so a map without a recorded bundle, or a bundle whose map was never built, is handled too,
// and an unknown slug changes nothing.
void MapLoaderService::UnloadMap(const std::string& locationSlug) {
    if (const auto found = loadedMaps.find(locationSlug); found != loadedMaps.end()) {
        // The object may already have been destroyed elsewhere; the entry is still removed.
        if (found->second) {
            Engine::Scene::Object::Destroy(*found->second);
        }
        loadedMaps.erase(found);
    }
    if (const auto found = mapToBundleName.find(locationSlug); found != mapToBundleName.end()) {
        if (bundleManager) {
            // Gives back the one reference LoadMapAsync took; the bundle stays loaded while other
            // loads still count on it.
            bundleManager->ReleaseBundle(found->second, true);
        }
        mapToBundleName.erase(found);
    }
    Logger::Debug("Map '" + locationSlug + "' unloaded", TAG);
}

}  // namespace Services
