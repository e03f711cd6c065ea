/*
 * Turns the text of a TMX map into a Map plus a record of what went wrong. Run parses the XML,
 * reads the tilesets, sorts them and then walks the layers, whose objects may pull in templates
 * and through them further tilesets. Damage to the map itself, or a limit exceeded, throws
 * ImportFailed; a missing or malformed file that the map refers to is recorded in the result's
 * errors and the import goes on. Every referenced file is fetched through the resolver by a path
 * that ResolveRelativePath has first reduced to a root-relative one.
 */
#include "engine/tiled/TmxImporter.h"

#include "engine/core/Base64.h"
#include "engine/core/Text.h"

#include <zlib.h>
#include <zstd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

namespace Engine::Tiled {
namespace {

// "maps/a.tsx" gives "maps"; a path without a slash gives the empty string, which stands for the
// root.
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// ---- Layer data -------------------------------------------------------------------------------------

// Tiled wraps layer data in lines and indents it; the white space is not part of the base64.
std::vector<std::uint8_t> DecodeBase64(std::string_view text, const std::string& where) {
    // The decoder is handed one unbroken run of characters, so white space is dropped wherever it
    // occurs, not just at the ends.
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (!Engine::Text::IsSpace(c)) {
            compact += c;
        }
    }
    std::optional<std::vector<std::uint8_t>> bytes = Engine::Base64::Decode(compact);
    if (!bytes) {
        throw ImportFailed(where + ": invalid base64 data");
    }
    return std::move(*bytes);
}

// Inflates zlib or gzip data into exactly expectedBytes; more or less is an error.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& input, std::size_t expectedBytes,
                                  const std::string& where) {
    // The spare byte exposes data that is too long: output for even one extra byte makes produced
    // differ from expectedBytes, while the buffer never grows beyond what the layer needs.
    std::vector<std::uint8_t> out(expectedBytes + 1);
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {  // +32: detect zlib or gzip headers
        throw ImportFailed(where + ": cannot start inflating");
    }
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, so any status but Z_STREAM_END means the
    // input was cut short, damaged or too large for the buffer.
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    // Released before the check below, so that the throw does not leak the stream's state.
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced != expectedBytes) {
        throw ImportFailed(where + ": compressed data does not hold the layer's cells");
    }
    out.resize(produced);
    return out;
}

// Decompresses one zstd frame into exactly expectedBytes, with the same rule as Inflate: more or
// less is an error.
std::vector<std::uint8_t> DecompressZstd(const std::vector<std::uint8_t>& input, std::size_t expectedBytes,
                                         const std::string& where) {
    // A frame may state its decompressed size in its header. A wrong one is refused before
    // anything is allocated; a frame that states none passes here and is judged by what it really
    // produces.
    const unsigned long long declared = ZSTD_getFrameContentSize(input.data(), input.size());
    if (declared == ZSTD_CONTENTSIZE_ERROR || (declared != ZSTD_CONTENTSIZE_UNKNOWN &&
                                               declared != static_cast<unsigned long long>(expectedBytes))) {
        throw ImportFailed(where + ": zstd data does not hold the layer's cells");
    }
    std::vector<std::uint8_t> out(expectedBytes + 1);
    const std::size_t produced = ZSTD_decompress(out.data(), out.size(), input.data(), input.size());
    if (ZSTD_isError(produced) || produced != expectedBytes) {
        throw ImportFailed(where + ": zstd data does not hold the layer's cells");
    }
    out.resize(produced);
    return out;
}

// Reads exactly expectedCount unsigned decimal numbers. The values are raw gids with their flags,
// so 2147483649 (0x80000001) is tile 1 flipped horizontally and needs the full 32 bits.
std::vector<std::uint32_t> ParseCsv(std::string_view text, std::size_t expectedCount,
                                    const std::string& where) {
    std::vector<std::uint32_t> gids;
    gids.reserve(expectedCount);
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    while (cursor < end) {
        // Commas and white space are skipped as one run, so line breaks and a comma after the last
        // number are harmless, and an empty field between two commas adds no cell.
        while (cursor < end &&
               (*cursor == ',' || *cursor == ' ' || *cursor == '\n' || *cursor == '\r' || *cursor == '\t')) {
            ++cursor;
        }
        if (cursor >= end) {
            break;
        }
        std::uint32_t value = 0;
        const auto [next, error] = std::from_chars(cursor, end, value);
        // A minus sign, a letter or a number above 32 bits ends up here, since from_chars accepts
        // none of them for an unsigned value.
        if (error != std::errc() || next == cursor) {
            throw ImportFailed(where + ": malformed CSV cell data");
        }
        // Tested before the push, so that overlong data stops at the layer's size instead of
        // growing the vector.
        if (gids.size() == expectedCount) {
            throw ImportFailed(where + ": more CSV cells than the layer holds");
        }
        gids.push_back(value);
        cursor = next;
    }
    if (gids.size() != expectedCount) {
        throw ImportFailed(where + ": " + std::to_string(gids.size()) + " CSV cells for a layer of " +
                           std::to_string(expectedCount));
    }
    return gids;
}

