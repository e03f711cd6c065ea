/*
 * Checks what a small map turns into once it is a scene: tilemaps for tile layers, and named
 * objects with colliders, sprites and properties for map objects. The fixture stores the map, its
 * tileset and a generated picture in memory, and Instantiate takes them through import, tile
 * building and template instantiation. The expectations are mostly worked out by hand from the map
 * text, at 16 map pixels to one world unit and with y turned upwards. A last test drives Tilemap
 * directly, without any map.
 */
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/MapTemplate.h"
#include "engine/tiled/TiledMapInstance.h"
#include "tests/engine/tiled/MapFixtures.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Engine::Render::TileFlip;
using Engine::Scene::GameObject;

// A 4 × 3 map in a folder of its own, its tileset one folder up, an object of every shape.
const char* MAP = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3"
     tilewidth="16" tileheight="16" infinite="0">
 <properties><property name="location_slug" value="test"/></properties>
 <tileset firstgid="1" source="../common/tiles.tsx"/>
 <layer id="1" name="ground" width="4" height="3">
  <data encoding="csv">1,2,0,0,
0,0,0,0,
3,0,0,2147483650</data>
 </layer>
 <layer id="2" name="Collision" width="4" height="3" visible="0">
  <data encoding="csv">0,0,0,1,
0,0,0,1,
0,0,0,0</data>
 </layer>
 <objectgroup id="3" name="objects">
  <object id="1" name="raid_entry_mine" x="16" y="8" width="32" height="16">
   <properties><property name="difficulty" value="hard"/></properties>
  </object>
  <object id="2" name="round" x="0" y="0" width="16" height="16"><ellipse/></object>
  <object id="3" name="oval" x="0" y="0" width="32" height="16"><ellipse/></object>
  <object id="4" name="wedge" x="32" y="32"><polygon points="0,0 16,0 0,16"/></object>
  <object id="5" name="spawn_player" x="8" y="40"><point/></object>
  <object id="6" name="sign" gid="2147483652" x="0" y="48" width="32" height="32"/>
 </objectgroup>
</map>)";

// Four tiles in two columns: gid 1 is tile 0 because firstgid is 1, and the tile with id 3 is the
// lower right quarter of the picture.
const char* TILESET = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="16" tileheight="16" tilecount="4" columns="2">
 <image source="tiles.png" width="32" height="32"/>
</tileset>)";

class MapTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.Add("maps/test.tmx", MAP);
        files.Add("common/tiles.tsx", TILESET);
        files.bytes["common/tiles.png"] =
            TiledFixtures::PngBytes(TiledFixtures::NumberedPixels(32, 32), "tiles");
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the harness is torn
    // down while files still exists.
    void TearDown() override { harness.Teardown(); }

    // Reads files at the time of the call, so a test that wants a file missing must erase it
    // first. BuildMapTiles is given the error record of the import and must run before the
    // template is made, so that problems with pictures reach the scene along with those of the map
    // text.
    GameObject* Instantiate() {
        // The last argument is the folder of the map: "../common/tiles.tsx" seen from "maps"
        // becomes "common/tiles.tsx", the key used in SetUp.
        auto imported = std::make_shared<Engine::Tiled::ImportResult>(
            Engine::Tiled::ImportMap(MAP, files.Resolver(), {}, "maps"));
        auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
            Engine::Tiled::BuildMapTiles(imported->map, files.Resolver(), imported->errors));
        return harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles));
    }

    TestSupport::FrameHarness harness;
    TiledFixtures::Files files;
};

