#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Anim {

// Which way a sprite faces; the row order of every clip in a sheet.
enum class Facing { Down = 0, Left = 1, Right = 2, Up = 3 };

// One animation of a sheet: drawn while any of its bool parameters is set. Its frames for a facing
// are the cells firstFrame .. firstFrame + frameCount - 1 of the row (row + facing).
struct Clip {
    std::string name;
    std::vector<std::uint32_t> whenIds;  // parameter ids; the first clip with one set wins
    std::vector<std::string> when;
    int row = 0;
    int firstFrame = 0;
    int frameCount = 1;
    float framesPerSecond = 8.0f;
    bool loop = true;
};

class ClipTableError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sprite sheet's animations, as content: which bool parameters select which frames, and the two
// float parameters that give the facing. Read from JSON:
//   {"columns": 8, "facingX": "MovementX", "facingY": "MovementY", "default": "Idling",
//    "clips": [{"name": "Walking", "when": ["IsWalking"], "row": 4, "frames": 4, "fps": 8}, ...]}
// Each clip takes four rows from "row" on, one per facing (down, left, right, up). Immutable once
// read; animators share it.
class ClipTable final {
public:
    // Throws ClipTableError for malformed text, a clip without a name or "when", or a bad count.
    static ClipTable Parse(std::string_view json);

    int Columns() const { return columns; }
    std::uint32_t FacingXId() const { return facingXId; }
    std::uint32_t FacingYId() const { return facingYId; }
    const std::vector<Clip>& Clips() const { return clips; }
    // The clip played when no parameter selects one (null when the table names none).
    const Clip* DefaultClip() const;
    const Clip* Find(std::string_view name) const;

    // The facing of a direction: the larger component decides, a tie faces sideways; (0, 0) faces down.
    static Facing FacingOf(float x, float y);
    // The sheet cell (row-major, Columns() per row) of a clip's frame index for a facing.
    int Cell(const Clip& clip, Facing facing, int frame) const;

private:
    int columns = 1;
    std::uint32_t facingXId = 0;
    std::uint32_t facingYId = 0;
    std::vector<Clip> clips;
    int defaultClip = -1;
};

}  // namespace Engine::Anim
