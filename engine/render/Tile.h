#pragma once
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Render {

// A tile asset that tile maps place on their cells: a name and the sprite drawn for it (absent when
// its picture is missing, in which case the cell holds a tile that draws nothing).
struct Tile {
    std::string name;
    std::shared_ptr<Sprite> sprite;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // World units the picture is drawn shifted by from its cell's lower-left corner.
    Vector2 offset{0.0f, 0.0f};
};

// How a cell's tile is mirrored, as the map editor stores it: the diagonal flip (a swap of the tile's x
// and y axes) comes first, then the horizontal, then the vertical flip.
struct TileFlip {
    static constexpr std::uint8_t NONE = 0;
    static constexpr std::uint8_t HORIZONTAL = 1;
    static constexpr std::uint8_t VERTICAL = 2;
    static constexpr std::uint8_t DIAGONAL = 4;
};

}  // namespace Engine::Render