TEST_F(MapTemplateTest, LayersBecomeTilemapsInWorldUnitsWithYUpFromTheTopLeftCorner) {
    GameObject* root = Instantiate();
    ASSERT_NE(root, nullptr);
    const auto* info = root->GetComponent<Engine::Tiled::TiledMapInstance>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 4);
    EXPECT_EQ(info->tiledVersion, "1.8.2");
    // A clean import leaves this pointer null rather than pointing at an empty record.
    EXPECT_EQ(info->importErrors, nullptr);  // the tileset one folder up resolved
    EXPECT_EQ(root->GetComponent<Engine::Tiled::TiledCustomProperties>()->properties.Get("location_slug"),
              "test");

    auto* ground = root->transform().Find("Grid/ground");
    ASSERT_NE(ground, nullptr);
    const auto* tilemap = ground->gameObject().GetComponent<Engine::Render::Tilemap>();
    ASSERT_NE(tilemap, nullptr);
    // The top row of the file is the highest row of cells, just below the origin.
    EXPECT_EQ(tilemap->GetTile({0, -1, 0})->name, "tiles_0");
    EXPECT_EQ(tilemap->GetTile({1, -1, 0})->name, "tiles_1");
    // File row r lands in cell row -1 - r, so the third row, r = 2, is cell row -3.
    EXPECT_EQ(tilemap->GetTile({0, -3, 0})->name, "tiles_2");
    // The gid 2147483650 is 2147483648, the horizontal flip bit, plus 2: the second tile,
    // mirrored.
    EXPECT_EQ(tilemap->GetFlip({3, -3, 0}), TileFlip::HORIZONTAL);
    // Zeros in the file are empty cells and are not counted, which leaves 1, 2, 3 and the flipped
    // 2.
    EXPECT_EQ(tilemap->TileCount(), 4u);
    EXPECT_EQ(tilemap->CellBounds().size.x, 4);
    const auto* sprite = tilemap->GetSprite({1, -1, 0});
    // Gid 2 is tile 1, in the second column of the first row, hence x = 16 and y = 0 in the
    // picture.
    EXPECT_EQ(sprite->rect, (Engine::Render::PixelRect{16, 0, 16, 16}));
    EXPECT_FLOAT_EQ(sprite->WorldSize().x, 1.0f);

    const auto renderers = root->GetComponentsInChildren<Engine::Render::TilemapRenderer>(true);
    // The object layer adds no TilemapRenderer, so there is one for each of the two tile layers,
    // hidden or not, ordered as in the file.
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->SortingOrder(), 0);
    EXPECT_EQ(renderers[1]->SortingOrder(), 1);
    // The hidden layer keeps its cells but draws nothing.
    const auto* collision =
        root->transform().Find("Grid/Collision")->gameObject().GetComponent<Engine::Render::Tilemap>();
    EXPECT_EQ(collision->TileCount(), 2u);
    EXPECT_EQ(collision->GetColor().a, 0.0f);
}

TEST_F(MapTemplateTest, ObjectsKeepNamesPropertiesAndCollidersOfTheirShapes) {
    GameObject* root = Instantiate();
    ASSERT_NE(root, nullptr);
    auto object = [&](const char* name) {
        return &root->transform().Find(std::string("Grid/objects/") + name)->gameObject();
    };

    GameObject* entry = object("raid_entry_mine");
    // Pixels (16, 8) divided by 16, with y negated, give (1, -0.5).
    EXPECT_EQ(entry->transform().Position(), (Engine::Vector3{1.0f, -0.5f, 0.0f}));
    const auto* box = entry->GetComponent<Engine::Physics::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), (Engine::Vector2{2.0f, 1.0f}));
    // The object sits at the top left corner of its rectangle while a box is placed by its centre,
    // so the offset is half the size, right and down. The box spans x 1 to 3 and y -1.5 to -0.5,
    // and the point tested next lies just inside its far corner.
    EXPECT_EQ(box->Offset(), (Engine::Vector2{1.0f, -0.5f}));
    EXPECT_TRUE(box->OverlapPoint({2.9f, -1.4f}));
    EXPECT_EQ(entry->GetComponent<Engine::Tiled::TiledCustomProperties>()->properties.Get("difficulty"),
              "hard");

    // An ellipse with equal sides becomes a true circle of radius 16 / 2 / 16 = 0.5. The 32 by 16
    // oval cannot be one and gets a polygon instead.
    const auto* circle = object("round")->GetComponent<Engine::Physics::CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->Radius(), 0.5f);
    EXPECT_NE(object("oval")->GetComponent<Engine::Physics::PolygonCollider2D>(), nullptr);
    const auto* wedge = object("wedge")->GetComponent<Engine::Physics::PolygonCollider2D>();
    ASSERT_NE(wedge, nullptr);
    EXPECT_TRUE(wedge->OverlapPoint({2.2f, -2.1f}));  // just below the wedge's top-left corner at (2, -2)

    GameObject* spawn = object("spawn_player");
    // A point has no area, so it gets no collider; its properties component is there even though
    // the map gives it no properties.
    EXPECT_EQ(spawn->GetComponent<Engine::Physics::Collider2D>(), nullptr);
    EXPECT_NE(spawn->GetComponent<Engine::Tiled::TiledCustomProperties>(), nullptr);
    EXPECT_EQ(spawn->transform().Position(), (Engine::Vector3{0.5f, -2.5f, 0.0f}));

    const auto* sign = object("sign")->GetComponent<Engine::Render::SpriteRenderer>();
    ASSERT_NE(sign, nullptr);
    // The gid less the flip bit is 4, which is tile 3.
    EXPECT_EQ(sign->GetSprite()->name, "tiles_3");
    EXPECT_TRUE(sign->FlipX());
    // The object is 32 pixels wide and its tile 16, so the sprite is stretched to twice its size.
    EXPECT_FLOAT_EQ(sign->transform().LossyScale().x, 2.0f);
}

