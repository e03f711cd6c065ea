#pragma once
#include "engine/render2d/Renderer2D.h"

namespace Engine::Render {

// How a tile layer is batched by the pipeline: as whole chunks or tile by tile. Both draw the same
// pictures here; the mode is kept and reported.
enum class TilemapRenderMode { Chunk, Individual };

// Draws the Tilemap of its object: only the cells inside the camera's view (plus a margin for sprites
// larger than a cell), chunk by chunk, so a frame costs what is visible and not the layer's size.
class TilemapRenderer final : public Renderer2D {
public:
    // Cells drawn beyond each edge of the view, for tiles whose sprites overhang their cell.
    static constexpr int OVERDRAW_CELLS = 2;

    TilemapRenderMode Mode() const { return mode; }
    void SetMode(TilemapRenderMode value) { mode = value; }

    std::size_t Draw(Renderer& renderer, const Camera2D& camera) override;

private:
    TilemapRenderMode mode = TilemapRenderMode::Chunk;
};

// "Chunk" or "Individual".
const char* ToText(TilemapRenderMode mode);

}  // namespace Engine::Render
