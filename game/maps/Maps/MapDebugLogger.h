#pragma once
#include "engine/tiled/TiledMap.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Content {
class Bundle;
}
namespace Engine::Scene {
class GameObject;
}

namespace Maps {

// Writes what a developer needs when a map arrives broken (invisible tiles): the contents of every
// downloaded bundle, the importer's import errors, and a check of every placed map. Costly (every asset
// of a bundle is loaded, every cell of every layer walked): EnableLogs switches it off. Main thread only.
class MapDebugLogger final {
public:
    static constexpr std::string_view TAG = "MapDebug";
    // When false, the two operations write nothing and load nothing.
    static inline bool EnableLogs = true;

    using BundleLookup = std::function<std::shared_ptr<Engine::Content::Bundle>(const std::string& name)>;

    // dependencies gives the loaded bundles the maps of this one refer to (may be empty).
    static void LogBundleContents(const std::shared_ptr<Engine::Content::Bundle>& bundle,
                                  const BundleLookup& dependencies = {});
    static void LogInstantiatedMap(Engine::Scene::GameObject* mapRoot);

private:
    static void LogImportErrors(const Engine::Tiled::ImportErrors* errors);
};

}  // namespace Maps
