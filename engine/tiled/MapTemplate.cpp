/*
 * Builds the scene objects of an imported map in two stages. BuildMapTiles runs once per map: it
 * decodes each picture once, cuts the tilesets into tiles and records what is missing.
 * MakeMapTemplate then wraps the import and the tiles in shared data and returns a function, and
 * each call of it runs a Builder that creates the objects under a given root. The errors must be
 * complete before MakeMapTemplate, which decides there whether instances get a record. One map
 * tile is one world unit, and y is negated because map pixels count downwards.
 */
#include "engine/tiled/MapTemplate.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/platform/Images.h"
#include "engine/render/Material.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tiled/TiledMapInstance.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string_view>

namespace Engine::Tiled {
namespace {

using Engine::Render::Sprite;
using Engine::Render::TextureAsset;
using Engine::Render::Tile;

// Only the last extension goes: "art/tree.v2.png" gives "tree.v2". A file whose only dot comes
// first, such as ".png", keeps its whole name.
std::string StemOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// The colour of an image's "trans" key ("ff00ff", "#ff00ff"); nothing when it is not one.
std::optional<std::array<std::uint8_t, 3>> ColourKey(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i * 2, text.data() + i * 2 + 2, value, 16);
        // The end check refuses a half-read pair: in "1g" the parse succeeds with 1 but stops
        // after one character. "ff00ff" gives 255, 0, 255.
        if (error != std::errc() || end != text.data() + i * 2 + 2) {
            return std::nullopt;
        }
        colour[i] = static_cast<std::uint8_t>(value);
    }
    return colour;
}

// Reads and decodes one picture. A failure gives null and an entry in errors, so the rest of the
// map can still be built.
std::shared_ptr<TextureAsset> Decode(const std::string& path, const std::string& trans,
                                     const FileResolver& resolver, ImportErrors& errors) {
    const auto bytes = resolver ? resolver(path) : std::nullopt;
    if (!bytes) {
        // A path is listed once, however often it is asked for.
        if (std::find(errors.missingDependencies.begin(), errors.missingDependencies.end(), path) ==
            errors.missingDependencies.end()) {
            errors.missingDependencies.push_back(path);
        }
        return nullptr;
    }
    std::string reason;
    // The pixel limit makes an oversized picture fail here like an undecodable one, with the
    // reason passed on.
    auto decoded = Engine::Platform::Images::Decode(*bytes, &reason, MAX_TILESET_IMAGE_PIXELS);
    if (!decoded) {
        errors.dependencyErrors.push_back({path, {"picture cannot be decoded: " + reason}});
        return nullptr;
    }
    Engine::Platform::Image image = std::move(*decoded);
    if (!trans.empty()) {
        // The editor draws every pixel of the key colour transparent, whatever its alpha.
        const auto key = ColourKey(trans);
        // A malformed key is reported but does not cost the picture: the texture is still made,
        // with its alpha as decoded.
        if (!key) {
            errors.dependencyErrors.push_back(
                {path, {"colour key \"" + trans + "\" is not RRGGBB; ignored"}});
        } else {
            // Four bytes a pixel, red, green, blue, alpha. Only an exact match of the three
            // colours is cleared, and the colour bytes themselves stay.
            for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
                if (image.rgba[at] == (*key)[0] && image.rgba[at + 1] == (*key)[1] &&
                    image.rgba[at + 2] == (*key)[2]) {
                    image.rgba[at + 3] = 0;
                }
            }
        }
    }
    return std::make_shared<TextureAsset>(StemOf(path), std::move(image));
}

// The three flip bits are independent, so a gid can carry several and the result is their
// combination.
std::uint8_t FlipOf(std::uint32_t gid) {
    std::uint8_t flip = Engine::Render::TileFlip::NONE;
    if ((gid & Gid::FLIPPED_HORIZONTALLY) != 0) {
        flip |= Engine::Render::TileFlip::HORIZONTAL;
    }
    if ((gid & Gid::FLIPPED_VERTICALLY) != 0) {
        flip |= Engine::Render::TileFlip::VERTICAL;
    }
    if ((gid & Gid::FLIPPED_DIAGONALLY) != 0) {
        flip |= Engine::Render::TileFlip::DIAGONAL;
    }
    return flip;
}

