/*
 * Follows a target and keeps the chunks around it loaded. Update turns the target's position into
 * a chunk coordinate and, when that changes, UpdateWindow unloads what fell outside and starts
 * LoadChunk for what is missing. A coordinate sits in the loading set while its request runs and
 * in the loaded map once its chunk is accepted, and both are checked before a new request. The
 * target comes from the spawn event, from the tag search in Start, or is set from outside.
 */
#include "game/maps/Streaming/MapStreamer.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace Maps::Streaming {

using Engine::Scene::GameObject;

void MapStreamer::Configure(IChunkProvider* chunkProvider, std::int32_t loadRadius, bool verboseLogs) {
    provider = chunkProvider;
    radius = loadRadius;
    verbose = verboseLogs;
}

void MapStreamer::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<Services::IEventBus>();
}

std::int32_t MapStreamer::ChunkSize() const {
    const IChunkProvider* current = provider.Get();
    return current != nullptr ? current->ChunkSize() : 0;
}

void MapStreamer::Awake() {
    // A component chosen in the settings wins if it is a chunk provider; otherwise one on the same
    // object is used. Either way the field is overwritten, so Configure has the last word only
    // when called after this.
    if (auto* chosen = dynamic_cast<IChunkProvider*>(providerComponent.Get())) {
        provider = chosen;
    } else {
        provider = gameObject().GetComponent<IChunkProvider>();
    }
    if (!provider) {
        Engine::Console::Error("[MapStreamer] no IChunkProvider found on '" + gameObject().Name() + "'");
    }
}

void MapStreamer::OnEnable() {
    TrySubscribe();
}

void MapStreamer::Start() {
    // Tried again because the bus may be injected after OnEnable has run; the subscribed flag
    // prevents a double subscription.
    TrySubscribe();
    // A player that spawned before this object subscribed sends no further event, so it is looked
    // up by tag; a target that is already set is kept.
    if (!target && autoBindToLocalPlayer) {
        if (GameObject* player = GameObject::FindWithTag("Player")) {
            target = &player->transform();
            Verbose("[MapStreamer] bound to pre-existing player '" + player->Name() + "'");
        }
    }
}

void MapStreamer::OnDisable() {
    if (subscribed && eventBus) {
        eventBus->Unsubscribe(
            Services::EventHandler<Events::PlayerSpawnedEvent>::Of(this, &MapStreamer::OnPlayerSpawned));
        // Cleared so that the next OnEnable subscribes again. Loaded chunks and the target are
        // left as they are.
        subscribed = false;
    }
}

void MapStreamer::TrySubscribe() {
    if (!subscribed && eventBus && autoBindToLocalPlayer) {
        eventBus->Subscribe(
            Services::EventHandler<Events::PlayerSpawnedEvent>::Of(this, &MapStreamer::OnPlayerSpawned));
        subscribed = true;
    }
}

void MapStreamer::OnPlayerSpawned(const Events::PlayerSpawnedEvent& evt) {
    // Spawns of other players are ignored, so the window does not jump to them.
    if (!evt.IsLocalPlayer || !evt.PlayerTransform) {
        return;
    }
    target = evt.PlayerTransform;
    Verbose(
        Utils::Format("[MapStreamer] bound to local player at ({0}, {1})", evt.Position.x, evt.Position.y));
}

ChunkCoord MapStreamer::ChunkOf(Engine::Vector3 position) const {
    const float size = static_cast<float>(ChunkSize());
    // Floor, not a plain cast, keeps negative positions right: with size 32, x = -0.5 gives chunk
    // -1, where a cast would give 0 and merge two chunks. Callers need a chunk size above zero.
    return {static_cast<std::int32_t>(std::floor(position.x / size)),
            static_cast<std::int32_t>(std::floor(position.y / size))};
}

void MapStreamer::Update() {
    if (!provider || !target || ChunkSize() <= 0) {
        return;
    }
    const ChunkCoord center = ChunkOf(target->Position());
    // The window is rebuilt only on crossing a chunk border. lastCenter starts at the lowest
    // integers, so the first real position counts as a change.
    if (center == lastCenter) {
        return;
    }
    lastCenter = center;
    UpdateWindow(center);
}

void MapStreamer::UpdateWindow(ChunkCoord center) {
    // The vector fixes the order of the requests and the set answers membership. With radius 2
    // this is 25 chunks; a step from centre (0, 0) to (1, 0) drops the five with x = -2 and
    // requests the five with x = 3.
    std::vector<ChunkCoord> wanted;
    std::unordered_set<ChunkCoord, ChunkCoordHash> wantedSet;
    for (std::int32_t dx = -radius; dx <= radius; ++dx) {
        for (std::int32_t dy = -radius; dy <= radius; ++dy) {
            const ChunkCoord coord{center.x + dx, center.y + dy};
            wanted.push_back(coord);
            wantedSet.insert(coord);
        }
    }
    // Collected first, because erasing from the map while iterating over it would invalidate the
    // iterator.
    std::vector<ChunkCoord> leaving;
    for (const auto& [coord, chunk] : loaded) {
        if (!wantedSet.contains(coord)) {
            leaving.push_back(coord);
        }
    }
    for (const ChunkCoord coord : leaving) {
        Verbose("[MapStreamer] unload " + ToText(coord));
        provider->UnloadChunk(coord, loaded[coord].Get());
        loaded.erase(coord);
    }
    for (const ChunkCoord coord : wanted) {
        // A chunk still loading is not requested twice, even if the target left its window and
        // came back meanwhile.
        if (!loaded.contains(coord) && !loading.contains(coord)) {
            (void)LoadChunk(coord);
        }
    }
}

bool MapStreamer::InWindowOfTarget(ChunkCoord coord) const {
    if (!target) {
        return false;
    }
    const ChunkCoord current = ChunkOf(target->Position());
    return std::abs(coord.x - current.x) <= radius && std::abs(coord.y - current.y) <= radius;
}

Engine::Async::Task<void> MapStreamer::LoadChunk(ChunkCoord coord) {
    // Marked before the first wait, so that window updates during the load see the request.
    loading.insert(coord);
    Verbose("[MapStreamer] load start " + ToText(coord));
    Engine::Scene::Ref<GameObject> chunk;
    try {
        chunk = co_await provider->LoadChunkAsync(coord);
    } catch (const Engine::Async::TaskCanceled&) {
        // Cancellation ends the load quietly, other errors go on into the task; in both cases the
        // mark is removed, so a later window update can request the chunk again.
        loading.erase(coord);
        co_return;
    } catch (...) {
        loading.erase(coord);
        throw;
    }
    if (chunk) {
        // The target may have moved during the wait, so the window is tested again with its
        // present position; a chunk outside it goes straight back to the provider.
        if (InWindowOfTarget(coord)) {
            chunk->transform().SetParent(&transform(), true);
            loaded[coord] = chunk;
            Verbose("[MapStreamer] load done " + ToText(coord));
        } else {
            Verbose("[MapStreamer] load done " + ToText(coord) + " → но уже не нужен, выгружаем");
            provider->UnloadChunk(coord, chunk.Get());
        }
    }
    loading.erase(coord);
}

void MapStreamer::Verbose(const std::string& line) const {
    if (verbose) {
        Engine::Console::Log(line);
    }
}

}  // namespace Maps::Streaming
