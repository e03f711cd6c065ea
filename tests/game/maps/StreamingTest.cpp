/*
 * Checks map streaming from the events a game would publish to the chunk objects that result. The
 * fixture builds a tile map, announces it on the bus, spawns or moves a player, and steps the
 * frame harness so that the streamer can react; the results are read from the streamer and its
 * child objects. Chunks are 32 cells wide, and the window reaches two chunks each way from the
 * player's own. Events only prepare the work, so a step is needed between a change and the check
 * of the loaded chunks.
 */
#include "engine/di/Container.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Events/EventBus.h"
#include "game/maps/Services/MapStreamingHandler.h"
#include "game/maps/Streaming/LoadedMapChunkProvider.h"
#include "game/maps/Streaming/MapStreamer.h"
#include "tests/game/maps/MapsTestSupport.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Engine::Render::TileFlip;
using Engine::Render::Tilemap;
using Engine::Render::TilemapRenderer;
using Engine::Scene::GameObject;

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed first, so the log lines of the handler and its streamers are recorded.
        log = MapsTest::CapturedLog::Install();
        harness.Project().Bind<Services::IEventBus, Services::EventBus>();
        bus = harness.Project().Resolve<Services::IEventBus>();
        handler = std::make_shared<Services::MapStreamingHandler>(bus);
    }
    void TearDown() override {
        // The handler is disposed while the bus and the scene objects still exist; the harness
        // goes after it.
        handler->Dispose();
        handler.reset();
        harness.Teardown();
        // The logger instance is global, so it is reset to keep this test's recorder out of the
        // next test.
        Logging::Logger::SetInstance(nullptr);
    }

    // A 200 × 100 map at the origin: "ground" full of tiles (a flipped one at (33, 2)), "collision" with
    // a few walls, "decor" with a single tile in chunk (3, 1).
    GameObject& MakeMap() {
        GameObject& root = GameObject::Create("Map_test");
        GameObject& grid = GameObject::Create("Grid", &root.transform());
        grid.AddComponent<Engine::Render::Grid>();
        auto layer = [&](const char* name, int order) -> Tilemap& {
            GameObject& object = GameObject::Create(name, &grid.transform());
            auto& tilemap = object.AddComponent<Tilemap>();
            object.AddComponent<TilemapRenderer>().SetSortingOrder(order);
            return tilemap;
        };
        auto tile = std::make_shared<Engine::Render::Tile>();
        Tilemap& ground = layer("ground", 0);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Cell (33, 2) falls in chunk (1, 0), as 33 / 32 = 1 and 2 / 32 = 0. Two flags are
                // combined to show that a copy keeps both.
                ground.SetTile({x, y, 0}, tile,
                               x == 33 && y == 2 ? TileFlip::HORIZONTAL | TileFlip::DIAGONAL : 0);
            }
        }
        // The name is in capitals, yet the tests expect this layer to be left out of the visual
        // ones.
        layer("COLLISION", 1).SetTile({1, 1, 0}, tile);
        // 100 / 32 = 3 and 40 / 32 = 1, which puts the tile in chunk (3, 1).
        layer("decor", 2).SetTile({100, 40, 0}, tile);
        return root;
    }

    void Publish(GameObject& root) { bus->Publish(Events::MapLoadedEvent{&root, "test", "raid"}); }

    GameObject& SpawnPlayer(Engine::Vector3 position, bool local = true) {
        GameObject& player = GameObject::Create(local ? "player" : "remote");
        // Placed before the event goes out, as the event hands over this transform.
        player.transform().SetPosition(position);
        bus->Publish(Events::PlayerSpawnedEvent{"id", position.XY(), local, &player.transform()});
        return player;
    }

    // Needs a published map and an enabled handler; without a streamer there is nothing to
    // dereference.
    Maps::Streaming::MapStreamer& Streamer() {
        return *handler->CurrentStreamer()->GetComponent<Maps::Streaming::MapStreamer>();
    }

    std::shared_ptr<MapsTest::CapturedLog> log;
    TestSupport::FrameHarness harness;
    std::shared_ptr<Services::IEventBus> bus;
    std::shared_ptr<Services::MapStreamingHandler> handler;
};

