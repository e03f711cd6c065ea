#pragma once

namespace Engine::Ui {

class VisualElement;

// The flex layout of an element tree (a subset of CSS flexbox): direction, wrap, grow and shrink,
// basis, justify-content, align-items/self, margins, paddings, borders, min/max sizes, percentages of
// the parent's content box, and absolutely positioned children (left/top/right/bottom against the
// parent's padding box). Lengths are panel units.
class FlexLayout final {
public:
    // Lays root out at the given size, then every descendant; sets each element's Layout() and
    // WorldBound() (scroll offsets applied).
    static void LayoutTree(VisualElement& root, float width, float height);
};

}  // namespace Engine::Ui
