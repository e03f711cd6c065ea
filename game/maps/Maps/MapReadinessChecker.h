#pragma once
#include "engine/async/Task.h"
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <string_view>
#include <vector>

namespace Maps {

// Waits, frame by frame and with a time-out on real time, until a placed map's tile layers hold tiles.
// Main thread only.
class MapReadinessChecker final {
public:
    static constexpr std::string_view TAG = "MapReadiness";

    // Completes one frame after a layer holds a tile, at once for a missing map or a map without tile
    // layers, or at the deadline with a warning. Never fails for a missing map or tiles.
    static Engine::Async::Task<void> WaitUntilRenderedAsync(
        Engine::Scene::Ref<Engine::Scene::GameObject> mapRoot, float timeoutSeconds);
    // Shrinks each live layer's cell bounds to its tiles (a lasting change), then whether one holds a tile.
    static bool HasAnyTiles(const std::vector<Engine::Scene::Ref<Engine::Render::Tilemap>>& tilemaps);
};

}  // namespace Maps
