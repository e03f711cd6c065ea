#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine::Render {

// The cell layout shared by the tile maps below it: the size of a cell in world units.
class Grid final : public Engine::Scene::Component {
public:
    Vector3 CellSize() const { return cellSize; }
    void SetCellSize(Vector3 size) { cellSize = size; }

private:
    Vector3 cellSize{1.0f, 1.0f, 0.0f};
};

}  // namespace Engine::Render
