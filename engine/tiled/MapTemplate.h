#pragma once
#include "engine/render/TextureAsset.h"
#include "engine/render/Tile.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/TmxImporter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Tiled {

// The tiles of an imported map, made once per import and shared by every instance: one tile asset per
// gid of each tileset (sprites cut from the tileset image, or each tile's own image), textures decoded
// from the resolver's files. Tiles whose picture is missing have no sprite.
struct MapTiles {
    struct TilesetTiles {
        std::uint32_t firstGid = 1;
        std::string name;
        std::vector<std::shared_ptr<Engine::Render::Tile>> byLocalId;
    };
    std::vector<TilesetTiles> tilesets;
    std::vector<std::shared_ptr<Engine::Render::TextureAsset>> textures;
    // The pictures of image layers by their root-relative path (null when missing).
    std::map<std::string, std::shared_ptr<Engine::Render::TextureAsset>> images;

    // The tile of a gid (flags ignored), or null.
    std::shared_ptr<Engine::Render::Tile> TileFor(std::uint32_t gid) const;
};

// Bounds on the pictures a map's tilesets decode (from a downloaded file, so checked before decoding).
inline constexpr std::int64_t MAX_TILESET_IMAGE_PIXELS = 4096LL * 4096LL;
// Tile ids of an image collection index a table, so they are bounded too.
inline constexpr std::uint32_t MAX_COLLECTION_TILE_ID = 65536;

// Makes the tiles of an imported map. Pictures that cannot be decoded, and tiles that lie outside their
// tileset's picture, are recorded in errors (missing dependency, missing tile sprites).
MapTiles BuildMapTiles(const Map& map, const FileResolver& resolver, ImportErrors& errors);

// A template that places an imported map as scene objects, in world units of one unit per cell with y
// up and the map's top-left corner at the origin: the editor's row r of cells is cell row −1 − r, so
// the top row is y = −1 and a finite map covers x 0..width, y −height..0 (an infinite map's chunks
// follow the same rule wherever they lie):
// - the root carries TiledMapInstance (map facts and the shared import-error record) and the map's
//   custom properties;
// - a child "Grid" with a 1 × 1 Grid holds one object per layer, in drawing order;
// - a tile layer object has a Tilemap (cells with their flip flags; an invisible layer gets a fully
//   transparent colour) and a TilemapRenderer on sorting layer "Default" with the layer's index as its
//   order and the default sprite material;
// - an object layer's object holds one object per map object, named as in the map, with its custom
//   properties (TiledCustomProperties) and a collider of its shape: a box for a rectangle, a circle or
//   a polygon for an ellipse, a polygon for a polygon; points, polylines and texts get none, tile
//   objects get a SpriteRenderer;
// - an image layer gets a SpriteRenderer with its picture.
Engine::Scene::SceneManager::Template MakeMapTemplate(std::shared_ptr<const ImportResult> imported,
                                                      std::shared_ptr<const MapTiles> tiles);

}  // namespace Engine::Tiled