// Everything an instance needs, shared by all instances of one template.
struct TemplateData {
    std::shared_ptr<const ImportResult> imported;
    std::shared_ptr<const MapTiles> tiles;
    // Null when the import had no errors; otherwise it points into imported and shares its
    // ownership.
    std::shared_ptr<const ImportErrors> errors;
};

// Creates one instance of the map. It keeps references to the template data and owns none of it,
// so it must not outlive that data; MakeMapTemplate uses it as a temporary within a single call.
class Builder {
public:
    explicit Builder(const TemplateData& templateData)
        : data(templateData),
          map(templateData.imported->map),
          unitX(static_cast<float>(map.tileWidth)),
          unitY(static_cast<float>(map.tileHeight)) {}

    void Build(Engine::Scene::GameObject& root) {
        auto& instance = root.AddComponent<TiledMapInstance>();
        instance.version = map.version;
        instance.tiledVersion = map.tiledVersion;
        instance.width = map.width;
        instance.height = map.height;
        instance.tileWidth = map.tileWidth;
        instance.tileHeight = map.tileHeight;
        instance.infinite = map.infinite;
        instance.importErrors = data.errors;
        root.AddComponent<TiledCustomProperties>().properties = map.properties;

        auto& grid = Engine::Scene::GameObject::Create("Grid", &root.transform());
        // Cells of one by one unit match ToWorld, which divides pixels by the tile size, so tile
        // cells and freely placed objects line up.
        grid.AddComponent<Engine::Render::Grid>().SetCellSize({1.0f, 1.0f, 0.0f});
        int order = 0;
        for (const Layer& layer : map.layers) {
            if (const auto* tiles = std::get_if<TileLayer>(&layer)) {
                BuildTileLayer(*tiles, grid, order);
            } else if (const auto* objects = std::get_if<ObjectGroup>(&layer)) {
                BuildObjectGroup(*objects, grid, order);
            } else if (const auto* image = std::get_if<ImageLayer>(&layer)) {
                BuildImageLayer(*image, grid, order);
            }
            // Counts layers of every kind, so the sorting order is the layer's index in the map
            // and later layers draw over earlier ones.
            ++order;
        }
    }

private:
    // Pixels of the map (y down) to world units (y up), the map's top-left corner at the origin.
    Vector3 ToWorld(float px, float py) const { return {px / unitX, -py / unitY, 0.0f}; }
    // The same conversion for a layer's shift: with 32-pixel tiles an offset of (16, 8) becomes
    // (0.5, -0.25).
    Vector3 OffsetOf(float offsetX, float offsetY) const { return {offsetX / unitX, -offsetY / unitY, 0.0f}; }

