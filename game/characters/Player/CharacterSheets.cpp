/*
 * Paints the characters' sprite sheets pixel by pixel in memory and keeps one finished sprite per
 * layer. Paint walks clips, facings and frames; for each cell FigureOf turns pose and frame into a
 * few body offsets, and PaintBody or PaintItem draws them through a Canvas bound to that cell.
 * Both painters ask HandOf for the hand position, so an item sheet laid over the body sheet lines
 * up in the same cell. Sheet is the cached way in and holds the only state shared between calls.
 */
#include "game/characters/Player/CharacterSheets.h"

#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace Characters::Player {

namespace {

using Engine::Platform::Image;

struct Rgba {
    std::uint8_t r, g, b, a = 255;
};

// Draws into one cell of the sheet using coordinates local to that cell, with y growing downwards.
// It keeps a reference to the image, so the image must outlive it and keep its size while it
// draws.
class Canvas {
public:
    Canvas(Image& target, int cellX, int cellY) : image(target), originX(cellX), originY(cellY) {}

    void Pixel(int x, int y, Rgba c) {
        // Shapes may hang over the cell's edge. Dropping those pixels keeps them out of the
        // neighbouring frames and inside the buffer.
        if (x < 0 || y < 0 || x >= CharacterSheets::CELL || y >= CharacterSheets::CELL) {
            return;
        }
        // Four bytes per pixel, rows one after another. In the cell with origin (32, 0) of a 192
        // pixel wide sheet, pixel (0, 1) starts at (1 * 192 + 32) * 4 = 896.
        const auto index = static_cast<std::size_t>(((originY + y) * image.width + originX + x) * 4);
        image.rgba[index] = c.r;
        image.rgba[index + 1] = c.g;
        image.rgba[index + 2] = c.b;
        image.rgba[index + 3] = c.a;
    }
    void Rect(int x, int y, int w, int h, Rgba c) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                Pixel(i, j, c);
            }
        }
    }
    // Fills the pixels whose centres lie within the radius, hence the 0.5 added to each index. The
    // loops only span a box around the circle: centre 16 with radius 5.5 tries columns 10 to 22.
    void Disc(float cx, float cy, float radius, Rgba c) {
        for (int j = static_cast<int>(cy - radius); j <= static_cast<int>(cy + radius) + 1; ++j) {
            for (int i = static_cast<int>(cx - radius); i <= static_cast<int>(cx + radius) + 1; ++i) {
                const float dx = static_cast<float>(i) + 0.5f - cx;
                const float dy = static_cast<float>(j) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) {
                    Pixel(i, j, c);
                }
            }
        }
    }

private:
    Image& image;
    int originX;
    int originY;
};

// Paint casts its loop counters to Pose and Facing, so the order of the enumerators is the order
// of the sheet's rows. Six poses with four facings fill the 24 rows; a new or moved enumerator
// needs ROWS and the clip table to follow.
enum class Pose { Idle, Walk, Run, Work, Use, Attack };
enum class Facing { Down, Left, Right, Up };

constexpr Rgba SKIN{231, 184, 144};
constexpr Rgba HAIR{74, 52, 36};
constexpr Rgba SHIRT{62, 110, 74};
constexpr Rgba TROUSERS{56, 62, 86};
constexpr Rgba BOOTS{40, 34, 30};
constexpr Rgba EYES{30, 30, 40};
constexpr Rgba OUTLINE{24, 24, 24};

// Where the body parts sit in a frame.
struct Figure {
    float bob = 0.0f;     // vertical shift of the upper body (pixels, down is positive)
    float stride = 0.0f;  // leg swing, -1 .. 1
    float reach = 0.0f;   // arm towards the facing, 0 .. 1
    float crouch = 0.0f;  // working on the ground, pixels
};

Figure FigureOf(Pose pose, int frame) {
    // The six frames divide one full turn, 60 degrees apart, so the step from frame 5 back to
    // frame 0 is as large as the others and the loop has no jump.
    const float phase = static_cast<float>(frame) / CharacterSheets::COLUMNS * 6.2831853f;
    Figure figure;
    switch (pose) {
        case Pose::Idle:
            figure.bob = frame % 2 == 0 ? 0.0f : 1.0f;
            break;
        case Pose::Walk:
            figure.stride = std::sin(phase);
            // The absolute value makes the body dip once for each leg, twice per cycle, while
            // stride changes sign between the two halves.
            figure.bob = std::fabs(std::sin(phase)) * 1.0f;
            break;
        case Pose::Run:
            // The largest sampled sine is about 0.87, so a run's stride peaks near 1.39. PaintBody
            // rounds twice that to a swing of 3 pixels, against 2 for a walk.
            figure.stride = 1.6f * std::sin(phase);
            figure.bob = std::fabs(std::sin(phase)) * 2.0f;
            figure.reach = 0.3f;
            break;
        case Pose::Work:
            figure.crouch = 6.0f;
            // Reach swings around 0.5, from about 0.07 to 0.93 over the cycle, which gives the
            // repeated arm movement of work.
            figure.reach = 0.5f + 0.5f * std::sin(phase);
            break;
        case Pose::Use:
            // The arm stretches in equal steps, from 0.3 in frame 0 to 1.05 in frame 5, and does
            // not come back within the clip.
            figure.reach = 0.3f + 0.15f * static_cast<float>(frame);
            break;
        case Pose::Attack:
            figure.reach = frame % 2 == 0 ? 1.0f : 0.6f;
            break;
    }
    return figure;
}

