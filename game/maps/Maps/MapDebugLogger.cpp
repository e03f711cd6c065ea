/*
 * Reports in the log how a map looks at two stages: as the assets of a loaded bundle and as the
 * object tree placed in the scene. The first report goes through the bundle's asset names several
 * times with one asset loader; the second inspects the components under the map's root. Both hand
 * the importer's error record to one shared routine, and both check the log switch before doing
 * any work. This code keeps nothing between calls.
 */
#include "game/maps/Maps/MapDebugLogger.h"

#include "engine/content/Bundle.h"
#include "engine/render/Material.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tiled/BundleAssets.h"
#include "engine/tiled/TiledMapInstance.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <utility>
#include <vector>

namespace Maps {
namespace {

using Logging::Logger;
using Utils::Format;

// Counts by type name in the order each type was first met.
class TypeCounts {
public:
    // A linear search keeps the order of first meeting: adding A, B, A gives A: 2, then B: 1. Its
    // cost grows with the number of distinct types, not of assets.
    void Add(const std::string& type) {
        for (auto& [name, count] : counts) {
            if (name == type) {
                ++count;
                return;
            }
        }
        counts.emplace_back(type, 1);
    }
    void Log() const {
        for (const auto& [name, count] : counts) {
            Logger::Info(Format("  {0}: {1}", name, count), MapDebugLogger::TAG);
        }
    }

private:
    std::vector<std::pair<std::string, int>> counts;
};

// The separator goes before each item but the first, so "a" and "b" with "; " give "a; b", a
// single item stays bare and an empty list gives empty text.
std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += items[i];
    }
    return joined;
}

std::string SizeText(const Engine::Vector3Int& size) {
    return Format("({0}, {1}, {2})", size.x, size.y, size.z);
}

}  // namespace

void MapDebugLogger::LogBundleContents(const std::shared_ptr<Engine::Content::Bundle>& bundle,
                                       const BundleLookup& dependencies) {
    if (!EnableLogs || !bundle) {
        return;
    }
    const std::vector<std::string> names = bundle->AssetNames();
    Logger::Info(Format("--- Bundle '{0}' contents: {1} main assets ---", bundle->Name(), names.size()), TAG);

    Engine::Tiled::BundleAssets assets(bundle, dependencies);
    TypeCounts mainTypes;
    for (const std::string& name : names) {
        const auto asset = assets.Load(name);
        // A name that loads as nothing is counted as "null", so the counts of this pass add up to
        // the number of names; the next pass leaves empty entries out of its total instead.
        mainTypes.Add(asset ? asset->TypeName() : "null");
    }
    mainTypes.Log();

    TypeCounts subTypes;
    std::size_t total = 0;
    for (const std::string& name : names) {
        for (const auto& asset : assets.LoadWithSubAssets(name)) {
            if (!asset) {
                continue;
            }
            subTypes.Add(asset->TypeName());
            ++total;
            if (const auto* texture = dynamic_cast<const Engine::Tiled::TextureAssetRef*>(asset.get())) {
                Logger::Info(
                    Format("  Texture2D '{0}': {1}x{2}, format={3}", texture->name, texture->texture->Width(),
                           texture->texture->Height(), texture->texture->format),
                    TAG);
            } else if (const auto* record =
                           dynamic_cast<const Engine::Tiled::ImportErrorsAsset*>(asset.get())) {
                Logger::Warning(
                    "Bundle '" + bundle->Name() + "' holds an import-error record ('" + record->name + "')",
                    TAG);
                LogImportErrors(record->errors.get());
            }
        }
    }
    Logger::Info(Format("--- including sub-assets: {0} total ---", total), TAG);
    subTypes.Log();

    for (const std::string& name : names) {
        const auto* tileset = dynamic_cast<const Engine::Tiled::TilesetAsset*>(assets.Load(name).get());
        if (tileset == nullptr) {
            continue;
        }
        std::size_t withSprite = 0;
        std::size_t withoutSprite = 0;
        for (const auto& tile : tileset->tiles) {
            if (tile) {
                // Empty slots fall in neither counter but are part of tiles=, so the two may add
                // up to less: 10 slots with 2 empty and 1 tile lacking a sprite give tiles=10,
                // withSprite=7, withoutSprite=1.
                ++(tile->sprite ? withSprite : withoutSprite);
            }
        }
        Logger::Info(Format("  Tileset '{0}': tiles={1}, ", name, tileset->tiles.size()) +
                         Format("withSprite={0}, withoutSprite={1}", withSprite, withoutSprite),
                     TAG);
    }

    // Caps the name list: 100 names give asset[0] to asset[39] and then "... and 60 more", while
    // exactly 40 give no closing line. The size check after the loop also keeps the unsigned
    // subtraction from wrapping.
    constexpr std::size_t LISTED = 40;
    for (std::size_t i = 0; i < names.size() && i < LISTED; ++i) {
        Logger::Debug(Format("  asset[{0}]: {1}", i, names[i]), TAG);
    }
    if (names.size() > LISTED) {
        Logger::Debug(Format("  ... and {0} more", names.size() - LISTED), TAG);
    }
}

