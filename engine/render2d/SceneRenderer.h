#pragma once
#include "engine/render/Camera2D.h"

#include <cstddef>

namespace Engine::Render {

class Renderer;

// Draws the world: every renderer enabled on an active object, ordered by sorting layer, then sorting
// order, then the order in which they were enabled. Main thread only.
class SceneRenderer final {
public:
    // Returns the number of pictures drawn.
    static std::size_t Draw(Renderer& renderer, const Camera2D& camera);
};

}  // namespace Engine::Render
