/*
 * Cuts a placed map into square chunks on demand. Initialize records the map's visual tile layers
 * and hides them; LoadChunkAsync then copies the cells of one square from those layers into a new
 * object, and UnloadChunk destroys such an object. The source tilemaps stay in the scene as the
 * data that later chunks are read from, so they must outlive the streaming.
 */
#include "game/maps/Streaming/LoadedMapChunkProvider.h"

#include "engine/async/Waits.h"
#include "engine/render2d/Grid.h"
#include "engine/scene/Scene.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Maps/MapObjectFinder.h"

namespace Maps::Streaming {

using Engine::Render::Tilemap;
using Engine::Render::TilemapRenderer;
using Engine::Scene::GameObject;

void LoadedMapChunkProvider::Initialize(GameObject* map, std::int32_t chunkSize,
                                        std::string collisionLayerName) {
    if (map == nullptr) {
        Logging::Logger::Error("Initialize вызван с null source-картой", TAG);
        return;
    }
    sourceMap = map;
    chunkSizeCells = chunkSize;
    collisionLayer = std::move(collisionLayerName);
    // A repeated call starts the lists afresh, so layers of an earlier map are not copied into new
    // chunks.
    visualTilemaps.clear();
    visualRenderers.clear();
    for (Tilemap* tilemap : map->GetComponentsInChildren<Tilemap>(true)) {
        if (IsCollisionLayer(*tilemap)) {
            continue;
        }
        visualTilemaps.emplace_back(tilemap);
        TilemapRenderer* renderer = tilemap->gameObject().GetComponent<TilemapRenderer>();
        // Stored even when null, because LoadChunkAsync pairs the two lists by index.
        visualRenderers.emplace_back(renderer);
        if (renderer != nullptr) {
            // Only the drawing is switched off, or the map would show beneath its chunks; the
            // tiles stay readable.
            renderer->SetEnabled(false);
        }
    }
    // Set last, as it releases the LoadChunkAsync calls that wait for the layer lists.
    ready = true;
    Logging::Logger::Info(
        Utils::Format("Готов: {0} визуальных слоёв из '{1}'", visualTilemaps.size(), map->Name()), TAG);
}

bool LoadedMapChunkProvider::IsCollisionLayer(const Tilemap& tm) const {
    // The layer is recognised by its object's name alone, in either letter case: "Collision"
    // matches "collision".
    return MapObjectFinder::EqualsIgnoreCase(tm.gameObject().Name(), collisionLayer);
}

bool LoadedMapChunkProvider::HasAnyTilesInRegion(const Tilemap& tm, int originX, int originY, int size) {
    if (size < 1) {
        return false;
    }
    // The far edges are excluded, so neighbouring chunks share no cell, and the scan stops at the
    // first tile found.
    for (int y = originY; y < originY + size; ++y) {
        for (int x = originX; x < originX + size; ++x) {
            if (tm.HasTile({x, y, 0})) {
                return true;
            }
        }
    }
    return false;
}

Engine::Async::Task<Engine::Scene::Ref<GameObject>> LoadedMapChunkProvider::LoadChunkAsync(ChunkCoord coord) {
    while (!ready) {
        co_await Engine::Async::NextFrame();
    }
    GameObject& chunk =
        gameObject().scene().CreateGameObject(Utils::Format("Chunk_{0}_{1}", coord.x, coord.y));
    // Cells are one unit wide and high, which fits MapStreamer::ChunkOf, where a position is
    // divided by the chunk size alone.
    chunk.AddComponent<Engine::Render::Grid>().SetCellSize({1.0f, 1.0f, 0.0f});
    // The chunk's lowest cell. With 32 cells, chunk (-1, 0) starts at (-32, 0) and covers x from
    // -32 to -1 and y from 0 to 31.
    const int originX = chunkSizeCells * coord.x;
    const int originY = chunkSizeCells * coord.y;
    for (std::size_t i = 0; i < visualTilemaps.size(); ++i) {
        const Tilemap* source = visualTilemaps[i].Get();
        // A layer that was destroyed since Initialize, or has no tile in this square, gets no
        // child object.
        if (source == nullptr || !HasAnyTilesInRegion(*source, originX, originY, chunkSizeCells)) {
            continue;
        }
        GameObject& layer = GameObject::Create("Layer_" + source->gameObject().Name(), &chunk.transform());
        auto& copy = layer.AddComponent<Tilemap>();
        auto& renderer = layer.AddComponent<TilemapRenderer>();
        if (const TilemapRenderer* sourceRenderer = visualRenderers[i].Get()) {
            renderer.SetSortingLayerName(sourceRenderer->SortingLayerName());
            renderer.SetSortingOrder(sourceRenderer->SortingOrder());
            renderer.SetSharedMaterial(sourceRenderer->SharedMaterial());
            renderer.SetMode(sourceRenderer->Mode());
        }
        // The copy is drawn as the source: the layer's colour (opacity, hidden layers) and each cell's
        // flip flags go with the tiles.
        copy.SetColor(source->GetColor());
        for (int y = originY; y < originY + chunkSizeCells; ++y) {
            for (int x = originX; x < originX + chunkSizeCells; ++x) {
                if (auto tile = source->GetTileShared({x, y, 0})) {
                    // The copy uses the source's own cell coordinates, not ones relative to the
                    // chunk, so the chunk object needs no offset.
                    copy.SetTile({x, y, 0}, std::move(tile), source->GetFlip({x, y, 0}));
                }
            }
        }
    }
    // A square without tiles still yields an object, which lets MapStreamer record the chunk as
    // loaded and not ask for it again.
    co_return Engine::Scene::Ref<GameObject>(&chunk);
}

void LoadedMapChunkProvider::UnloadChunk(ChunkCoord, GameObject* chunkGO) {
    if (chunkGO != nullptr) {
        Engine::Scene::Ref<GameObject> live(chunkGO);
        if (live) {
            Engine::Scene::Object::Destroy(*chunkGO);
        }
    }
}

}  // namespace Maps::Streaming