TEST_F(StreamingTest, WindowOfTwentyFiveChunksFollowsTheLocalPlayerAcrossChunkBorders) {
    GameObject& root = MakeMap();
    Publish(root);
    ASSERT_NE(handler->CurrentStreamer(), nullptr);
    EXPECT_TRUE(log->Has("info", "Стример создан для карты 'test' (тип=raid)"));
    EXPECT_TRUE(log->Has("info", "Готов: 2 визуальных слоёв из 'Map_test'"));
    for (auto* renderer : root.GetComponentsInChildren<TilemapRenderer>(true)) {
        // The provider hides the visual layers; the collision layer is the map binding's business.
        EXPECT_EQ(renderer->enabled(), renderer->gameObject().Name() == "COLLISION")
            << renderer->gameObject().Name();
    }
    harness.Step();
    EXPECT_EQ(Streamer().LoadedChunkCount(), 0u);  // nothing without a target

    SpawnPlayer({-0.5f, 10.0f}, false);
    harness.Step();
    EXPECT_EQ(Streamer().LoadedChunkCount(), 0u);  // remote players do not count

    GameObject& player = SpawnPlayer({-0.5f, 10.0f});
    harness.Step();
    ASSERT_EQ(Streamer().LoadedChunkCount(), 25u);
    // x = -0.5 rounds down to chunk -1 and y = 10 gives 0, so the window spans columns -3 to 1 and
    // rows -2 to 2: 5 × 5 = 25. Rounding toward zero would have put column 2 inside it.
    EXPECT_TRUE(Streamer().IsLoaded({-3, -2}));
    EXPECT_TRUE(Streamer().IsLoaded({1, 2}));
    EXPECT_FALSE(Streamer().IsLoaded({2, 0}));

    player.transform().SetPosition({-20.0f, 30.0f});  // same chunk (−1, 0)
    harness.Step();
    EXPECT_TRUE(Streamer().IsLoaded({-3, 0}));
    player.transform().SetPosition({1.0f, 30.0f});  // into chunk (0, 0)
    harness.Step();
    // One step to the right drops column -3 and adds column 2, five chunks each, so the total
    // stays at 25.
    EXPECT_EQ(Streamer().LoadedChunkCount(), 25u);
    EXPECT_FALSE(Streamer().IsLoaded({-3, 0}));
    EXPECT_TRUE(Streamer().IsLoaded({2, 0}));
    // The column left behind is destroyed, not only forgotten.
    harness.Step();
    EXPECT_EQ(handler->CurrentStreamer()->transform().ChildCount(), 25u);
    EXPECT_EQ(handler->CurrentStreamer()->transform().Find("Chunk_-3_0"), nullptr);

    // A chunk copy keeps the cells' flip flags and leaves out the collision layer.
    Engine::Scene::Transform* chunk = handler->CurrentStreamer()->transform().Find("Chunk_1_0");
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->ChildCount(), 1u);
    EXPECT_EQ(chunk->GetChild(0).gameObject().Name(), "Layer_ground");
    const auto* copy = chunk->GetChild(0).gameObject().GetComponent<Tilemap>();
    // Copies keep the map's own cell coordinates: the flipped cell is found at (33, 2), not at (1,
    // 2) within its chunk.
    EXPECT_EQ(copy->GetFlip({33, 2, 0}), TileFlip::HORIZONTAL | TileFlip::DIAGONAL);
    EXPECT_EQ(copy->TileCount(), 32u * 32u);
    // The source renderer was switched off by the provider, and the copy must not inherit that
    // state.
    EXPECT_TRUE(chunk->GetChild(0).gameObject().GetComponent<TilemapRenderer>()->enabled());
    // Chunk (0, 0) also holds the wall at (1, 1), so a single child shows that the collision layer
    // was skipped.
    EXPECT_EQ(handler->CurrentStreamer()->transform().Find("Chunk_0_0")->ChildCount(), 1u);
}

