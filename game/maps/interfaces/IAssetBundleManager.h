#pragma once
#include "engine/async/Task.h"
#include "engine/content/Bundle.h"
#include "game/maps/interfaces/ContentCatalog.h"

#include <functional>
#include <memory>
#include <string>

namespace Interfaces {

// Turns a bundle name of the content catalog into a loaded content bundle, with its dependencies, and
// counts references so that a bundle and its dependencies are released together. Main thread only.
class IAssetBundleManager {
public:
    using ProgressHandler = std::function<void(float)>;

    virtual ~IAssetBundleManager() = default;

    virtual void SetCatalog(std::shared_ptr<const Models::ContentCatalog> catalog) = 0;
    // The loaded bundle, or null on failure. onProgress (may be empty) receives values in 0..1.
    virtual Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>> LoadBundleAsync(
        std::string bundleName, ProgressHandler onProgress) = 0;
    virtual void ReleaseBundle(const std::string& bundleName, bool unloadAllLoadedObjects) = 0;
    virtual bool IsBundleLoaded(const std::string& bundleName) const = 0;
    virtual std::shared_ptr<Engine::Content::Bundle> GetLoadedBundle(const std::string& bundleName) const = 0;
};

}  // namespace Interfaces
