#pragma once
#include "engine/async/Task.h"
#include "engine/content/Bundle.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Content {

// Where downloaded content bundles come from: the versioned cache in production, a fake in tests.
class IBundleSource {
public:
    using ProgressCallback = std::function<void(float)>;

    virtual ~IBundleSource() = default;

    // The bundle at url in the given version (empty: no version). Fails with BundleError when the
    // bundle cannot be had; progress (may be empty) receives 0..1 on the main thread. A download that
    // receives nothing for stallSeconds fails (0: no limit); a slow one that keeps receiving never does.
    virtual Async::Task<std::shared_ptr<Bundle>> LoadAsync(std::string url, std::string version,
                                                           ProgressCallback progress,
                                                           double stallSeconds) = 0;
};

}  // namespace Engine::Content