TEST_F(StreamingTest, OnlyLayersWithTilesInTheSquareGetACopy) {
    GameObject& root = MakeMap();
    Publish(root);
    harness.Step();  // the streamer subscribes before its first frame
    // The player stands in chunk (3, 1), so the window spans columns 1 to 5 and rows -1 to 3, and
    // its lowest row lies below the map.
    SpawnPlayer({100.0f, 40.0f});
    harness.Step();
    Engine::Scene::Transform* chunk = handler->CurrentStreamer()->transform().Find("Chunk_3_1");
    ASSERT_NE(chunk, nullptr);
    // Ground covers the whole square and decor has its one tile here, so both get a copy.
    ASSERT_EQ(chunk->ChildCount(), 2u);
    EXPECT_EQ(chunk->GetChild(1).gameObject().Name(), "Layer_decor");
    Engine::Scene::Transform* outside = handler->CurrentStreamer()->transform().Find("Chunk_3_-1");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->ChildCount(), 0u);  // beyond the map: an empty chunk with its grid
    EXPECT_NE(outside->gameObject().GetComponent<Engine::Render::Grid>(), nullptr);
}

// No spawn event is published here: the tag alone has to lead the streamer to the player.
TEST_F(StreamingTest, ANewMapReplacesTheStreamerAndAPlayerThatExistsIsBoundByTag) {
    GameObject& player = GameObject::Create("hero");
    player.SetTag("Player");
    player.transform().SetPosition({40.0f, 40.0f});
    Publish(MakeMap());
    // The handle turns false once its object is destroyed, so the old streamer can be asked about
    // after the second map replaces it.
    Engine::Scene::Ref<GameObject> first(handler->CurrentStreamer());
    harness.Step();
    EXPECT_EQ(Streamer().LoadedChunkCount(), 25u);
    Publish(MakeMap());
    EXPECT_NE(handler->CurrentStreamer(), first.Get());
    harness.Step();
    EXPECT_FALSE(first);  // destroyed with its chunks
}

TEST_F(StreamingTest, DisabledHandlerLeavesTheMapDrawnAsPlaced) {
    // Switched off before the map is announced, so no streamer is made and the source renderers
    // are left on.
    handler->SetEnabled(false);
    GameObject& root = MakeMap();
    Publish(root);
    EXPECT_EQ(handler->CurrentStreamer(), nullptr);
    EXPECT_TRUE(
        root.transform().Find("Grid/ground")->gameObject().GetComponent<TilemapRenderer>()->enabled());
}

TEST(ChunkProvider, RegionTestCoversRowsAndRefusesEmptySizes) {
    TestSupport::FrameHarness harness;
    auto& tilemap = GameObject::Create("t").AddComponent<Tilemap>();
    // The tile sits in the last cell of the square that starts at (0, 32): x runs 0 to 31 and y 32
    // to 63. The square at (0, 0) ends at row 31 and misses it, and a size of 0 covers nothing
    // even when it starts on the tile.
    tilemap.SetTile({31, 63, 0}, std::make_shared<Engine::Render::Tile>());
    using Maps::Streaming::LoadedMapChunkProvider;
    EXPECT_TRUE(LoadedMapChunkProvider::HasAnyTilesInRegion(tilemap, 0, 32, 32));
    EXPECT_FALSE(LoadedMapChunkProvider::HasAnyTilesInRegion(tilemap, 0, 0, 32));
    EXPECT_FALSE(LoadedMapChunkProvider::HasAnyTilesInRegion(tilemap, 31, 63, 0));
}

}  // namespace