TEST_F(MapTemplateTest, MissingPicturesAreRecordedAndTilesKeepNoSprite) {
    files.bytes.erase("common/tiles.png");
    GameObject* root = Instantiate();
    const auto* info = root->GetComponent<Engine::Tiled::TiledMapInstance>();
    ASSERT_NE(info->importErrors, nullptr);
    EXPECT_EQ(info->importErrors->missingDependencies, std::vector<std::string>{"common/tiles.png"});
    const auto* tilemap =
        root->transform().Find("Grid/ground")->gameObject().GetComponent<Engine::Render::Tilemap>();
    // The tile itself survives a missing picture, so the layout of the map is kept and just the
    // sprite is null.
    ASSERT_NE(tilemap->GetTile({0, -1, 0}), nullptr);
    EXPECT_EQ(tilemap->GetSprite({0, -1, 0}), nullptr);
}

// Uses cells far apart and on both sides of zero, so that storage, counts and bounds are tried
// across chunks and with negative coordinates.
TEST(Tilemap, ChunkedCellsKeepFlagsBoundsAndCounts) {
    TestSupport::FrameHarness harness;
    auto& object = GameObject::Create("layer");
    auto& tilemap = object.AddComponent<Engine::Render::Tilemap>();
    auto tile = std::make_shared<Engine::Render::Tile>();
    tilemap.SetTile({-20, -1, 0}, tile, TileFlip::DIAGONAL);
    tilemap.SetTile({40, 70, 0}, tile);
    tilemap.SetTile({5, 5, 0}, tile);
    tilemap.SetTile({5, 5, 0}, nullptr);
    EXPECT_EQ(tilemap.TileCount(), 2u);
    // Both remaining cells share one Tile, so two cells count as one used tile.
    EXPECT_EQ(tilemap.GetUsedTilesCount(), 1u);
    EXPECT_EQ(tilemap.GetFlip({-20, -1, 0}), TileFlip::DIAGONAL);
    // Bounds are a corner and a size, both ends included: 40 - (-20) + 1 = 61 columns and 70 -
    // (-1) + 1 = 72 rows.
    EXPECT_EQ(tilemap.CellBounds(), (Engine::Render::BoundsInt{{-20, -1, 0}, {61, 72, 1}}));
    tilemap.SetTile({40, 70, 0}, nullptr);
    tilemap.CompressBounds();
    EXPECT_EQ(tilemap.CellBounds(), (Engine::Render::BoundsInt{{-20, -1, 0}, {1, 1, 1}}));
    std::vector<Engine::Vector3Int> visited;
    // The range covers tens of thousands of cells, yet the callback must run just for the filled
    // one.
    tilemap.VisitTiles(
        -100, -100, 100, 100,
        [&](Engine::Vector3Int cell, const Engine::Render::Tile&, std::uint8_t) { visited.push_back(cell); });
    EXPECT_EQ(visited, (std::vector<Engine::Vector3Int>{{-20, -1, 0}}));
}

}  // namespace
