#pragma once
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/maps/interfaces/IChunkProvider.h"

#include <string>
#include <string_view>
#include <vector>

namespace Maps::Streaming {

// Builds chunk objects from the tile layers of a placed map: each chunk holds, for every visual layer
// (every tile layer but the collision layer) that has tiles in the chunk's square, a copy of those
// cells with their flip flags, drawn as the source layer was (sorting, material, mode, colour). The
// source layers' renderers are switched off when it is initialized. Main thread only.
class LoadedMapChunkProvider final : public Engine::Scene::Component, public IChunkProvider {
public:
    static constexpr std::string_view TAG = "LoadedMapChunkProvider";

    void Initialize(Engine::Scene::GameObject* sourceMap, std::int32_t chunkSize,
                    std::string collisionLayerName);

    std::int32_t ChunkSize() const override { return chunkSizeCells; }
    // Waits frame by frame until the provider is initialized; from then on completes within the call.
    Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadChunkAsync(
        ChunkCoord coord) override;
    void UnloadChunk(ChunkCoord coord, Engine::Scene::GameObject* chunkGO) override;

    bool IsCollisionLayer(const Engine::Render::Tilemap& tm) const;
    static bool HasAnyTilesInRegion(const Engine::Render::Tilemap& tm, int originX, int originY, int size);

    const std::string& CollisionLayerName() const { return collisionLayer; }
    std::size_t VisualLayerCount() const { return visualTilemaps.size(); }

private:
    std::int32_t chunkSizeCells = 32;
    std::string collisionLayer = "collision";
    Engine::Scene::Ref<Engine::Scene::GameObject> sourceMap;
    std::vector<Engine::Scene::Ref<Engine::Render::Tilemap>> visualTilemaps;
    std::vector<Engine::Scene::Ref<Engine::Render::TilemapRenderer>> visualRenderers;
    bool ready = false;
};

}  // namespace Maps::Streaming
