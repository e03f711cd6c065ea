#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Maps::Streaming {

// A chunk coordinate: chunk (x, y) covers the cells x·size .. x·size + size − 1 (and the same in y).
using ChunkCoord = Engine::Vector2Int;

// "(x, y)", as the streaming log lines write a coordinate.
inline std::string ToText(ChunkCoord coord) {
    return "(" + std::to_string(coord.x) + ", " + std::to_string(coord.y) + ")";
}

struct ChunkCoordHash {
    std::size_t operator()(ChunkCoord coord) const {
        return std::hash<std::int64_t>()((static_cast<std::int64_t>(coord.x) << 32) ^
                                         static_cast<std::uint32_t>(coord.y));
    }
};

// Builds and disposes of the objects of map chunks for a streamer. Main thread only.
class IChunkProvider {
public:
    virtual ~IChunkProvider() = default;

    // The chunk edge in cells.
    virtual std::int32_t ChunkSize() const = 0;
    // The chunk's object, or empty when none could be made.
    virtual Engine::Async::Task<Engine::Scene::Ref<Engine::Scene::GameObject>> LoadChunkAsync(
        ChunkCoord coord) = 0;
    virtual void UnloadChunk(ChunkCoord coord, Engine::Scene::GameObject* chunkGO) = 0;
};

}  // namespace Maps::Streaming