// The hand holding the item, in cell pixels.
void HandOf(const Figure& figure, Facing facing, float& x, float& y) {
    const float shoulderY = 15.0f + figure.bob + figure.crouch;
    // A reach of 0 puts the hand 3 pixels out and a reach of 1 puts it 9 out. Facing right at full
    // reach gives x = 17 + 9 = 26.
    const float reach = 3.0f + 6.0f * figure.reach;
    switch (facing) {
        case Facing::Down:
            // The hand is right of centre when the figure faces the viewer and left of it when it
            // faces away, so it stays the same hand. Reach then only changes the height, shortened
            // because the arm points along the view.
            x = 21.0f;
            y = shoulderY + reach * 0.6f;
            break;
        case Facing::Up:
            x = 11.0f;
            y = shoulderY - reach * 0.3f;
            break;
        case Facing::Left:
            x = 15.0f - reach;
            y = shoulderY + 2.0f;
            break;
        case Facing::Right:
            x = 17.0f + reach;
            y = shoulderY + 2.0f;
            break;
    }
}

void PaintBody(Canvas& canvas, const Figure& figure, Facing facing) {
    // Truncated to whole pixels: a run frame with a bob of 1.73 moves the torso and head down by
    // 1, a work frame by its crouch of 6.
    const int top = static_cast<int>(figure.bob + figure.crouch);
    // Legs, swinging in opposite directions.
    const int swing = static_cast<int>(std::lround(figure.stride * 2.0f));
    // Only the work pose sets crouch. The folded legs stay in fixed rows and ignore the swing,
    // while the upper body sinks towards them.
    if (figure.crouch > 0.0f) {
        canvas.Rect(11, 25, 10, 4, TROUSERS);
        canvas.Rect(10, 28, 5, 2, BOOTS);
        canvas.Rect(17, 28, 5, 2, BOOTS);
    } else {
        // One leg grows by the swing as the other shrinks, and the boots move along, their top row
        // covering the last row of the leg. A swing of 3 gives legs of 10 and 4 pixels, with the
        // lower boot ending on row 31, the last of the cell.
        canvas.Rect(12, 21, 3, 7 + swing, TROUSERS);
        canvas.Rect(17, 21, 3, 7 - swing, TROUSERS);
        canvas.Rect(12, 27 + swing, 3, 2, BOOTS);
        canvas.Rect(17, 27 - swing, 3, 2, BOOTS);
    }
    // Torso and arms.
    canvas.Rect(10, 12 + top, 12, 10, OUTLINE);
    // Inset by one pixel on each side over the dark rectangle, which leaves a one pixel outline.
    // Later shapes cover earlier ones, so the drawing order here matters.
    canvas.Rect(11, 13 + top, 10, 8, SHIRT);
    float handX = 0.0f;
    float handY = 0.0f;
    HandOf(figure, facing, handX, handY);
    canvas.Disc(handX, handY, 1.6f, SKIN);
    // Head.
    canvas.Disc(16.0f, 8.0f + static_cast<float>(top), 5.5f, OUTLINE);
    canvas.Disc(16.0f, 8.0f + static_cast<float>(top), 4.6f, SKIN);
    switch (facing) {
        case Facing::Down:
            canvas.Rect(12, 3 + top, 8, 3, HAIR);
            canvas.Pixel(14, 8 + top, EYES);
            canvas.Pixel(18, 8 + top, EYES);
            break;
        case Facing::Up:
            // Seen from behind, the hair covers the whole face and no eyes are drawn.
            canvas.Disc(16.0f, 8.0f + static_cast<float>(top), 4.6f, HAIR);
            break;
        case Facing::Left:
            canvas.Rect(15, 3 + top, 6, 6, HAIR);
            canvas.Pixel(13, 8 + top, EYES);
            break;
        case Facing::Right:
            canvas.Rect(11, 3 + top, 6, 6, HAIR);
            canvas.Pixel(18, 8 + top, EYES);
            break;
    }
}