// Null and empty differ here: null writes one line saying nothing was recorded, while a record
// whose lists are all empty writes nothing. The log switch is not checked here, so callers must do
// that first.
void MapDebugLogger::LogImportErrors(const Engine::Tiled::ImportErrors* errors) {
    if (errors == nullptr) {
        Logger::Info("No import errors recorded", TAG);
        return;
    }
    // Findings in these loops get one warning per entry, while the plain name lists at the end are
    // joined into one warning each.
    for (const auto& item : errors->wrongTextureSizes) {
        Logger::Warning("ImportError/WrongTextureSize: '" + item.path + "' " +
                            Format("expected={0}x{1} (из .tsx), ", item.expectedWidth, item.expectedHeight) +
                            Format("actual={0}x{1} (фактич. PNG). ", item.actualWidth, item.actualHeight) +
                            "→ весь тайлсет проваливается в bad-tile.",
                        TAG);
    }
    for (const auto& path : errors->missingDependencies) {
        Logger::Warning("ImportError/MissingDependency: '" + path + "'", TAG);
    }
    for (const auto& item : errors->dependencyErrors) {
        Logger::Warning("ImportError/DependencyError: '" + item.path + "' → " + Join(item.reasons, "; "),
                        TAG);
    }
    for (const auto& item : errors->wrongPixelsPerUnit) {
        Logger::Warning(
            "ImportError/WrongPPU: '" + item.path + "' " +
                Format("dependencyPPU={0}, expectingPPU={1}", item.dependencyPpu, item.expectingPpu),
            TAG);
    }
    for (const auto& item : errors->missingTileSprites) {
        Logger::Warning(
            "ImportError/MissingTileSprites: '" + item.path + "' " + Format("count={0}", item.missing.size()),
            TAG);
    }
    for (const auto& text : errors->genericErrors) {
        Logger::Warning("ImportError/Generic: " + text, TAG);
    }
    // Unlike the loops above, a joined list needs its own emptiness check, or the label would be
    // logged with nothing after it.
    if (!errors->missingTags.empty()) {
        Logger::Warning("ImportError/MissingTags: " + Join(errors->missingTags, ", "), TAG);
    }
    if (!errors->missingLayers.empty()) {
        Logger::Warning("ImportError/MissingLayers: " + Join(errors->missingLayers, ", "), TAG);
    }
    if (!errors->missingSortingLayers.empty()) {
        Logger::Warning("ImportError/MissingSortingLayers: " + Join(errors->missingSortingLayers, ", "), TAG);
    }
}

