#pragma once
#include <cstddef>

namespace Engine::Render {
class Renderer;
}

namespace Ui::Control {

// The frame's picture of the world: every enabled renderer of the loaded scene drawn, in sorting
// order, through the first active pixel-perfect camera, over the renderer's whole output. Returns the
// number of pictures drawn; without an active camera nothing is drawn. Main thread only.
std::size_t DrawWorld(Engine::Render::Renderer& renderer);

}  // namespace Ui::Control
