/*
 * Feeds hand-built map text and in-memory files to ImportMap and checks the layers, tilesets,
 * objects and errors that come back. MapWith wraps a data element in a complete small map, while
 * Base64, LittleEndian, Deflate and Zstd build the encoded cell bytes to put in it. External files
 * come from a resolver closure, so nothing is read from disk. Two kinds of failure are kept apart:
 * bad map data has to throw ImportFailed, while absent or wrongly sized files are listed in the
 * returned errors beside a usable map.
 */
#include "engine/tiled/TmxImporter.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using Engine::Tiled::FileResolver;
using Engine::Tiled::Gid;
using Engine::Tiled::ImportFailed;
using Engine::Tiled::ImportMap;
using Engine::Tiled::ObjectGroup;
using Engine::Tiled::ObjectShape;
using Engine::Tiled::TileLayer;

// The cells every encoding test stores: a 3x2 layer with a flipped tile among them.
const std::vector<std::uint32_t> CELLS = {1, 2, 0, 3, Gid::FLIPPED_HORIZONTALLY | Gid::FLIPPED_DIAGONALLY | 2,
                                          1};

// Packs three bytes into 24 bits and cuts them into four 6-bit alphabet indices, padding a short
// tail with '='. For example {1, 2, 3, 4} gives "AQID" for the first three bytes and "BA==" for
// the last. Empty input gives an empty string.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap to a huge number
    // for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out +=
            {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // One byte is left: its 8 bits need two characters, with the low 4 bits of the second one
    // zero.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes are left: their 16 bits need three characters, so one '=' completes the group.
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += {alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// Stores each gid as four bytes, lowest first, whatever the byte order of the host. The flipped
// cell 0xA0000002 becomes 02 00 00 A0, so the flip bits sit in the last byte.
std::vector<std::uint8_t> LittleEndian(const std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t gid : gids) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(gid >> shift));
        }
    }
    return bytes;
}

// Compresses everything in one deflate call, which works because the output buffer is sized for
// the worst case beforehand.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& input, bool gzip) {
    z_stream stream{};
    // Window bits of 15 make zlib write its own header and checksum; adding 16 makes it write a
    // gzip header and trailer around the same deflate data.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, since the bound depends on the settings and
    // wrapper chosen above.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
    // zlib declares next_in without const by default, but deflate does not write to its input.
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused part of the buffer, which would otherwise be encoded as extra bytes
    // after the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> Zstd(const std::vector<std::uint8_t>& input) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(input.size()));
    // ZSTD_compress fills the buffer before resize runs and returns the number of bytes written,
    // so the resize only trims the slack.
    out.resize(ZSTD_compress(out.data(), out.size(), input.data(), input.size(), 3));
    return out;
}

// Puts the given data element into a 3x2 layer named "ground". The built-in tileset takes gids 1
// to 4 and declares a 32x32 picture, so extra tilesets need a firstgid of 5 or more, and the
// resolver has to serve a ground.png of that size if no error is expected.
std::string MapWith(const std::string& data, const std::string& extraTilesets = "") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="3" height="2"
     tilewidth="16" tileheight="16" infinite="0">
 <properties><property name="biome" value="forest"/></properties>
 <tileset firstgid="1" name="ground" tilewidth="16" tileheight="16" tilecount="4" columns="2">
  <image source="ground.png" width="32" height="32"/>
 </tileset>)" +
           extraTilesets +
           R"(
 <layer id="1" name="ground" width="3" height="2">
  )" + data +
           R"(
 </layer>
</map>)";
}