// Decodes the cells of a data element, or of a chunk prepared to look like one, into expectedCount
// raw gids. The caller must have bounded expectedCount already, because the buffers here are sized
// from it.
std::vector<std::uint32_t> DecodeCells(const pugi::xml_node& data, std::size_t expectedCount,
                                       const std::string& where) {
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    if (encoding == "csv") {
        return ParseCsv(data.text().get(), expectedCount, where);
    }
    if (encoding == "base64") {
        std::vector<std::uint8_t> bytes = DecodeBase64(data.text().get(), where);
        // Each cell takes four bytes once decoded.
        const std::size_t expectedBytes = expectedCount * 4;
        if (compression == "zlib" || compression == "gzip") {
            bytes = Inflate(bytes, expectedBytes, where);
        } else if (compression == "zstd") {
            bytes = DecompressZstd(bytes, expectedBytes, where);
        } else if (!compression.empty()) {
            throw ImportFailed(where + ": unsupported compression \"" + compression + "\"");
        }
        // Uncompressed base64 has had no length check until now, and the loop below reads four
        // bytes for each expected cell without looking at the size.
        if (bytes.size() != expectedBytes) {
            throw ImportFailed(where + ": base64 data does not hold the layer's cells");
        }
        std::vector<std::uint32_t> gids(expectedCount);
        for (std::size_t i = 0; i < expectedCount; ++i) {
            // Cells are stored with the low byte first and put together by shifts, so the result
            // does not depend on the machine's byte order: 05 00 00 80 becomes 0x80000005, tile 5
            // flipped horizontally.
            gids[i] = static_cast<std::uint32_t>(bytes[i * 4]) |
                      (static_cast<std::uint32_t>(bytes[i * 4 + 1]) << 8) |
                      (static_cast<std::uint32_t>(bytes[i * 4 + 2]) << 16) |
                      (static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24);
        }
        return gids;
    }
    // No encoding means one <tile> element per cell, and a missing gid attribute reads as 0, an
    // empty cell.
    if (encoding.empty()) {
        std::vector<std::uint32_t> gids;
        gids.reserve(expectedCount);
        for (const pugi::xml_node& tile : data.children("tile")) {
            if (gids.size() == expectedCount) {
                throw ImportFailed(where + ": more tiles than the layer holds");
            }
            gids.push_back(static_cast<std::uint32_t>(tile.attribute("gid").as_ullong()));
        }
        // Unlike the other encodings, a short list is accepted here: the remaining cells become
        // empty.
        gids.resize(expectedCount, 0);
        return gids;
    }
    throw ImportFailed(where + ": unsupported encoding \"" + encoding + "\"");
}

// ---- Elements ---------------------------------------------------------------------------------------

// Reads the properties below owner, appending to properties; a member of a class property is kept as
// "property.member", so that nothing it holds is lost.
void ReadPropertiesInto(const pugi::xml_node& owner, const std::string& prefix, Properties& properties) {
    for (const pugi::xml_node& property : owner.child("properties").children("property")) {
        Property item;
        item.name = prefix + property.attribute("name").as_string();
        item.type = property.attribute("type") ? property.attribute("type").as_string() : "string";
        // The class property itself gets no entry, only its members do: "hp" inside "stats"
        // becomes "stats.hp", and deeper nesting adds further prefixes.
        if (item.type == "class") {
            ReadPropertiesInto(property, item.name + ".", properties);
            continue;
        }
        // Multi-line strings are stored as the element's text instead of a value attribute.
        item.value =
            property.attribute("value") ? property.attribute("value").as_string() : property.text().get();
        properties.items.push_back(std::move(item));
    }
}

Properties ReadProperties(const pugi::xml_node& owner) {
    Properties properties;
    ReadPropertiesInto(owner, "", properties);
    return properties;
}

// Properties of an object made from a template: the template's, each replaced by the object's own of
// the same name, then the object's others.
Properties MergeProperties(Properties base, const Properties& own) {
    // Replacing in place keeps the template's order and takes over the type along with the value.
    // Members of class properties are already flattened to dotted names, so an object can override
    // one member and inherit the rest.
    for (const Property& property : own.items) {
        auto found = std::find_if(base.items.begin(), base.items.end(),
                                  [&property](const Property& item) { return item.name == property.name; });
        if (found != base.items.end()) {
            *found = property;
        } else {
            base.items.push_back(property);
        }
    }
    return base;
}

// An attribute of an object, or of its template when the object does not set it.
pugi::xml_attribute AttributeOf(const pugi::xml_node& node, const pugi::xml_node& templateNode,
                                const char* name) {
    // A null templateNode is fine: pugixml returns a null attribute from it, which then reads as
    // the default that the caller passes.
    const pugi::xml_attribute own = node.attribute(name);
    return own ? own : templateNode.attribute(name);
}

// Tells whether a node says what shape it has. A plain rectangle has no child element for it, so
// false means "rectangle, or left to the template".
bool HasShape(const pugi::xml_node& node) {
    return node.child("ellipse") || node.child("point") || node.child("text") || node.child("polygon") ||
           node.child("polyline");
}

std::string ClassOf(const pugi::xml_node& node) {
    // Tiled 1.8 writes "type"; later versions write "class".
    return node.attribute("class") ? node.attribute("class").as_string() : node.attribute("type").as_string();
}

