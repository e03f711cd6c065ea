/*
 * Keeps a picture's redraw rectangles disjoint: Add appends one and HoldWhole stretches them, and
 * both then rely on Merge to unite what overlaps and to cap the count.
 */
#include "engine/ui/DirtyRegion.h"

namespace Engine::Ui {

void DirtyRegion::Add(const Render::PixelRect& rect) {
    if (rect.Empty()) {
        return;
    }
    rects.push_back(rect);
    Merge();
}

void DirtyRegion::HoldWhole(const std::vector<Render::PixelRect>& wholes) {
    // A merge can produce a rectangle that cuts a whole neither part touched, so passes repeat
    // until one changes nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (Render::PixelRect& rect : rects) {
            for (const Render::PixelRect& whole : wholes) {
                if (rect.Overlaps(whole) && !(rect.Union(whole) == rect)) {
                    rect = rect.Union(whole);
                    grew = true;
                }
            }
        }
        if (grew) {
            Merge();
        }
    }
}

float DirtyRegion::Area() const {
    // A plain sum counts no pixel twice, because Merge leaves the rectangles disjoint.
    float area = 0.0f;
    for (const Render::PixelRect& rect : rects) {
        area += rect.width * rect.height;
    }
    return area;
}

void DirtyRegion::Merge() {
    // The search restarts after each union, since the larger rectangle may now overlap one already
    // passed.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (rects[i].Overlaps(rects[j])) {
                    rects[i] = rects[i].Union(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    if (rects.size() > MAX_RECTS) {
        Render::PixelRect all;
        for (const Render::PixelRect& rect : rects) {
            all = all.Union(rect);
        }
        rects.assign(1, all);
    }
}

}  // namespace Engine::Ui