    void BuildTileLayer(const TileLayer& layer, Engine::Scene::GameObject& grid, int order) {
        auto& object = Engine::Scene::GameObject::Create(layer.name, &grid.transform());
        object.transform().SetLocalPosition(OffsetOf(layer.offsetX, layer.offsetY));
        auto& tilemap = object.AddComponent<Engine::Render::Tilemap>();
        // A hidden layer is still built in full and only made transparent, so its tiles are there
        // for code that looks them up or shows it later.
        tilemap.SetColor({1.0f, 1.0f, 1.0f, layer.visible ? layer.opacity : 0.0f});
        auto place = [&](int column, int row, std::uint32_t raw) {
            // Id strips the flip bits. What is left is 0 for an empty cell.
            if (Gid::Id(raw) == 0) {
                return;
            }
            // Null means no tileset has this tile. The cell stays empty here, and
            // RecordDroppedCells has already reported it.
            auto tile = data.tiles->TileFor(raw);
            if (tile) {
                // Map rows count down from the top edge at y = 0, so row 0 goes into cell -1, just
                // below that edge, and row 2 into cell -3.
                tilemap.SetTile({column, -1 - row, 0}, std::move(tile), FlipOf(raw));
            }
        };
        // A layer keeps its cells either in one block or in chunks. Both are row by row: in a
        // layer 10 wide, row 2, column 3 is gid number 23. The block must hold width times height
        // gids.
        if (layer.chunks.empty()) {
            for (int row = 0; row < layer.height; ++row) {
                for (int column = 0; column < layer.width; ++column) {
                    place(column, row,
                          layer.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                                     static_cast<std::size_t>(column)]);
                }
            }
        } else {
            for (const Chunk& chunk : layer.chunks) {
                for (int row = 0; row < chunk.height; ++row) {
                    for (int column = 0; column < chunk.width; ++column) {
                        // Cells inside a chunk count from the chunk's corner, which may be
                        // negative: column 3 of a chunk at x = -16 is map column -13.
                        place(
                            chunk.x + column, chunk.y + row,
                            chunk.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(chunk.width) +
                                       static_cast<std::size_t>(column)]);
                    }
                }
            }
        }
        auto& renderer = object.AddComponent<Engine::Render::TilemapRenderer>();
        renderer.SetSortingOrder(order);
        renderer.SetSharedMaterial(Engine::Render::Material::DefaultSprite());
        if (!layer.properties.items.empty()) {
            object.AddComponent<TiledCustomProperties>().properties = layer.properties;
        }
    }

    void BuildObjectGroup(const ObjectGroup& group, Engine::Scene::GameObject& grid, int order) {
        // The layer's offset sits on this parent object, so the positions of the objects below
        // stay relative to the layer.
        auto& layerObject = Engine::Scene::GameObject::Create(group.name, &grid.transform());
        layerObject.transform().SetLocalPosition(OffsetOf(group.offsetX, group.offsetY));
        if (!group.properties.items.empty()) {
            layerObject.AddComponent<TiledCustomProperties>().properties = group.properties;
        }
        // Objects are made in drawing order, which breaks ties between renderers of one sorting order:
        // file order, or by y for the editor's default "topdown" order.
        std::vector<const MapObject*> drawn;
        drawn.reserve(group.objects.size());
        for (const MapObject& source : group.objects) {
            drawn.push_back(&source);
        }
        // Every value but "index" sorts by y. The sort is stable, so objects at the same height
        // keep their file order. Pointers are sorted because the shared import must not change.
        if (group.drawOrder != "index") {
            std::stable_sort(drawn.begin(), drawn.end(),
                             [](const MapObject* a, const MapObject* b) { return a->y < b->y; });
        }
        // Reaches only the sprites of tile objects. Colliders are made for a hidden group too.
        const float alpha = group.visible ? group.opacity : 0.0f;
        for (const MapObject* source : drawn) {
            auto& object = Engine::Scene::GameObject::Create(source->name, &layerObject.transform());
            object.transform().SetLocalPosition(ToWorld(source->x, source->y));
            // Map rotation runs clockwise and Transform's counter-clockwise, so 90 degrees in the
            // map is -90 here.
            object.transform().SetLocalRotation(-source->rotation);
            // Added even when there are no properties, unlike on layers, so code can count on
            // finding the component on each map object.
            object.AddComponent<TiledCustomProperties>().properties = source->properties;
            AddShape(object, *source, order, alpha);
        }
    }

    // Gives the object its collider or sprite. Everything is placed relative to the object's own
    // position, which for rectangles and ellipses is the top-left corner.
    void AddShape(Engine::Scene::GameObject& object, const MapObject& source, int order, float alpha) {
        const float width = source.width / unitX;
        const float height = source.height / unitY;
        switch (source.shape) {
            case ObjectShape::Rectangle:
                // A rectangle without area gets no collider; the object remains as a plain marker
                // with its properties.
                if (width > 0.0f && height > 0.0f) {
                    auto& box = object.AddComponent<Engine::Physics::BoxCollider2D>();
                    box.SetSize({width, height});
                    // The collider's offset is its centre, half the size to the right and down
                    // from the corner. With 32-pixel tiles, 64 by 32 pixels gives size (2, 1) and
                    // offset (1, -0.5).
                    box.SetOffset({width * 0.5f, -height * 0.5f});
                }
                break;
            case ObjectShape::Ellipse:
                if (width > 0.0f && height > 0.0f) {
                    const Vector2 centre{width * 0.5f, -height * 0.5f};
                    // Compared in world units, not pixels: with tiles that are not square, an
                    // ellipse of equal pixel width and height becomes a polygon.
                    if (std::abs(width - height) < 1e-4f) {
                        auto& circle = object.AddComponent<Engine::Physics::CircleCollider2D>();
                        circle.SetRadius(width * 0.5f);
                        circle.SetOffset(centre);
                    } else {
                        // The ellipse is approximated by 16 corners, 22.5 degrees apart, starting
                        // at its right end and going counter-clockwise.
                        constexpr int SEGMENTS = 16;
                        std::vector<Vector2> points;
                        for (int i = 0; i < SEGMENTS; ++i) {
                            const float angle =
                                2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
                            points.push_back({centre.x + std::cos(angle) * width * 0.5f,
                                              centre.y + std::sin(angle) * height * 0.5f});
                        }
                        object.AddComponent<Engine::Physics::PolygonCollider2D>().SetPoints(
                            std::move(points));
                    }
                }
                break;
            case ObjectShape::Polygon: {
                std::vector<Vector2> points;
                points.reserve(source.points.size());
                for (const Point& point : source.points) {
                    // Points are relative to the object's position, so they need only the scale
                    // and the turned y axis, no offset.
                    points.push_back({point.x / unitX, -point.y / unitY});
                }
                // Fewer than three points enclose no area, so no collider is added.
                if (points.size() >= 3) {
                    object.AddComponent<Engine::Physics::PolygonCollider2D>().SetPoints(std::move(points));
                }
                break;
            }
            case ObjectShape::Tile: {
                auto tile = data.tiles->TileFor(source.gid);
                // A tile can exist without a sprite when its picture was unreadable or its
                // rectangle fell outside it. The object then stays without a renderer.
                if (tile && tile->sprite) {
                    auto& renderer = object.AddComponent<Engine::Render::SpriteRenderer>();
                    renderer.SetSprite(tile->sprite);
                    renderer.SetSortingOrder(order);
                    renderer.SetFlipX((source.gid & Gid::FLIPPED_HORIZONTALLY) != 0);
                    renderer.SetFlipY((source.gid & Gid::FLIPPED_VERTICALLY) != 0);
                    renderer.SetColor({1.0f, 1.0f, 1.0f, alpha});
                    // The object's own visibility switches the renderer off, while the group's
                    // works through alpha, so the two can be changed separately.
                    renderer.SetEnabled(source.visible);
                    // A tile object's position is its lower-left corner; its size scales the picture.
                    const Engine::Render::PixelRect& rect = tile->sprite->rect;
                    if (rect.width > 0.0f && rect.height > 0.0f && source.width > 0.0f &&
                        source.height > 0.0f) {
                        // A 16 by 16 picture on an object of 32 by 48 pixels gets scale (2, 3).
                        // The checks above avoid a division by zero and keep scale 1 for an object
                        // without a size.
                        object.transform().SetLocalScale(
                            {source.width / rect.width, source.height / rect.height, 1.0f});
                    }
                }
                break;
            }
            // These shapes get no component of their own; the object still carries its name,
            // position and properties.
            case ObjectShape::Polyline:
            case ObjectShape::Point:
            case ObjectShape::Text:
                break;
        }
    }

    void BuildImageLayer(const ImageLayer& layer, Engine::Scene::GameObject& grid, int order) {
        auto& object = Engine::Scene::GameObject::Create(layer.name, &grid.transform());
        object.transform().SetLocalPosition(ToWorld(layer.offsetX, layer.offsetY));
        if (!layer.properties.items.empty()) {
            object.AddComponent<TiledCustomProperties>().properties = layer.properties;
        }
        const auto found = data.tiles->images.find(layer.imagePath);
        // The image table holds a null for a picture that failed to decode, so both cases are
        // tested. The layer's object and properties are kept without a renderer.
        if (found == data.tiles->images.end() || !found->second) {
            return;
        }
        auto sprite = std::make_shared<Sprite>();
        sprite->name = found->second->Name();
        sprite->texture = found->second;
        sprite->rect = {0.0f, 0.0f, static_cast<float>(found->second->Width()),
                        static_cast<float>(found->second->Height())};
        // Ties the picture to the tile size: at 32 pixels per unit, a picture 128 pixels wide
        // covers four tiles.
        sprite->pixelsPerUnit = unitX;
        // The pivot is the top-left corner, since y runs upwards in the sprite. The picture then
        // hangs down from the layer's position as it does in the map.
        sprite->pivot = {0.0f, 1.0f};
        auto& renderer = object.AddComponent<Engine::Render::SpriteRenderer>();
        renderer.SetSprite(std::move(sprite));
        renderer.SetSortingOrder(order);
        renderer.SetColor({1.0f, 1.0f, 1.0f, layer.visible ? layer.opacity : 0.0f});
    }

    // The order of these members matters: the constructor sets map from data, and the units from
    // map.
    const TemplateData& data;
    const Map& map;
    float unitX;
    float unitY;
};