// The object's own attribute wins even when its text is empty; the template is asked only when
// neither spelling is present.
std::string ClassOf(const pugi::xml_node& node, const pugi::xml_node& templateNode) {
    if (node.attribute("class") || node.attribute("type")) {
        return ClassOf(node);
    }
    return templateNode ? ClassOf(templateNode) : std::string();
}

// Carries the state of one import: the result being filled, the object count and the templates
// read so far. Run works once per instance, because it adds to that state and moves the result out
// at the end.
class Importer {
public:
    // The resolver and the limits are kept by reference and must outlive the importer; the folder
    // is copied.
    Importer(const FileResolver& fileResolver, const ImportLimits& importLimits, std::string_view mapFolder)
        : resolver(fileResolver), limits(importLimits), baseFolder(mapFolder) {}

    // Reads the map element first and refuses what cannot be imported at all, then goes through
    // tilesets and layers in that order.
    ImportResult Run(std::string_view tmxText) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(tmxText.data(), tmxText.size());
        if (!parsed) {
            throw ImportFailed(std::string("map is not well-formed XML: ") + parsed.description() +
                               " at offset " + std::to_string(parsed.offset));
        }
        const pugi::xml_node mapNode = document.child("map");
        if (!mapNode) {
            throw ImportFailed("document has no <map> element");
        }
        Map& map = result.map;
        map.version = mapNode.attribute("version").as_string();
        map.tiledVersion = mapNode.attribute("tiledversion").as_string();
        map.orientation = mapNode.attribute("orientation").as_string("orthogonal");
        map.renderOrder = mapNode.attribute("renderorder").as_string("right-down");
        if (map.orientation != "orthogonal") {
            throw ImportFailed("map orientation \"" + map.orientation +
                               "\" is not supported (orthogonal only): save the map as orthogonal");
        }
        map.width = mapNode.attribute("width").as_int();
        map.height = mapNode.attribute("height").as_int();
        map.tileWidth = mapNode.attribute("tilewidth").as_int();
        map.tileHeight = mapNode.attribute("tileheight").as_int();
        map.infinite = mapNode.attribute("infinite").as_int() != 0;
        // A map of zero cells passes, but a tile size of zero does not.
        if (map.width < 0 || map.height < 0 || map.tileWidth <= 0 || map.tileHeight <= 0) {
            throw ImportFailed("map has an invalid size or tile size");
        }
        map.properties = ReadProperties(mapNode);

        // All tilesets are read before any layer. An object template met later looks for its
        // tileset among these, and one it has to add is numbered after them; reading layers
        // earlier could hand out gids that a later tileset claims.
        for (const pugi::xml_node& node : mapNode.children("tileset")) {
            if (map.tilesets.size() == limits.maxTilesets) {
                throw ImportFailed("map has more tilesets than allowed");
            }
            map.tilesets.push_back(ReadTilesetReference(node, baseFolder));
        }
        SortTilesets();
        // The map itself is the outermost group: no offset, full opacity, visible.
        ReadLayers(mapNode, 0.0f, 0.0f, 1.0f, true);
        // The result is a member, so it is returned by an explicit move rather than copied.
        return std::move(result);
    }

