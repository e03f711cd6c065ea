#pragma once
#include "engine/render2d/Renderer2D.h"

#include <memory>

namespace Engine::Render {

// How a tile layer is batched by the pipeline: as whole chunks or tile by tile. Both draw the same
// pictures here; the mode is kept and reported.
enum class TilemapRenderMode { Chunk, Individual };

// Draws the Tilemap of its object: only the cells inside the camera's view (plus a margin for sprites
// larger than a cell), chunk by chunk, so a frame costs what is visible and not the layer's size. Cell
// edges are converted to whole pixels once per visible column and row, and runs of cells that share a
// texture and tint go to the renderer as one batch; the pixels are those DrawSprite gives each cell.
class TilemapRenderer final : public Renderer2D {
public:
    TilemapRenderer();
    ~TilemapRenderer() override;

    // Cells drawn beyond each edge of the view, for tiles whose sprites overhang their cell.
    static constexpr int OVERDRAW_CELLS = 2;

    TilemapRenderMode Mode() const { return mode; }
    void SetMode(TilemapRenderMode value) { mode = value; }

    std::size_t Draw(Renderer& renderer, const Camera2D& camera) override;

private:
    struct Scratch;

    TilemapRenderMode mode = TilemapRenderMode::Chunk;
    // Reused from draw to draw so that a frame allocates nothing once the view's size is steady.
    std::unique_ptr<Scratch> scratch;
};

// "Chunk" or "Individual".
const char* ToText(TilemapRenderMode mode);

}  // namespace Engine::Render