// The returned closure owns the files, so it stays valid after the caller's map is gone. Paths
// must match a key exactly; an unknown one gives nullopt, and a known one gives a fresh copy of
// the bytes.
FileResolver Files(std::map<std::string, std::vector<std::uint8_t>> files) {
    return [files = std::move(files)](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        auto found = files.find(path);
        if (found == files.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

// Builds just the signature and header chunk of a PNG, which is enough to read a picture's size
// from. There is no pixel data, so the bytes can't be decoded as an image.
std::vector<std::uint8_t> PngHeader(int width, int height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the highest byte first, so 32 becomes 0, 0, 0, 32.
    for (int value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // 24 bytes are written so far; the zeros fill the five remaining header fields and the four
    // checksum bytes.
    bytes.resize(33, 0);
    return bytes;
}

// Matches the size MapWith declares, so a map using it records no texture size error.
FileResolver GroundImage() {
    return Files({{"ground.png", PngHeader(32, 32)}});
}

// The name ends up in the test's name, so it has to be unique and made of letters, digits or
// underscores. The data is a whole data element, attributes included.
struct EncodingCase {
    const char* name;
    std::string data;
};

class EveryEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Cell (1, 1) is at index 1 * 3 + 1 = 4 of the row-by-row list, which is the flipped tile.
TEST_P(EveryEncoding, DecodesTheSameCellsWithTheirFlipBits) {
    const auto imported = ImportMap(MapWith(GetParam().data), GroundImage());
    // Stops the test before layers[0] is read from an empty list.
    ASSERT_EQ(imported.map.layers.size(), 1u);
    const auto& layer = std::get<TileLayer>(imported.map.layers[0]);
    EXPECT_EQ(layer.gids, CELLS);
    EXPECT_EQ(Gid::Id(layer.GidAt(1, 1)), 2u);
    EXPECT_EQ(Gid::Flags(layer.GidAt(1, 1)), Gid::FLIPPED_HORIZONTALLY | Gid::FLIPPED_DIAGONALLY);
    EXPECT_TRUE(imported.errors.Empty()) << imported.errors.Summary();
    EXPECT_EQ(imported.map.properties.Get("biome"), "forest");
}

// 2684354562 is 0x80000000 + 0x20000000 + 2, the flipped cell in decimal. It exceeds the signed
// 32-bit range, so the text forms also check that gids are read as unsigned. In the XML form a
// tile without a gid attribute stands for an empty cell, 0.
INSTANTIATE_TEST_SUITE_P(
    Tmx, EveryEncoding,
    ::testing::Values(
        EncodingCase{"csv", "<data encoding=\"csv\">\n1,2,0,\n3,2684354562,1\n</data>"},
        EncodingCase{"base64", "<data encoding=\"base64\">" + Base64(LittleEndian(CELLS)) + "</data>"},
        EncodingCase{"zlib", "<data encoding=\"base64\" compression=\"zlib\">" +
                                 Base64(Deflate(LittleEndian(CELLS), false)) + "</data>"},
        EncodingCase{"gzip", "<data encoding=\"base64\" compression=\"gzip\">" +
                                 Base64(Deflate(LittleEndian(CELLS), true)) + "</data>"},
        EncodingCase{"zstd", "<data encoding=\"base64\" compression=\"zstd\">" +
                                 Base64(Zstd(LittleEndian(CELLS))) + "</data>"},
        EncodingCase{
            "xml",
            "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile/><tile gid=\"3\"/><tile gid=\"2684354562\"/>"
            "<tile gid=\"1\"/></data>"}),
    [](const ::testing::TestParamInfo<EncodingCase>& param) { return std::string(param.param.name); });

// The layer needs 6 cells, or 24 bytes once decoded. The cases cover too few values, a value that
// is no number, 3 bytes instead of 24, characters outside the base64 alphabet, bytes that are no
// zlib stream, a valid zstd frame of only 8 bytes, and unknown compression and encoding names.
TEST(TmxImporter, DataThatDoesNotFitItsLayerIsRefusedWithTheLayerNamed) {
    const std::vector<std::string> broken = {
        "<data encoding=\"csv\">1,2,3</data>",
        "<data encoding=\"csv\">1,2,x,4,5,6</data>",
        "<data encoding=\"base64\">AAAA</data>",
        "<data encoding=\"base64\">@@@@</data>",
        "<data encoding=\"base64\" compression=\"zlib\">" + Base64({1, 2, 3, 4}) + "</data>",
        "<data encoding=\"base64\" compression=\"zstd\">" + Base64(Zstd(LittleEndian({1, 2}))) + "</data>",
        "<data encoding=\"base64\" compression=\"lzma\">AAAA</data>",
        "<data encoding=\"hex\">00</data>",
    };
    for (const std::string& data : broken) {
        // Caught by hand rather than with EXPECT_THROW because the message is examined too; an
        // exception of another type escapes and fails the test.
        try {
            (void)ImportMap(MapWith(data), GroundImage());
            // Records the failure without leaving the loop, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << "accepted " << data;
        } catch (const ImportFailed& error) {
            EXPECT_NE(std::string(error.what()).find("layer 'ground'"), std::string::npos) << error.what();
        }
    }
    // Malformed XML and a wrong root element fail before there is a layer to name, so only the
    // exception type is checked.
    EXPECT_THROW((void)ImportMap("<map", {}), ImportFailed);
    EXPECT_THROW((void)ImportMap("<tileset/>", {}), ImportFailed);
}

// The layer claims 10,000,000,000 cells, which is 40 GB at four bytes each. The product also
// exceeds 32 bits, where it would wrap to 1,410,065,408.
TEST(TmxImporter, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    const std::string map =
        R"(<map orientation="orthogonal" width="100000" height="100000" tilewidth="16" tileheight="16">
 <layer id="1" name="huge" width="100000" height="100000"><data encoding="csv">1</data></layer></map>)";
    EXPECT_THROW((void)ImportMap(map, {}), ImportFailed);
}

// The first chunk starts at x -2 and is 2 wide, so it covers columns -2 and -1; the second covers
// 0 and 1. GidAt takes these same map coordinates, negative ones included.
TEST(TmxImporter, InfiniteMapsKeepTheirChunksInMapCells) {
    const std::string map =
        R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16" infinite="1">
 <layer id="1" name="ground" width="4" height="4">
  <data encoding="csv">
   <chunk x="-2" y="0" width="2" height="1">5,6</chunk>
   <chunk x="0" y="0" width="2" height="1">7,0</chunk>
  </data>
 </layer></map>)";
    const auto imported = ImportMap(map, {});
    const auto& layer = std::get<TileLayer>(imported.map.layers[0]);
    ASSERT_EQ(layer.chunks.size(), 2u);
    EXPECT_EQ(layer.GidAt(-2, 0), 5u);
    EXPECT_EQ(layer.GidAt(-1, 0), 6u);
    EXPECT_EQ(layer.GidAt(0, 0), 7u);
    // Cell (1, 0) is stored as 0 while (5, 5) lies in no chunk; both read as 0, so a caller can't
    // tell them apart by gid.
    EXPECT_EQ(layer.GidAt(1, 0), 0u);
    EXPECT_EQ(layer.GidAt(5, 5), 0u);
}

TEST(TmxImporter, ExternalTilesetsResolveBesideTheMapAndProblemsAreRecorded) {
    // Each tile has its own picture instead of a shared sheet, which is what makes this an image
    // collection.
    const std::string tsx = R"(<tileset name="props" tilewidth="16" tileheight="16" tilecount="2" columns="0">
 <tile id="0" type="crate"><properties><property name="solid" type="bool" value="true"/></properties>
  <image source="img/crate.png" width="16" height="16"/></tile>
 <tile id="1"><image source="img/missing.png" width="16" height="16"/></tile>
</tileset>)";
    const std::string extra = R"(
 <tileset firstgid="10" source="sets/props.tsx"/>
 <tileset firstgid="20" source="sets/absent.tsx"/>)";
    // Three problems are set up: ground.png is 64 wide instead of 32, sets/absent.tsx is not
    // served, and neither is the picture of tile 1.
    const auto imported =
        ImportMap(MapWith("<data encoding=\"csv\">10,11,0,20,1,1</data>", extra),
                  Files({{"ground.png", PngHeader(64, 32)},
                         {"sets/props.tsx", std::vector<std::uint8_t>(tsx.begin(), tsx.end())},
                         {"sets/img/crate.png", PngHeader(16, 16)}}));
    const auto& map = imported.map;
    // The tileset whose file is absent still counts as an entry.
    ASSERT_EQ(map.tilesets.size(), 3u);
    // TilesetFor takes a map-wide gid, while FindTile takes an id local to the tileset: gid 11
    // belongs to the set starting at 10 and is its tile 1.
    const auto* props = map.TilesetFor(11);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->name, "props");
    EXPECT_TRUE(props->IsImageCollection());
    ASSERT_NE(props->FindTile(0), nullptr);
    EXPECT_EQ(props->FindTile(0)->imagePath, "sets/img/crate.png");
    EXPECT_EQ(props->FindTile(0)->type, "crate");
    EXPECT_EQ(props->FindTile(0)->properties.Get("solid"), "true");

    const auto& errors = imported.errors;
    ASSERT_EQ(errors.wrongTextureSizes.size(), 1u);
    EXPECT_EQ(errors.wrongTextureSizes[0].path, "ground.png");
    EXPECT_EQ(errors.wrongTextureSizes[0].expectedWidth, 32);
    EXPECT_EQ(errors.wrongTextureSizes[0].actualWidth, 64);
    EXPECT_EQ(errors.missingDependencies, std::vector<std::string>{"sets/absent.tsx"});
    ASSERT_EQ(errors.missingTileSprites.size(), 1u);
    // Listed by local tile id, so 1 here means gid 11.
    EXPECT_EQ(errors.missingTileSprites[0].missing, std::vector<std::uint32_t>{1});
}

