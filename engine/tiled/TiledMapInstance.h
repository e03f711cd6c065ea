#pragma once
#include "engine/scene/Component.h"
#include "engine/tiled/TiledMap.h"

#include <memory>
#include <string>

namespace Engine::Tiled {

// The map importer's component on the root of a placed map: what the map file said about itself and
// the import-error record of the import that made the template (shared by every instance).
class TiledMapInstance final : public Engine::Scene::Component {
public:
    std::string version;
    std::string tiledVersion;
    int width = 0;  // cells
    int height = 0;
    int tileWidth = 0;  // pixels
    int tileHeight = 0;
    bool infinite = false;
    std::shared_ptr<const ImportErrors> importErrors;
};

// The custom properties of a map object (or layer, or map) kept as text, with the map editor's own
// lookup by name. Added to every map object, with or without properties.
class TiledCustomProperties final : public Engine::Scene::Component {
public:
    Properties properties;

    // The property of that name (exact, case-sensitive, the first when repeated), or null.
    const Property* TryGetCustomProperty(std::string_view name) const { return properties.Find(name); }
};

}  // namespace Engine::Tiled