// Cells and tile objects whose tile does not exist (no tileset holds the gid, or it lies beyond its
// tileset's tiles) draw nothing: each layer's and object's are recorded, with the first cell named.
void RecordDroppedCells(const Map& map, const MapTiles& tiles, ImportErrors& errors) {
    // An empty cell is not missing. A tile without a sprite is not either, because TileFor still
    // returns it and the picture's failure is recorded elsewhere.
    auto missing = [&tiles](std::uint32_t raw) { return Gid::Id(raw) != 0 && !tiles.TileFor(raw); };
    for (const Layer& layer : map.layers) {
        if (const auto* tileLayer = std::get_if<TileLayer>(&layer)) {
            std::size_t count = 0;
            std::string first;
            auto check = [&](int column, int row, std::uint32_t raw) {
                if (missing(raw)) {
                    // Only the first cell is described and the rest are counted, so a layer with
                    // thousands of bad cells gives one message.
                    if (count++ == 0) {
                        first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") gid " +
                                std::to_string(Gid::Id(raw));
                    }
                }
            };
            if (tileLayer->chunks.empty()) {
                for (std::size_t i = 0; i < tileLayer->gids.size(); ++i) {
                    // At least 1, so a layer with no valid width cannot divide by zero. With width
                    // 10, gid number 23 is column 3, row 2.
                    const auto width = static_cast<std::size_t>(std::max(tileLayer->width, 1));
                    check(static_cast<int>(i % width), static_cast<int>(i / width), tileLayer->gids[i]);
                }
            } else {
                for (const Chunk& chunk : tileLayer->chunks) {
                    for (std::size_t i = 0; i < chunk.gids.size(); ++i) {
                        const auto width = static_cast<std::size_t>(std::max(chunk.width, 1));
                        // Adding the chunk's corner reports map cells, the same coordinates that
                        // BuildTileLayer places tiles by.
                        check(chunk.x + static_cast<int>(i % width), chunk.y + static_cast<int>(i / width),
                              chunk.gids[i]);
                    }
                }
            }
            if (count > 0) {
                errors.genericErrors.push_back(
                    "layer '" + tileLayer->name + "': " + std::to_string(count) +
                    " cells name a tile that does not exist and are empty (first " + first + ")");
            }
        } else if (const auto* group = std::get_if<ObjectGroup>(&layer)) {
            for (const MapObject& object : group->objects) {
                // The gid has a meaning only for tile objects, so other shapes are passed over.
                if (object.shape == ObjectShape::Tile && missing(object.gid)) {
                    errors.genericErrors.push_back("object '" + object.name + "' (id " +
                                                   std::to_string(object.id) + ") in layer '" + group->name +
                                                   "': gid " + std::to_string(Gid::Id(object.gid)) +
                                                   " names a tile that does not exist; drawn as nothing");
                }
            }
        }
    }
}

}  // namespace

