#pragma once
#include "engine/platform/Image.h"

#include <memory>
#include <string_view>

namespace Engine::Render {
struct Sprite;
}

namespace Characters::Player {

// The characters' sprite sheets, drawn by the program itself: one 32 x 32 pixel cell per frame,
// CharacterClips()'s six columns, four rows (down, left, right, up) per clip, in the clip table's row
// order (idle, walk, run, work, use, attack). "Body" is the person; every other layer name (the
// weapons) gets the item held in the hand of that frame.
class CharacterSheets final {
public:
    static constexpr int CELL = 32;
    static constexpr int COLUMNS = 6;
    static constexpr int ROWS = 24;

    static Engine::Platform::Image Paint(std::string_view layerName);
    // The whole sheet of a layer as a sprite (one texture per layer, made once for the process);
    // 32 pixels per world unit, pivot at the feet.
    static std::shared_ptr<Engine::Render::Sprite> Sheet(std::string_view layerName);
};

}  // namespace Characters::Player