private:
    // Fetches a referenced file. A path that does not resolve, an empty resolver and a file the
    // resolver does not have all give the same null, which callers treat as missing.
    std::optional<std::vector<std::uint8_t>> Resolve(const std::string& folder, const std::string& relative) {
        const std::optional<std::string> path = ResolveRelativePath(folder, relative);
        if (!path) {
            return std::nullopt;
        }
        return resolver ? resolver(*path) : std::nullopt;
    }

    // Run needs this after reading the map's tilesets, and MapTilesetFor after adding one, to keep
    // the order by firstGid. Sorting moves the elements, so no reference to a tileset may be held
    // across it.
    void SortTilesets() {
        std::sort(result.map.tilesets.begin(), result.map.tilesets.end(),
                  [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    }

    // The first gid after every tileset of the map.
    std::uint32_t NextFreeGid() const {
        std::uint32_t next = 1;
        for (const Tileset& tileset : result.map.tilesets) {
            // The tile count alone may be too low, since the ids of an image collection can have
            // gaps: firstGid 10 with 3 tiles of ids 0, 1 and 7 occupies gids up to 17, so the next
            // free one is 18 and not 13.
            next = std::max(
                next, tileset.firstGid + static_cast<std::uint32_t>(std::max(
                                             tileset.tileCount, static_cast<int>(tileset.tiles.size()))));
            for (const TileDefinition& tile : tileset.tiles) {
                next = std::max(next, tileset.firstGid + tile.id + 1);
            }
        }
        return next;
    }

    // Reads a <tileset> element of the map (folder: the map's) or of an object template (folder: the
    // template's).
    Tileset ReadTilesetReference(const pugi::xml_node& node, const std::string& folder) {
        Tileset tileset;
        tileset.firstGid = static_cast<std::uint32_t>(node.attribute("firstgid").as_uint(1));
        // Gid 0 marks an empty cell, so no tileset can start there.
        if (tileset.firstGid == 0) {
            throw ImportFailed("tileset with firstgid 0");
        }
        // Without a source the tileset is embedded, and its paths count from the folder of the
        // file that holds it.
        if (!node.attribute("source")) {
            ReadTilesetBody(node, folder, tileset);
            return tileset;
        }
        tileset.source = node.attribute("source").as_string();
        const auto bytes = Resolve(folder, tileset.source);
        const std::string sourcePath = ResolveRelativePath(folder, tileset.source).value_or(tileset.source);
        // The tileset is returned with just its firstGid and source, not dropped: it keeps its
        // place in the gid order, so its gids are not taken for tiles of the tileset before it.
        if (!bytes) {
            result.errors.missingDependencies.push_back(sourcePath);
            return tileset;
        }
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(bytes->data(), bytes->size());
        const pugi::xml_node body = document.child("tileset");
        // A broken external file is treated like a missing one, with the reason recorded, and the
        // import continues.
        if (!parsed || !body) {
            result.errors.dependencyErrors.push_back(
                {sourcePath,
                 {parsed ? "no <tileset> element" : std::string("malformed XML: ") + parsed.description()}});
            return tileset;
        }
        // Image paths inside an external tileset are relative to that tileset's file, not to the
        // map, hence the change of folder.
        ReadTilesetBody(body, FolderOf(sourcePath), tileset);
        return tileset;
    }

    // Reads a tileset element; folder is where the element's file lies, relative to the map.
    void ReadTilesetBody(const pugi::xml_node& node, const std::string& folder, Tileset& tileset) {
        tileset.name = node.attribute("name").as_string();
        tileset.tileWidth = node.attribute("tilewidth").as_int();
        tileset.tileHeight = node.attribute("tileheight").as_int();
        tileset.spacing = node.attribute("spacing").as_int();
        tileset.margin = node.attribute("margin").as_int();
        tileset.tileCount = node.attribute("tilecount").as_int();
        tileset.columns = node.attribute("columns").as_int();
        tileset.tileOffsetX = node.child("tileoffset").attribute("x").as_int();
        tileset.tileOffsetY = node.child("tileoffset").attribute("y").as_int();
        tileset.properties = ReadProperties(node);
        // Names the tileset in messages by its file, or by its own name when it is embedded.
        const std::string where = tileset.source.empty() ? "tileset '" + tileset.name + "'" : tileset.source;
        // The object limit also bounds tile counts, here for the count the file states and in
        // DeriveGrid for one worked out from the image.
        if (tileset.tileCount < 0 || static_cast<std::size_t>(tileset.tileCount) > limits.maxObjects) {
            throw ImportFailed(where + ": invalid tile count");
        }

        if (const pugi::xml_node image = node.child("image")) {
            const std::string relative = image.attribute("source").as_string();
            // When a path does not resolve, the text from the file is kept, so that the error
            // record still shows what was asked for.
            tileset.imagePath = ResolveRelativePath(folder, relative).value_or(relative);
            tileset.imageTrans = image.attribute("trans").as_string();
            tileset.imageWidth = image.attribute("width").as_int();
            tileset.imageHeight = image.attribute("height").as_int();
            // Called with the size as written, before the fallback below fills it in: a file that
            // gives no size must not be reported as giving a wrong one.
            const auto actual = CheckImage(folder, relative, tileset.imageWidth, tileset.imageHeight);
            if ((tileset.imageWidth <= 0 || tileset.imageHeight <= 0) && actual) {
                // Older versions of the editor write no image size: the picture has it.
                tileset.imageWidth = actual->first;
                tileset.imageHeight = actual->second;
            }
            // Has to follow the size fallback, because the grid is worked out from the image size.
            // An image collection has no image element here and keeps its written count and
            // columns.
            DeriveGrid(tileset, where);
        }

        // Missing tile images are gathered into one record per tileset that lists local ids,
        // instead of one missing dependency for each picture.
        std::vector<std::uint32_t> missingSprites;
        for (const pugi::xml_node& tileNode : node.children("tile")) {
            if (tileset.tiles.size() == limits.maxObjects) {
                throw ImportFailed(where + ": more tiles than allowed");
            }
            TileDefinition tile;
            tile.id = static_cast<std::uint32_t>(tileNode.attribute("id").as_uint());
            tile.type = ClassOf(tileNode);
            tile.properties = ReadProperties(tileNode);
            if (const pugi::xml_node image = tileNode.child("image")) {
                const std::string relative = image.attribute("source").as_string();
                tile.imagePath = ResolveRelativePath(folder, relative).value_or(relative);
                tile.imageTrans = image.attribute("trans").as_string();
                tile.imageWidth = image.attribute("width").as_int();
                tile.imageHeight = image.attribute("height").as_int();
                // Only the presence of the picture is tested; its size is not compared with the
                // written one.
                if (!Resolve(folder, relative)) {
                    missingSprites.push_back(tile.id);
                }
            }
            tileset.tiles.push_back(std::move(tile));
        }
        if (!missingSprites.empty()) {
            result.errors.missingTileSprites.push_back({where, std::move(missingSprites)});
        }
    }

    // Records a missing picture or one of another size than the file says; the picture's own size.
    std::optional<std::pair<int, int>> CheckImage(const std::string& folder, const std::string& relative,
                                                  int expectedWidth, int expectedHeight) {
        const auto bytes = Resolve(folder, relative);
        const std::string path = ResolveRelativePath(folder, relative).value_or(relative);
        if (!bytes) {
            result.errors.missingDependencies.push_back(path);
            return std::nullopt;
        }
        // Null for a picture that is not a PNG. Such a file is not an error here, its size just
        // stays unchecked.
        const auto size = PngSize(*bytes);
        // The sizes are compared only when the file gives both dimensions.
        if (size && expectedWidth > 0 && expectedHeight > 0 &&
            (size->first != expectedWidth || size->second != expectedHeight)) {
            result.errors.wrongTextureSizes.push_back(
                {path, expectedWidth, expectedHeight, size->first, size->second});
        }
        return size;
    }

    // Tilesets of older editor versions carry no tile count or columns: the editor takes them from the
    // image, as many whole tiles as fit between the margins with the spacing between them.
    void DeriveGrid(Tileset& tileset, const std::string& where) {
        // A tile size is what the grid divides by. Without one the tileset stays in the list with
        // no tiles and the import goes on.
        if (tileset.tileWidth <= 0 || tileset.tileHeight <= 0) {
            result.errors.genericErrors.push_back(where +
                                                  ": tileset has no tile size; its tiles are dropped");
            tileset.tileCount = 0;
            return;
        }
        auto fit = [&tileset](int imageSize, int tileSize) {
            // One spacing is added because the last tile has none after it. An image 272 wide with
            // margin 1, spacing 2 and tiles of 32 leaves 272 - 2 + 2 = 272, and 272 / 34 gives 8
            // tiles; without the added spacing it would be 7.
            const int usable = imageSize - 2 * tileset.margin + tileset.spacing;
            return usable > 0 ? usable / (tileSize + tileset.spacing) : 0;
        };
        const int columns = fit(tileset.imageWidth, tileset.tileWidth);
        const int rows = fit(tileset.imageHeight, tileset.tileHeight);
        // Columns and count that the file states are kept; only missing ones are derived.
        if (tileset.columns <= 0) {
            tileset.columns = columns;
        }
        if (tileset.tileCount <= 0) {
            // Multiplied in 64 bits, so that the limit is tested on the true product before it is
            // narrowed to int.
            const std::int64_t count = static_cast<std::int64_t>(columns) * rows;
            if (count > static_cast<std::int64_t>(limits.maxObjects)) {
                throw ImportFailed(where + ": invalid tile count");
            }
            tileset.tileCount = static_cast<int>(count);
        }
        // Reached when the file states a count but the image is too small, or its size unknown, so
        // that not one column fits.
        if (tileset.tileCount > 0 && tileset.columns <= 0) {
            result.errors.genericErrors.push_back(where + ": the image holds no whole tile; its " +
                                                  std::to_string(tileset.tileCount) + " tiles are dropped");
        }
    }

    // Called before a layer is read, so a map over the limit stops before that layer's cells are
    // decoded. Groups are not counted, since they leave no entry of their own.
    void CountLayer() {
        if (result.map.layers.size() == limits.maxLayers) {
            throw ImportFailed("map has more layers than allowed");
        }
    }

    // Walks the layers of the map or of a group in drawing order; group offsets, opacity and
    // visibility carry down to their children.
    void ReadLayers(const pugi::xml_node& parent, float offsetX, float offsetY, float opacity, bool visible) {
        for (const pugi::xml_node& node : parent.children()) {
            // Comments and text between the elements are also children and are passed over.
            if (node.type() != pugi::node_element) {
                continue;
            }
            const std::string kind = node.name();
            // Offsets add up along the chain of groups, opacities multiply and one hidden group
            // hides everything below it. A layer of opacity 0.5 in a group of 0.5 ends with 0.25.
            const float x = offsetX + node.attribute("offsetx").as_float();
            const float y = offsetY + node.attribute("offsety").as_float();
            const float alpha = opacity * std::clamp(node.attribute("opacity").as_float(1.0f), 0.0f, 1.0f);
            const bool shown = visible && node.attribute("visible").as_int(1) != 0;
            if (kind == "layer") {
                CountLayer();
                result.map.layers.emplace_back(ReadTileLayer(node, x, y, alpha, shown));
            } else if (kind == "objectgroup") {
                CountLayer();
                result.map.layers.emplace_back(ReadObjectGroup(node, x, y, alpha, shown));
            } else if (kind == "imagelayer") {
                CountLayer();
                ImageLayer layer;
                layer.id = node.attribute("id").as_int();
                layer.name = node.attribute("name").as_string();
                layer.visible = shown;
                layer.opacity = alpha;
                layer.offsetX = x;
                layer.offsetY = y;
                layer.properties = ReadProperties(node);
                const std::string relative = node.child("image").attribute("source").as_string();
                layer.imageTrans = node.child("image").attribute("trans").as_string();
                layer.imagePath = ResolveRelativePath(baseFolder, relative).value_or(relative);
                // An image layer without a picture is legal and records nothing; one whose picture
                // cannot be fetched is recorded and still added.
                if (!relative.empty() && !Resolve(baseFolder, relative)) {
                    result.errors.missingDependencies.push_back(layer.imagePath);
                }
                result.map.layers.emplace_back(std::move(layer));
            } else if (kind == "group") {
                // The group's children are added right here, so they take the group's place in the
                // drawing order.
                ReadLayers(node, x, y, alpha, shown);
            } else if (kind != "properties" && kind != "tileset" && kind != "editorsettings") {
                result.errors.genericErrors.push_back("element <" + kind + "> '" +
                                                      node.attribute("name").as_string() +
                                                      "' is not supported and was skipped");
            }
        }
    }

    // Turns a layer or chunk size into a cell count within the limit. Callers pass int values,
    // whose product fits in 64 bits, so the comparison sees the true count.
    std::size_t CheckedCells(std::int64_t width, std::int64_t height, const std::string& where) const {
        if (width < 0 || height < 0 || width * height > limits.maxCellsPerLayer) {
            throw ImportFailed(where + ": layer size " + std::to_string(width) + "x" +
                               std::to_string(height) + " is out of bounds");
        }
        return static_cast<std::size_t>(width * height);
    }

    TileLayer ReadTileLayer(const pugi::xml_node& node, float offsetX, float offsetY, float opacity,
                            bool visible) {
        TileLayer layer;
        layer.id = node.attribute("id").as_int();
        layer.name = node.attribute("name").as_string();
        layer.visible = visible;
        layer.opacity = opacity;
        layer.offsetX = offsetX;
        layer.offsetY = offsetY;
        layer.width = node.attribute("width").as_int();
        layer.height = node.attribute("height").as_int();
        layer.properties = ReadProperties(node);
        const std::string where = "layer '" + layer.name + "'";
        const pugi::xml_node data = node.child("data");
        // A layer without data is kept with no cells, and GidAt then answers 0 everywhere.
        if (!data) {
            return layer;
        }
        // An infinite map fills chunks and leaves gids empty; a finite one does the reverse. GidAt
        // tells the two apart by whether there are chunks.
        if (result.map.infinite) {
            std::int64_t totalCells = 0;
            for (const pugi::xml_node& chunkNode : data.children("chunk")) {
                if (layer.chunks.size() == limits.maxChunks) {
                    throw ImportFailed(where + ": more chunks than allowed");
                }
                Chunk chunk;
                chunk.x = chunkNode.attribute("x").as_int();
                chunk.y = chunkNode.attribute("y").as_int();
                chunk.width = chunkNode.attribute("width").as_int();
                chunk.height = chunkNode.attribute("height").as_int();
                const std::size_t cells = CheckedCells(chunk.width, chunk.height, where);
                // Each chunk is bounded alone and then in the running total, both before it is
                // decoded, so many small chunks cannot add up to more than one layer may hold.
                totalCells += static_cast<std::int64_t>(cells);
                if (totalCells > limits.maxCellsPerLayer) {
                    throw ImportFailed(where + ": chunks hold more cells than allowed");
                }
                // A chunk node carries no encoding of its own: the data element's applies.
                pugi::xml_document holder;
                // The chunk is copied into a document of its own so that the two attributes can be
                // added without changing the map's tree, and DecodeCells can then read it like a
                // data element.
                pugi::xml_node copy = holder.append_copy(chunkNode);
                copy.append_attribute("encoding") = data.attribute("encoding").as_string();
                copy.append_attribute("compression") = data.attribute("compression").as_string();
                chunk.gids = DecodeCells(copy, cells, where);
                layer.chunks.push_back(std::move(chunk));
            }
            return layer;
        }
        // The size is checked while the argument is computed, so decoding never starts with a
        // count over the limit.
        layer.gids = DecodeCells(data, CheckedCells(layer.width, layer.height, where), where);
        return layer;
    }

    ObjectGroup ReadObjectGroup(const pugi::xml_node& node, float offsetX, float offsetY, float opacity,
                                bool visible) {
        ObjectGroup group;
        group.id = node.attribute("id").as_int();
        group.name = node.attribute("name").as_string();
        group.visible = visible;
        group.opacity = opacity;
        group.drawOrder = node.attribute("draworder").as_string("topdown");
        // Falls back to "topdown", so the field holds one of the two known values whatever the
        // file says.
        if (group.drawOrder != "topdown" && group.drawOrder != "index") {
            result.errors.genericErrors.push_back("object layer '" + group.name + "': draw order \"" +
                                                  group.drawOrder + "\" is unknown; drawn top-down");
            group.drawOrder = "topdown";
        }
        group.offsetX = offsetX;
        group.offsetY = offsetY;
        group.properties = ReadProperties(node);
        for (const pugi::xml_node& objectNode : node.children("object")) {
            // The count runs over all object layers of the map, not over each one separately.
            if (++objectCount > limits.maxObjects) {
                throw ImportFailed("map has more objects than allowed");
            }
            group.objects.push_back(ReadObject(objectNode));
        }
        return group;
    }

    // An object template (.tx): its object element and the gid offset that maps its tile into the map.
    struct ObjectTemplate {
        // Owns the tree that object points into, so the two must live together; that is why a
        // loaded template is kept whole instead of just its node.
        pugi::xml_document document;
        pugi::xml_node object;
        std::string path;
        std::uint32_t templateFirstGid = 0;  // 0: the template has no tileset
        // Stays 0 when the template has no tileset or MapTilesetFor could not use it; ReadObject
        // then gives the object no tile.
        std::uint32_t mapFirstGid = 0;
    };

    // The template of a path (root-relative), read once; null when it cannot be used (recorded).
    const ObjectTemplate* TemplateAt(const std::string& relative) {
        const std::string path = ResolveRelativePath(baseFolder, relative).value_or(relative);
        // The resolved path is the key, so different spellings of one file share an entry. A null
        // entry is a template that failed before: it is returned as null without a second error
        // record.
        if (const auto found = templates.find(path); found != templates.end()) {
            return found->second.get();
        }
        // The entry is made before loading, so every early return below leaves a null in it that
        // marks the failure. References into a std::map stay valid when other entries are added.
        auto& slot = templates[path];
        const auto bytes = Resolve(baseFolder, relative);
        if (!bytes) {
            result.errors.missingDependencies.push_back(path);
            return nullptr;
        }
        auto loaded = std::make_unique<ObjectTemplate>();
        loaded->path = path;
        const pugi::xml_parse_result parsed = loaded->document.load_buffer(bytes->data(), bytes->size());
        // On a failed parse this may be a null node, which is covered by the same check as a
        // missing element.
        loaded->object = loaded->document.child("template").child("object");
        if (!parsed || !loaded->object) {
            result.errors.dependencyErrors.push_back(
                {path,
                 {parsed ? "no <template> with an <object>"
                         : std::string("malformed XML: ") + parsed.description()}});
            return nullptr;
        }
        if (const pugi::xml_node tilesetNode = loaded->document.child("template").child("tileset")) {
            loaded->templateFirstGid =
                static_cast<std::uint32_t>(tilesetNode.attribute("firstgid").as_uint(1));
            // The template's tileset path counts from the template's own folder. This may add a
            // tileset to the map.
            loaded->mapFirstGid = MapTilesetFor(tilesetNode, FolderOf(path));
        }
        slot = std::move(loaded);
        return slot.get();
    }

    // The first gid in the map of a template's tileset: the map's own tileset of the same file, or the
    // tileset added to the map after the others.
    std::uint32_t MapTilesetFor(const pugi::xml_node& tilesetNode, const std::string& folder) {
        const std::string relative = tilesetNode.attribute("source").as_string();
        const std::optional<std::string> path = ResolveRelativePath(folder, relative);
        // Only a tileset in a file of its own can be matched with one of the map's, so an embedded
        // one is recorded as unsupported and answered with 0.
        if (relative.empty() || !path) {
            result.errors.genericErrors.push_back("object template in '" + folder +
                                                  "': an embedded or unresolvable tileset is not supported");
            return 0;
        }
        for (const Tileset& tileset : result.map.tilesets) {
            // Paths are compared after resolving each from its own folder: "../tiles/a.tsx" in a
            // template under "templates" and "tiles/a.tsx" in a map at the root are both
            // "tiles/a.tsx".
            if (!tileset.source.empty() && ResolveRelativePath(baseFolder, tileset.source) == path) {
                return tileset.firstGid;
            }
        }
        if (result.map.tilesets.size() == limits.maxTilesets) {
            throw ImportFailed("map has more tilesets than allowed");
        }
        Tileset added = ReadTilesetReference(tilesetNode, folder);
        // The number read from the template counts in the template's own gids and would clash with
        // the map's, so it is replaced by the first gid past the existing tilesets.
        added.firstGid = NextFreeGid();
        // Copied out now, because the tileset is moved away next and then sorted to another place.
        const std::uint32_t firstGid = added.firstGid;
        result.map.tilesets.push_back(std::move(added));
        SortTilesets();
        return firstGid;
    }

    // Reads one object, taking from its template whatever it does not set itself. When the
    // template could not be used, the object is read as if it named none.
    MapObject ReadObject(const pugi::xml_node& objectNode) {
        const ObjectTemplate* objectTemplate = nullptr;
        if (const pugi::xml_attribute templateAttribute = objectNode.attribute("template")) {
            objectTemplate = TemplateAt(templateAttribute.as_string());
        }
        // A null node when there is no template, which the helpers accept in place of a real one.
        const pugi::xml_node base = objectTemplate != nullptr ? objectTemplate->object : pugi::xml_node();
        MapObject object;
        if (objectTemplate != nullptr) {
            object.templatePath = objectTemplate->path;
        }
        // Identity and position belong to the placed object alone and are never taken from the
        // template.
        object.id = objectNode.attribute("id").as_int();
        object.name = AttributeOf(objectNode, base, "name").as_string();
        object.type = ClassOf(objectNode, base);
        object.x = objectNode.attribute("x").as_float();
        object.y = objectNode.attribute("y").as_float();
        object.width = AttributeOf(objectNode, base, "width").as_float();
        object.height = AttributeOf(objectNode, base, "height").as_float();
        object.rotation = AttributeOf(objectNode, base, "rotation").as_float();
        object.visible = AttributeOf(objectNode, base, "visible").as_int(1) != 0;
        // A gid on the object itself already counts in the map's numbering and needs no
        // translation.
        if (objectNode.attribute("gid")) {
            object.gid = static_cast<std::uint32_t>(objectNode.attribute("gid").as_ullong());
        } else if (base.attribute("gid")) {
            // The template's gid counts in the template's own tileset.
            const auto raw = static_cast<std::uint32_t>(base.attribute("gid").as_ullong());
            // The id is moved from the template's numbering to the map's and the flip flags are
            // put back: with the template's tileset at 1 and the map's at 101, gid 5 becomes 105.
            // An id below the template's firstgid belongs to no tileset and is recorded.
            if (objectTemplate->mapFirstGid != 0 && Gid::Id(raw) >= objectTemplate->templateFirstGid) {
                object.gid = Gid::Flags(raw) |
                             (Gid::Id(raw) - objectTemplate->templateFirstGid + objectTemplate->mapFirstGid);
            } else {
                result.errors.genericErrors.push_back(
                    "object '" + object.name + "' (id " + std::to_string(object.id) +
                    "): the tile of template '" + objectTemplate->path + "' cannot be found; no tile");
            }
        }
        object.properties = base ? MergeProperties(ReadProperties(base), ReadProperties(objectNode))
                                 : ReadProperties(objectNode);
        // The shape comes from one node as a whole: the object's if it states any, else the
        // template's. With no shape element in either, the object stays a rectangle.
        const pugi::xml_node shapeNode = HasShape(objectNode) || !base ? objectNode : base;
        // A gid outranks any shape element, so it is tested first.
        if (object.gid != 0) {
            object.shape = ObjectShape::Tile;
        } else if (shapeNode.child("ellipse")) {
            object.shape = ObjectShape::Ellipse;
        } else if (shapeNode.child("point")) {
            object.shape = ObjectShape::Point;
        } else if (shapeNode.child("text")) {
            object.shape = ObjectShape::Text;
        } else if (const pugi::xml_node polygon = shapeNode.child("polygon")) {
            object.shape = ObjectShape::Polygon;
            object.points = ReadPoints(polygon.attribute("points").as_string());
        } else if (const pugi::xml_node polyline = shapeNode.child("polyline")) {
            object.shape = ObjectShape::Polyline;
            object.points = ReadPoints(polyline.attribute("points").as_string());
        }
        return object;
    }

    // Reads points written as "0,0 16,8", which gives (0, 0) and (16, 8), relative to the object's
    // position.
    std::vector<Point> ReadPoints(std::string_view text) {
        std::vector<Point> points;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            // Copied into a string because strtof needs text that ends in a null character. The
            // first call stops at the comma and the second starts just after it.
            const std::string pair(text.substr(start, end - start));
            const std::size_t comma = pair.find(',');
            // A piece without a comma, such as the empty one between two spaces, is skipped and
            // adds no point.
            if (comma != std::string::npos) {
                // The object limit also bounds the points of a single polygon or polyline.
                if (points.size() == limits.maxObjects) {
                    throw ImportFailed("polygon has more points than allowed");
                }
                points.push_back(
                    {std::strtof(pair.c_str(), nullptr), std::strtof(pair.c_str() + comma + 1, nullptr)});
            }
            start = end + 1;
        }
        return points;
    }

    const FileResolver& resolver;
    const ImportLimits& limits;
    std::string baseFolder;
    ImportResult result;
    std::size_t objectCount = 0;
    // Templates by resolved path, null for those that could not be used. They are held by pointer,
    // so the addresses TemplateAt returns stay valid until the importer is gone.
    std::map<std::string, std::unique_ptr<ObjectTemplate>> templates;
};

}  // namespace

