#pragma once
#include "engine/content/Bundle.h"
#include "engine/tiled/TiledAssets.h"
#include "engine/tiled/TmxImporter.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Tiled {

// Typed loading of the assets of a content bundle by name: ".tmx" maps become scene-object templates
// (with their import-error record and textures as sub-assets), ".tsx" tilesets become tileset assets,
// ".png" and ".jpg" pictures textures (with a whole-picture sprite), anything else text. Files a map
// refers to are looked up by their bundle-root path in the bundle, then in the bundles it depends on
// (through the lookup, depth first, each once). Loaded assets are kept, so a name loads once.
// Main thread only.
class BundleAssets final {
public:
    // Gives a loaded bundle by name, or null.
    using BundleLookup = std::function<std::shared_ptr<Engine::Content::Bundle>(const std::string& name)>;

    BundleAssets(std::shared_ptr<Engine::Content::Bundle> bundle, BundleLookup dependencies);

    // The asset, or null (with a console error saying why) when the bundle has no such asset or it
    // cannot be read.
    std::shared_ptr<Asset> Load(const std::string& name);
    // The asset typed as a scene-object template: null, without loading anything, for a name that is
    // absent or names another kind of asset; null with a console error when the map cannot be read.
    std::shared_ptr<TemplateAsset> LoadTemplate(const std::string& name);
    // The asset first, then its sub-assets; empty when the asset cannot be loaded.
    std::vector<std::shared_ptr<Asset>> LoadWithSubAssets(const std::string& name);

    // The resolver over the bundle and its dependencies, by bundle-root path.
    FileResolver Resolver() const;

    const std::shared_ptr<Engine::Content::Bundle>& Bundle() const { return bundle; }

private:
    struct Loaded {
        std::shared_ptr<Asset> main;
        std::vector<std::shared_ptr<Asset>> subAssets;
    };
    const Loaded& LoadEntry(const std::string& name);
    Loaded LoadMap(const std::string& name);
    Loaded LoadTileset(const std::string& name);
    Loaded LoadPicture(const std::string& name);

    std::shared_ptr<Engine::Content::Bundle> bundle;
    BundleLookup lookup;
    std::map<std::string, Loaded> loaded;
};

}  // namespace Engine::Tiled