// Finds the tile for a raw gid, flip bits included. Null means the gid is 0, belongs to no tileset
// or has no tile there.
std::shared_ptr<Tile> MapTiles::TileFor(std::uint32_t gid) const {
    const std::uint32_t id = Gid::Id(gid);
    const TilesetTiles* owner = nullptr;
    // The last tileset that starts at or below the id wins, which relies on tilesets being in
    // ascending order of firstGid. With starts 1 and 101, gid 105 is tile 4 of the second.
    for (const TilesetTiles& tileset : tilesets) {
        if (tileset.firstGid <= id) {
            owner = &tileset;
        }
    }
    if (owner == nullptr) {
        return nullptr;
    }
    const std::uint32_t local = id - owner->firstGid;
    // An id past the owner's tiles gives null; an earlier tileset is not tried.
    return local < owner->byLocalId.size() ? owner->byLocalId[local] : nullptr;
}

// Tilesets come first, then image layers, then the check for dropped cells. Problems go into
// errors, and the result is usable even when pictures are missing.
MapTiles BuildMapTiles(const Map& map, const FileResolver& resolver, ImportErrors& errors) {
    MapTiles tiles;
    // Remembers failures as null too, so a picture shared by many tiles is read once and its error
    // recorded once.
    std::map<std::string, std::shared_ptr<TextureAsset>> decoded;
    auto textureAt = [&](const std::string& path, const std::string& trans) {
        auto found = decoded.find(path);
        if (found == decoded.end()) {
            found = decoded.emplace(path, Decode(path, trans, resolver, errors)).first;
            // Only decoded pictures are listed, in order of first use; the list becomes the map's
            // texture sub-assets.
            if (found->second) {
                tiles.textures.push_back(found->second);
            }
        }
        return found->second;
    };
    // The map's tile width, not the tileset's, so tiles larger than the map's grid cover more than
    // one cell: 64 pixels on a 32-pixel map are two units.
    const float pixelsPerUnit = static_cast<float>(map.tileWidth);
    for (const Tileset& tileset : map.tilesets) {
        MapTiles::TilesetTiles entry;
        entry.firstGid = tileset.firstGid;
        entry.name = tileset.name;
        std::vector<std::uint32_t> missing;
        // Makes a tile in every case and gives it a sprite only when its rectangle fits the
        // picture. The gid therefore stays known, and its cell is not reported as naming no tile.
        auto makeTile = [&](std::uint32_t localId, std::shared_ptr<TextureAsset> texture,
                            Engine::Render::PixelRect rect) {
            auto tile = std::make_shared<Tile>();
            tile->name = tileset.name + "_" + std::to_string(localId);
            // The whole rectangle must lie in the picture: at x = 48 with width 32 it ends at 80,
            // so a texture 64 pixels wide refuses it.
            const bool inside = texture && rect.width > 0.0f && rect.height > 0.0f && rect.x >= 0.0f &&
                                rect.y >= 0.0f &&
                                rect.x + rect.width <= static_cast<float>(texture->Width()) &&
                                rect.y + rect.height <= static_cast<float>(texture->Height());
            if (inside) {
                auto sprite = std::make_shared<Sprite>();
                sprite->name = tile->name;
                sprite->texture = std::move(texture);
                sprite->rect = rect;
                sprite->pixelsPerUnit = pixelsPerUnit;
                // The tileset's offset shifts the picture (x right, y down in pixels); a sprite drawn
                // at its pivot moves by the opposite fraction of its size.
                sprite->pivot = {-static_cast<float>(tileset.tileOffsetX) / rect.width,
                                 static_cast<float>(tileset.tileOffsetY) / rect.height};
                tile->sprite = std::move(sprite);
                // The same shift in world units: an offset of (8, 4) at 32 pixels per unit is
                // (0.25, -0.125), and for a 32 by 32 tile the pivot above is (-0.25, 0.125).
                tile->offset = {static_cast<float>(tileset.tileOffsetX) / pixelsPerUnit,
                                -static_cast<float>(tileset.tileOffsetY) / pixelsPerUnit};
            } else if (texture) {
                // Recorded only when there is a picture that the tile does not fit. Without a
                // picture, Decode has already reported the cause.
                missing.push_back(localId);
            }
            return tile;
        };
        if (!tileset.IsImageCollection()) {
            auto texture = textureAt(tileset.imagePath, tileset.imageTrans);
            // A negative count becomes no tiles, and at least one column keeps the division below
            // valid.
            const int count = std::max(tileset.tileCount, 0);
            const int columns = std::max(tileset.columns, 1);
            entry.byLocalId.reserve(static_cast<std::size_t>(count));
            for (int id = 0; id < count; ++id) {
                // The margin is paid once, the spacing between tiles. With 16-pixel tiles, 4
                // columns, margin 1 and spacing 2, tile 5 is column 1, row 1, so x and y are both
                // 1 + 18 = 19.
                const Engine::Render::PixelRect rect{
                    static_cast<float>(tileset.margin +
                                       (id % columns) * (tileset.tileWidth + tileset.spacing)),
                    static_cast<float>(tileset.margin +
                                       (id / columns) * (tileset.tileHeight + tileset.spacing)),
                    static_cast<float>(tileset.tileWidth), static_cast<float>(tileset.tileHeight)};
                entry.byLocalId.push_back(makeTile(static_cast<std::uint32_t>(id), texture, rect));
            }
        } else {
            // One past the highest usable id, which is the size the list needs so that a local id
            // can index it directly.
            std::uint32_t highest = 0;
            for (const TileDefinition& definition : tileset.tiles) {
                // The limit bounds the list's size, since a single huge id would otherwise make it
                // as long as that id.
                if (definition.id < MAX_COLLECTION_TILE_ID) {
                    highest = std::max(highest, definition.id + 1);
                } else {
                    errors.genericErrors.push_back("tileset '" + tileset.name + "': tile id " +
                                                   std::to_string(definition.id) + " is out of range");
                }
            }
            // Ids that no definition fills stay null: with ids 0 and 3 the list has four entries,
            // and 1 and 2 are gaps.
            entry.byLocalId.resize(highest);
            for (const TileDefinition& definition : tileset.tiles) {
                // Definitions without a picture leave their entry null. The size test drops the
                // ids reported above as out of range.
                if (definition.imagePath.empty() || definition.id >= entry.byLocalId.size()) {
                    continue;
                }
                auto texture = textureAt(definition.imagePath, definition.imageTrans);
                // The decoded picture's real size is preferred to the declared one, so a wrong
                // declaration does not crop the tile or push it out of bounds.
                const Engine::Render::PixelRect rect{
                    0.0f, 0.0f, static_cast<float>(texture ? texture->Width() : definition.imageWidth),
                    static_cast<float>(texture ? texture->Height() : definition.imageHeight)};
                entry.byLocalId[definition.id] = makeTile(definition.id, texture, rect);
            }
        }
        if (!missing.empty()) {
            // An image collection has no picture of its own, so its record goes by the tileset's
            // name.
            errors.missingTileSprites.push_back(
                {tileset.imagePath.empty() ? tileset.name : tileset.imagePath, std::move(missing)});
        }
        tiles.tilesets.push_back(std::move(entry));
    }
    for (const Layer& layer : map.layers) {
        if (const auto* image = std::get_if<ImageLayer>(&layer);
            image != nullptr && !image->imagePath.empty()) {
            // A failed picture is stored as null, and users of this table must test for that as
            // well as for an absent path.
            tiles.images[image->imagePath] = textureAt(image->imagePath, image->imageTrans);
        }
    }
    // Must come after the tilesets are filled, because it asks TileFor about each cell.
    RecordDroppedCells(map, tiles, errors);
    return tiles;
}

// The returned function shares the data with its copies and can be called repeatedly, each call
// building a separate set of objects on the same tiles and textures.
Engine::Scene::SceneManager::Template MakeMapTemplate(std::shared_ptr<const ImportResult> imported,
                                                      std::shared_ptr<const MapTiles> tiles) {
    auto data = std::make_shared<TemplateData>();
    // A clean import has no record at all, as the importer only keeps one when something went wrong.
    if (!imported->errors.Empty()) {
        // Shares the import's ownership while pointing at its errors. It has to be taken before
        // imported is moved from below.
        data->errors = std::shared_ptr<const ImportErrors>(imported, &imported->errors);
    }
    data->imported = std::move(imported);
    data->tiles = std::move(tiles);
    return [data](Engine::Scene::GameObject& root) { Builder(*data).Build(root); };
}

}  // namespace Engine::Tiled