void MapDebugLogger::LogInstantiatedMap(Engine::Scene::GameObject* mapRoot) {
    if (!EnableLogs || mapRoot == nullptr) {
        return;
    }
    const std::string rootName = mapRoot->Name();
    Logger::Info("--- Map '" + rootName + "' instance check ---", TAG);

    // A root without this component skips the whole block, import errors included, and the checks
    // below still run.
    if (const auto* map = mapRoot->GetComponent<Engine::Tiled::TiledMapInstance>()) {
        const Engine::Tiled::ImportErrors* errors = map->importErrors.get();
        Logger::Info(
            Format("TiledMap: version={0}, tiled={1}, ", map->version, map->tiledVersion) +
                Format("size={0}x{1}, tile={2}x{3}, ", map->width, map->height, map->tileWidth,
                       map->tileHeight) +
                Format("importErrors='{0}'", errors != nullptr ? errors->Summary() : std::string("null")),
            TAG);
        LogImportErrors(errors);
    }

    const auto tilemaps = mapRoot->GetComponentsInChildren<Engine::Render::Tilemap>(true);
    Logger::Info(Format("Tilemaps under root: {0}", tilemaps.size()), TAG);
    for (const auto* tilemap : tilemaps) {
        const Engine::Render::BoundsInt bounds = tilemap->CellBounds();
        std::size_t tiles = 0;
        std::size_t valid = 0;
        std::size_t missing = 0;
        // The upper bounds are exclusive: xMin 0 and xMax 3 visit columns 0, 1 and 2. Only z = 0
        // is looked at, so tiles on other levels are not counted even though the logged size
        // includes z.
        for (int x = bounds.xMin(); x < bounds.xMax(); ++x) {
            for (int y = bounds.yMin(); y < bounds.yMax(); ++y) {
                const Engine::Render::Tile* tile = tilemap->GetTile({x, y, 0});
                if (tile == nullptr) {
                    continue;
                }
                ++tiles;
                // A tile lands in exactly one of the two counters, so they add up to tiles: 5
                // tiles of which 1 lacks a sprite give validSprites=4, nullSprites=1. A non-zero
                // nullSprites marks tiles that exist but have no image to show.
                ++(tile->sprite ? valid : missing);
            }
        }
        Logger::Info(Format("  Tilemap '{0}': bounds={1}, tiles={2}, ", tilemap->gameObject().Name(),
                            SizeText(bounds.size), tiles) +
                         Format("validSprites={0}, nullSprites={1}", valid, missing),
                     TAG);
    }

    const auto renderers = mapRoot->GetComponentsInChildren<Engine::Render::TilemapRenderer>(true);
    Logger::Info(Format("TilemapRenderers: {0}", renderers.size()), TAG);
    for (const auto* renderer : renderers) {
        const auto& material = renderer->SharedMaterial();
        const std::string materialName = material ? material->name : "<null>";
        // A missing material and a material without a shader both end as "<no shader>"; the
        // material name tells them apart, being "<null>" in the first case.
        const std::string shaderName =
            material && material->shader ? material->shader->Name() : "<no shader>";
        Logger::Info(Format("  TilemapRenderer '{0}': material='{1}', shader='{2}', ",
                            renderer->gameObject().Name(), materialName, shaderName) +
                         Format("sortLayer='{0}', sortOrder={1}, mode={2}", renderer->SortingLayerName(),
                                renderer->SortingOrder(), Engine::Render::ToText(renderer->Mode())),
                     TAG);
    }

    // The first textured sprite stands for the whole map: tilemaps are taken in order and cells
    // column by column, so further textures on other tiles are not reported.
    const Engine::Render::TextureAsset* atlas = nullptr;
    for (const auto* tilemap : tilemaps) {
        const Engine::Render::BoundsInt bounds = tilemap->CellBounds();
        // Testing atlas in both conditions ends the two cell loops at once; the outer loop needs
        // the separate break below.
        for (int x = bounds.xMin(); x < bounds.xMax() && atlas == nullptr; ++x) {
            for (int y = bounds.yMin(); y < bounds.yMax() && atlas == nullptr; ++y) {
                const Engine::Render::Sprite* sprite = tilemap->GetSprite({x, y, 0});
                if (sprite != nullptr && sprite->texture) {
                    atlas = sprite->texture.get();
                }
            }
        }
        if (atlas != nullptr) {
            break;
        }
    }
    if (atlas != nullptr) {
        Logger::Info(Format("Atlas texture: name='{0}', size={1}x{2}, ", atlas->Name(), atlas->Width(),
                            atlas->Height()) +
                         Format("filterMode={0}, format={1}, ", atlas->filterMode, atlas->format) +
                         Format("mips={0}, aniso={1}, wrap={2}", atlas->mipmapCount, atlas->anisoLevel,
                                atlas->wrapMode),
                     TAG);
    } else {
        // Reached also when the map has no tilemaps at all, not only when sprites lack textures.
        Logger::Warning("Atlas texture не найдена ни в одном tilemap (нет валидных спрайтов?)", TAG);
    }

    const auto sprites = mapRoot->GetComponentsInChildren<Engine::Render::SpriteRenderer>(true);
    if (!sprites.empty()) {
        Logger::Info(Format("SpriteRenderers: {0}", sprites.size()), TAG);
        // Eight renderers give entries [0] to [4] and then "... and 3 more".
        constexpr std::size_t LISTED = 5;
        for (std::size_t i = 0; i < sprites.size() && i < LISTED; ++i) {
            const auto& sprite = sprites[i]->GetSprite();
            const std::string spriteName = sprite ? sprite->name : "<null>";
            // The sprite is tested before its texture, so a null sprite is not dereferenced; both
            // cases show the texture as "<null>".
            const std::string textureName = sprite && sprite->texture ? sprite->texture->Name() : "<null>";
            Logger::Info(Format("  [{0}] '{1}': sprite='{2}', texture='{3}', ", i,
                                sprites[i]->gameObject().Name(), spriteName, textureName) +
                             Format("isVisible={0}", sprites[i]->IsVisible()),
                         TAG);
        }
        if (sprites.size() > LISTED) {
            Logger::Debug(Format("  ... and {0} more", sprites.size() - LISTED), TAG);
        }
    }
    Logger::Info("--- end Map '" + rootName + "' check ---", TAG);
}

}  // namespace Maps