TEST(TmxImporter, ObjectLayersKeepShapesClassesAndPropertiesAsText) {
    const std::string map =
        R"(<map orientation="orthogonal" width="2" height="2" tilewidth="16" tileheight="16">
 <group id="5" name="gameplay" offsetx="8">
  <objectgroup id="2" name="markers" offsety="4">
   <object id="1" name="camera_bounds" x="0" y="0" width="32" height="32"/>
   <object id="2" name="raid_entry_north" type="zone" x="4" y="4" width="8" height="8">
    <properties><property name="target_location_slug" value="forest"/><property name="difficulty" type="int" value="2"/>
     <property name="note">line one
line two</property></properties>
    <ellipse/>
   </object>
   <object id="3" name="spawn_player" x="16" y="16"><point/></object>
   <object id="4" name="wall" x="0" y="0"><polygon points="0,0 16,0 16,8.5"/></object>
   <object id="5" name="path" x="0" y="0"><polyline points="0,0 4,4"/></object>
   <object id="6" name="barrel" gid="2147483649" x="0" y="16" width="16" height="16"/>
  </objectgroup>
 </group>
</map>)";
    const auto imported = ImportMap(map, {});
    // The enclosing group makes no layer of its own; its offset is added to that of the layer
    // inside, giving 8 + 0 and 0 + 4.
    ASSERT_EQ(imported.map.layers.size(), 1u);
    const auto& group = std::get<ObjectGroup>(imported.map.layers[0]);
    EXPECT_EQ(group.name, "markers");
    EXPECT_FLOAT_EQ(group.offsetX, 8.0f);
    EXPECT_FLOAT_EQ(group.offsetY, 4.0f);
    ASSERT_EQ(group.objects.size(), 6u);
    // An object with neither a shape element nor a gid counts as a rectangle.
    EXPECT_EQ(group.objects[0].shape, ObjectShape::Rectangle);
    EXPECT_EQ(group.objects[1].shape, ObjectShape::Ellipse);
    EXPECT_EQ(group.objects[1].type, "zone");
    EXPECT_EQ(group.objects[1].properties.Get("target_location_slug"), "forest");
    EXPECT_EQ(group.objects[1].properties.Get("difficulty"), "2");
    // This value is the element's text rather than a value attribute, and its line break has to
    // survive.
    EXPECT_EQ(group.objects[1].properties.Get("note"), "line one\nline two");
    EXPECT_EQ(group.objects[2].shape, ObjectShape::Point);
    EXPECT_EQ(group.objects[3].shape, ObjectShape::Polygon);
    ASSERT_EQ(group.objects[3].points.size(), 3u);
    EXPECT_FLOAT_EQ(group.objects[3].points[2].y, 8.5f);
    EXPECT_EQ(group.objects[4].shape, ObjectShape::Polyline);
    EXPECT_EQ(group.objects[5].shape, ObjectShape::Tile);
    // 2147483649 is 0x80000001: tile 1 with the horizontal flip bit, kept unsplit in the object's
    // gid.
    EXPECT_EQ(Gid::Flags(group.objects[5].gid), Gid::FLIPPED_HORIZONTALLY);
}

TEST(TmxImporter, RelativePathsNeverLeaveTheMapFolder) {
    using Engine::Tiled::ResolveRelativePath;
    EXPECT_EQ(ResolveRelativePath("maps", "sets/a.tsx"), "maps/sets/a.tsx");
    // ".." drops "sets" and "." changes nothing, leaving maps/img/a.png.
    EXPECT_EQ(ResolveRelativePath("maps/sets", "../img/./a.png"), "maps/img/a.png");
    // There is no folder left for ".." to drop, so the result is nullopt rather than a path
    // outside.
    EXPECT_EQ(ResolveRelativePath("", "../a.png"), std::nullopt);
    EXPECT_EQ(ResolveRelativePath("maps", "/etc/passwd"), std::nullopt);
    // A drive letter makes a path absolute without a leading slash, so it is a separate case from
    // the one above.
    EXPECT_EQ(ResolveRelativePath("maps", "C:/x.png"), std::nullopt);
}

}  // namespace
