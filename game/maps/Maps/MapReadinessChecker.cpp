/*
 * Polls a placed map's tile layers once a frame until one of them reports a used tile, then lets
 * one more frame pass before the waiter goes on. The layers are gathered once at the start, so a
 * layer added during the wait is not watched.
 */
#include "game/maps/Maps/MapReadinessChecker.h"

#include "engine/async/Waits.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

namespace Maps {

Engine::Async::Task<void> MapReadinessChecker::WaitUntilRenderedAsync(
    Engine::Scene::Ref<Engine::Scene::GameObject> mapRoot, float timeoutSeconds) {
    if (!mapRoot) {
        co_return;
    }
    std::vector<Engine::Scene::Ref<Engine::Render::Tilemap>> tilemaps;
    for (Engine::Render::Tilemap* tilemap : mapRoot->GetComponentsInChildren<Engine::Render::Tilemap>(true)) {
        tilemaps.emplace_back(tilemap);
    }
    if (tilemaps.empty()) {
        Logging::Logger::Debug("Map has no tilemaps, nothing to wait for", TAG);
        co_return;
    }
    const double deadline = Engine::Time::Time::RealtimeSinceStartupAsDouble() + timeoutSeconds;
    while (true) {
        // Tested before the tiles, so a time-out of zero or less ends here without looking at the
        // layers.
        if (Engine::Time::Time::RealtimeSinceStartupAsDouble() >= deadline) {
            Logging::Logger::Warning(
                Utils::Format("Таймаут ожидания готовности тайлмапа ({0}с) — продолжаем", timeoutSeconds),
                TAG);
            co_return;
        }
        if (HasAnyTiles(tilemaps)) {
            co_await Engine::Async::NextFrame();
            co_return;
        }
        co_await Engine::Async::NextFrame();
    }
}

bool MapReadinessChecker::HasAnyTiles(
    const std::vector<Engine::Scene::Ref<Engine::Render::Tilemap>>& tilemaps) {
    for (const auto& reference : tilemaps) {
        Engine::Render::Tilemap* tilemap = reference.Get();
        // The wait spans frames, so a layer may be gone by now; it counts as holding no tiles.
        if (tilemap == nullptr) {
            continue;
        }
        tilemap->CompressBounds();
        if (tilemap->GetUsedTilesCount() > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace Maps
