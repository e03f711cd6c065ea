#pragma once
#include "engine/async/Task.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/maps/interfaces/ContentCatalog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Interfaces {

// The one service through which every scene gets its map: the content catalog with its update check,
// and the loading of a location's map into the current scene. Main thread only.
class IMapLoaderService {
public:
    using ProgressHandler = std::function<void(float)>;

    virtual ~IMapLoaderService() = default;

    virtual bool IsCatalogLoaded() const = 0;
    // The held catalog's version; absent without a catalog.
    virtual std::optional<std::string> CatalogVersion() const = 0;
    // Fetches the catalog; whether its hash differs from the stored one. Never fails.
    virtual Engine::Async::Task<bool> CheckForUpdatesAsync() = 0;
    // The root of the placed map, or empty when it cannot be loaded. Exceptions of the loading reach
    // the caller.
    virtual Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadMapAsync(
        std::string locationSlug, ProgressHandler onProgress) = 0;
    virtual bool IsMapAvailable(const std::string& locationSlug) const = 0;
    virtual void UnloadMap(const std::string& locationSlug) = 0;
    virtual std::shared_ptr<const Models::ContentMapInfo> GetMapInfo(
        const std::string& locationSlug) const = 0;
};

}  // namespace Interfaces
