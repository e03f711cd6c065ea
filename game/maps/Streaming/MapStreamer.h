#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/maps/interfaces/IChunkProvider.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Maps::Streaming {

// Keeps a window of (2·radius + 1)² chunks loaded around a target, through any IChunkProvider: when the
// target enters another chunk, chunks that left the window are unloaded first, then those that entered
// it are loaded (not awaited). Binds to the local player by PlayerSpawnedEvent or to an existing object
// tagged "Player". Main thread only.
class MapStreamer final : public Engine::Scene::Component {
public:
    void Configure(IChunkProvider* chunkProvider, std::int32_t loadRadius, bool verboseLogs);
    void Inject(Engine::Di::Container& container) override;

    // The provider's chunk size, 0 without a provider.
    std::int32_t ChunkSize() const;
    std::size_t LoadedChunkCount() const { return loaded.size(); }
    bool IsLoaded(ChunkCoord coord) const { return loaded.contains(coord); }

    // Designer settings.
    Engine::Scene::Ref<Engine::Scene::Transform> target;
    std::int32_t radius = 2;
    Engine::Scene::Ref<Engine::Scene::Component> providerComponent;
    bool verbose = false;
    bool autoBindToLocalPlayer = true;

    void OnPlayerSpawned(const Events::PlayerSpawnedEvent& evt);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void TrySubscribe();
    void UpdateWindow(ChunkCoord center);
    bool InWindowOfTarget(ChunkCoord coord) const;
    ChunkCoord ChunkOf(Engine::Vector3 position) const;
    Engine::Async::Task<void> LoadChunk(ChunkCoord coord);
    void Verbose(const std::string& line) const;

    std::shared_ptr<Services::IEventBus> eventBus;
    Engine::Scene::Ref<IChunkProvider> provider;
    std::unordered_map<ChunkCoord, Engine::Scene::Ref<Engine::Scene::GameObject>, ChunkCoordHash> loaded;
    std::unordered_set<ChunkCoord, ChunkCoordHash> loading;
    ChunkCoord lastCenter{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    bool subscribed = false;
};

}  // namespace Maps::Streaming
