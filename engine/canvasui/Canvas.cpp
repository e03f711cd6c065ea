/*
 * Converts the output size to canvas units: 1920 pixels at scale 2 are 960 units. SetScaleFactor
 * keeps the divisor above zero.
 */
#include "engine/canvasui/Canvas.h"

namespace Engine::CanvasUi {

Render::PixelRect Canvas::RootRect(Vector2Int outputSize) const {
    return {0.0f, 0.0f, static_cast<float>(outputSize.x) / scaleFactor,
            static_cast<float>(outputSize.y) / scaleFactor};
}

}  // namespace Engine::CanvasUi
