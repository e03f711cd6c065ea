// Per-frame cost of a map with chunk streaming on: a frame of the engine (the streamer follows the
// player, building and dropping chunks as it crosses their borders) and the draw of what the camera
// sees. The ground layer is full and a decor layer sparse, on maps of 64 × 64 and 1024 × 1024 cells;
// with streaming the two should cost about the same. Beside each, the same map whose atlases each
// have one see-through pixel: those are blended as every atlas was before opaque ones were copied.
// Then the draw of the visible tiles alone, at a near and a far zoom, by the tile-map renderer and by
// the plain per-cell drawing it replaced (each cell converted, rounded and drawn on its own), for the
// cost per tile of each in the same run.
#include "bench/HeadlessView.h"
#include "bench/RatioReporter.h"
#include "engine/render/Camera2D.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/maps/Maps/MapDebugLogger.h"
#include "game/maps/Services/MapStreamingHandler.h"
#include "tests/engine/render2d/PerCellTileDrawing.h"
#include "tests/support/FrameHarness.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Engine::Scene::GameObject;

// A 16 × 16 tile; with a see-through pixel in the atlas outside the tile when blended.
std::shared_ptr<Engine::Render::Tile> MakeTile(int shade, bool blended) {
    Engine::Platform::Image image;
    image.width = 16;
    image.height = 17;
    image.rgba.assign(16 * 17 * 4, static_cast<std::uint8_t>(shade));
    for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4) {
        image.rgba[alpha] = 255;
    }
    if (blended) {
        image.rgba.back() = 0;
    }
    auto tile = std::make_shared<Engine::Render::Tile>();
    tile->sprite = std::make_shared<Engine::Render::Sprite>();
    tile->sprite->texture = std::make_shared<Engine::Render::TextureAsset>("atlas", std::move(image));
    tile->sprite->rect = {0, 0, 16, 16};
    tile->sprite->pixelsPerUnit = 16;
    tile->sprite->pivot = {0, 0};
    return tile;
}

// The two layers of a size × size map under grid: ground full of grass, decor with a rock on about
// one cell in 23.
struct MapLayers {
    Engine::Render::Tilemap& ground;
    Engine::Render::Tilemap& decor;
};

MapLayers FillMap(GameObject& grid, int size, bool blended) {
    grid.AddComponent<Engine::Render::Grid>();
    auto layer = [&](const char* name, int order) -> Engine::Render::Tilemap& {
        GameObject& object = GameObject::Create(name, &grid.transform());
        object.AddComponent<Engine::Render::TilemapRenderer>().SetSortingOrder(order);
        return object.AddComponent<Engine::Render::Tilemap>();
    };
    auto grass = MakeTile(90, blended);
    auto rock = MakeTile(160, blended);
    MapLayers layers{layer("ground", 0), layer("decor", 1)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            layers.ground.SetTile({x, y, 0}, grass);
            if ((x * 7 + y * 13) % 23 == 0) {
                layers.decor.SetTile({x, y, 0}, rock);
            }
        }
    }
    return layers;
}

void DrawStreamedMap(benchmark::State& state, bool blended) {
    const int size = static_cast<int>(state.range(0));
    TestSupport::FrameHarness harness;
    harness.Project().Bind<Services::IEventBus, Services::EventBus>();
    auto bus = harness.Project().Resolve<Services::IEventBus>();
    Services::MapStreamingHandler streaming(bus);

    GameObject& root = GameObject::Create("Map_bench");
    FillMap(GameObject::Create("Grid", &root.transform()), size, blended);
    bus->Publish(Events::MapLoadedEvent{&root, "bench", "raid"});
    harness.Step();
    GameObject& player = GameObject::Create("player");
    const float middle = static_cast<float>(size) * 0.5f;
    player.transform().SetPosition({middle, middle});
    bus->Publish(Events::PlayerSpawnedEvent{"local", {middle, middle}, true, &player.transform()});
    harness.Step();

    Bench::HeadlessView screen(16);

    float x = middle;
    float direction = 1.0f;
    std::size_t drawn = 0;
    for (auto _ : state) {
        // Walks back and forth over 40 cells around the middle, crossing chunk borders on the way.
        x += direction * 0.25f;
        if (x > middle + 20.0f || x < middle - 20.0f) {
            direction = -direction;
        }
        player.transform().SetPosition({x, middle});
        harness.Step();
        screen.camera.position = {x, middle};
        screen.window.BeginFrame();
        drawn = Engine::Render::SceneRenderer::Draw(screen.window.GetRenderer(), screen.camera);
        screen.window.Present();
    }
    state.counters["tiles_drawn"] = static_cast<double>(drawn);
}

void DrawStreamedMapOpaque(benchmark::State& state) {
    DrawStreamedMap(state, false);
}

void DrawStreamedMapBlended(benchmark::State& state) {
    DrawStreamedMap(state, true);
}

// The visible tiles of a 256 × 256 map (full ground, sparse decor) drawn at state.range(0) pixels per
// unit by the renderer, or cell by cell.
void DrawVisibleTiles(benchmark::State& state, bool perCell) {
    constexpr int SIZE = 256;
    TestSupport::FrameHarness harness;
    const MapLayers map = FillMap(GameObject::Create("Grid"), SIZE, false);
    harness.Step();

    Bench::HeadlessView screen(static_cast<float>(state.range(0)));

    const float middle = static_cast<float>(SIZE) * 0.5f;
    float x = middle;
    float direction = 1.0f;
    std::size_t drawn = 0;
    for (auto _ : state) {
        x += direction * 0.25f;
        if (x > middle + 20.0f || x < middle - 20.0f) {
            direction = -direction;
        }
        screen.camera.position = {x, middle};
        const Engine::Render::Camera2D view = screen.camera.PixelSnapped();
        screen.window.BeginFrame();
        if (perCell) {
            drawn = TileDrawing::DrawPerCell(screen.window.GetRenderer(), view, map.ground) +
                    TileDrawing::DrawPerCell(screen.window.GetRenderer(), view, map.decor);
        } else {
            drawn = Engine::Render::SceneRenderer::Draw(screen.window.GetRenderer(), view);
        }
        screen.window.Present();
    }
    state.counters["tiles_drawn"] = static_cast<double>(drawn);
    state.counters["time_per_tile"] =
        benchmark::Counter(static_cast<double>(drawn),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DrawVisibleTilesBatched(benchmark::State& state) {
    DrawVisibleTiles(state, false);
}

void DrawVisibleTilesPerCell(benchmark::State& state) {
    DrawVisibleTiles(state, true);
}

BENCHMARK(DrawStreamedMapOpaque)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawStreamedMapBlended)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawVisibleTilesBatched)->Arg(16)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawVisibleTilesPerCell)->Arg(16)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Maps::MapDebugLogger::EnableLogs = false;
    return Bench::RunWithRatios(argc, argv,
                                {{"DrawStreamedMapBlended/64", "DrawStreamedMapOpaque/64"},
                                 {"DrawStreamedMapBlended/1024", "DrawStreamedMapOpaque/1024"},
                                 {"DrawVisibleTilesPerCell/16", "DrawVisibleTilesBatched/16"},
                                 {"DrawVisibleTilesPerCell/4", "DrawVisibleTilesBatched/4"}});
}