// Draws the item alone and leaves the rest of the cell transparent, so that the body sheet's frame
// shows through beneath it.
void PaintItem(Canvas& canvas, std::string_view layer, const Figure& figure, Facing facing, Pose pose) {
    float x = 0.0f;
    float y = 0.0f;
    HandOf(figure, facing, x, y);
    const int hx = static_cast<int>(x);
    const int hy = static_cast<int>(y);
    // Down and up also count as 1, so a pistol or knife extends to the right of the hand in those
    // facings.
    const int dir = facing == Facing::Left ? -1 : 1;
    constexpr Rgba METAL{70, 74, 80};
    constexpr Rgba WOOD{120, 84, 50};
    constexpr Rgba BLADE{200, 205, 214};
    constexpr Rgba FLASH{255, 214, 90};
    if (layer == "Rifle") {
        if (facing == Facing::Left || facing == Facing::Right) {
            // A rectangle starts at its left edge, so mirroring around the hand changes the start:
            // columns hx - 6 to hx + 4 facing right become hx - 4 to hx + 6 facing left. The stock
            // is mirrored the same way.
            canvas.Rect(dir > 0 ? hx - 6 : hx - 4, hy - 1, 11, 2, METAL);
            canvas.Rect(dir > 0 ? hx - 7 : hx + 5, hy, 3, 2, WOOD);
        } else {
            canvas.Rect(hx - 1, facing == Facing::Down ? hy - 3 : hy - 7, 2, 10, METAL);
        }
    } else if (layer == "Pistol") {
        canvas.Rect(dir > 0 ? hx : hx - 3, hy - 1, 4, 2, METAL);
    } else if (layer == "Knife") {
        canvas.Rect(dir > 0 ? hx + 1 : hx - 4, hy - 1, 4, 1, BLADE);
    } else if (layer == "Grenade") {
        canvas.Disc(x, y + 1.0f, 1.8f, Rgba{70, 96, 52});
    } else {
        // A layer name not listed above still gets a small block in the hand, so a new item is
        // visible before it has a drawing of its own.
        canvas.Rect(hx - 1, hy - 1, 3, 3, METAL);
    }
    if (pose == Pose::Attack && figure.reach >= 1.0f && (layer == "Rifle" || layer == "Pistol")) {
        const int fx = facing == Facing::Left ? hx - 9 : facing == Facing::Right ? hx + 8 : hx;
        const int fy = facing == Facing::Down ? hy + 8 : facing == Facing::Up ? hy - 9 : hy - 1;
        canvas.Rect(fx - 1, fy - 1, 3, 3, FLASH);
    }
}

}  // namespace

Engine::Platform::Image CharacterSheets::Paint(std::string_view layerName) {
    Image image;
    image.width = CELL * COLUMNS;
    image.height = CELL * ROWS;
    // Zero in all four bytes means fully transparent, which is what the cells keep wherever
    // nothing is painted.
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 0);
    const bool body = layerName == "Body";
    for (int clip = 0; clip < ROWS / 4; ++clip) {
        const auto pose = static_cast<Pose>(clip);
        for (int facing = 0; facing < 4; ++facing) {
            for (int frame = 0; frame < COLUMNS; ++frame) {
                // Columns are frames and rows are clip times four plus facing. Run (2) facing left
                // (1) in frame 3 starts at x = 96, y = 9 * 32 = 288.
                Canvas canvas(image, frame * CELL, (clip * 4 + facing) * CELL);
                const Figure figure = FigureOf(pose, frame);
                if (body) {
                    PaintBody(canvas, figure, static_cast<Facing>(facing));
                } else {
                    PaintItem(canvas, layerName, figure, static_cast<Facing>(facing), pose);
                }
            }
        }
    }
    return image;
}

std::shared_ptr<Engine::Render::Sprite> CharacterSheets::Sheet(std::string_view layerName) {
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<Engine::Render::Sprite>, std::less<>> sheets;
    // Held while painting too, so two threads asking for the same new layer cannot both build it.
    // Callers share the returned sprite, and a change to it would show wherever the layer is used.
    const std::lock_guard lock(guard);
    const auto found = sheets.find(layerName);
    if (found != sheets.end()) {
        return found->second;
    }
    auto sprite = std::make_shared<Engine::Render::Sprite>();
    sprite->name = std::string(layerName);
    sprite->texture =
        std::make_shared<Engine::Render::TextureAsset>("CharacterSheet:" + sprite->name, Paint(layerName));
    sprite->rect = {0.0f, 0.0f, static_cast<float>(CELL * COLUMNS), static_cast<float>(CELL * ROWS)};
    sprite->pixelsPerUnit = static_cast<float>(CELL);
    sprite->pivot = {0.5f, 0.1f};
    sheets.emplace(std::string(layerName), sprite);
    return sprite;
}

}  // namespace Characters::Player