// The importer lives for this one call, so nothing is shared between imports, and the references
// it keeps to the arguments cannot outlast them.
ImportResult ImportMap(std::string_view tmxText, const FileResolver& resolver, const ImportLimits& limits,
                       std::string_view mapFolder) {
    return Importer(resolver, limits, mapFolder).Run(tmxText);
}

// Joins the two paths and removes "." and ".." to give one spelling for each file below the root:
// "maps/tiles" with "../img/a.png" is "maps/img/a.png". Null means that the path names nothing
// below the root.
std::optional<std::string> ResolveRelativePath(std::string_view baseFolder, std::string_view relative) {
    // Absolute paths, drive letters, URLs and backslashes are refused outright; paths here are
    // relative and use forward slashes.
    if (relative.empty() || relative.front() == '/' || relative.find(':') != std::string_view::npos ||
        relative.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    auto push = [&parts](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                // With nothing left to step back from, the path would leave the root, so
                // "../a.png" from the root folder fails.
                if (parts.empty()) {
                    return false;
                }
                // A ".." in relative may also remove parts that came from baseFolder, which is why
                // both go through the same list.
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    // An empty list means the path led back to the root itself, as "maps" with ".." does, and that
    // is not a file.
    if (!push(baseFolder) || !push(relative) || parts.empty()) {
        return std::nullopt;
    }
    std::string joined = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        joined += "/" + parts[i];
    }
    return joined;
}

// Reads the pixel size from the head of a PNG without decoding the picture; null for anything that
// does not begin like one.
std::optional<std::pair<int, int>> PngSize(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), the first chunk's length and type (4 each), and the
    // width and height (4 each). The length test comes first, because the comparisons and reads
    // below rely on it.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256. The bytes are widened to
    // unsigned before the shifts, so the top one does not shift into a sign bit.
    auto readBigEndian = [&bytes](std::size_t at) {
        return static_cast<int>((static_cast<std::uint32_t>(bytes[at]) << 24) |
                                (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
                                (static_cast<std::uint32_t>(bytes[at + 2]) << 8) |
                                static_cast<std::uint32_t>(bytes[at + 3]));
    };
    return std::make_pair(readBigEndian(16), readBigEndian(20));
}

}  // namespace Engine::Tiled
