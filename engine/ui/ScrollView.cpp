/*
 * Turns wheel steps into a vertical offset into a single content child. Reads clamp the stored
 * offset against the last layout, so shrunken content needs no separate correction. Writes clamp
 * as well and mark the layout dirty only when the stored value changes.
 */
#include "engine/ui/ScrollView.h"

#include "engine/ui/DrawContext.h"

#include <algorithm>

namespace Engine::Ui {

ScrollView::ScrollView() : content(std::make_shared<VisualElement>()) {
    AddToClassList("unity-scroll-view");
    content->SetName("unity-content-container");
    content->AddToClassList("unity-scroll-view__content-container");
    HierarchyAdd(content);
}

float ScrollView::MaxScroll() const {
    const LayoutRect viewport = ContentBox(*this);
    return std::max(0.0f, content->Layout().height - viewport.height);
}

Vector2 ScrollView::ScrollOffset() const {
    return {0.0f, std::min(scrollOffset.y, MaxScroll())};
}

void ScrollView::SetScrollOffset(Vector2 offset) {
    const Vector2 clamped{0.0f, std::clamp(offset.y, 0.0f, MaxScroll())};
    if (!(clamped == scrollOffset)) {
        scrollOffset = clamped;
        MarkDirtyLayout();
    }
}

void ScrollView::HandleEventBubbleUp(EventBase& event) {
    auto* wheel = dynamic_cast<WheelEvent*>(&event);
    if (wheel == nullptr || wheel->delta.y == 0.0f) {
        return;
    }
    const float before = ScrollOffset().y;
    SetScrollOffset({0.0f, before + wheel->delta.y * WHEEL_STEP});
    // At either end of the range the clamped offset stays the same, so the event keeps bubbling
    // and an enclosing scroll view can take it.
    if (ScrollOffset().y != before) {
        // An outer scroll view does not scroll as well.
        wheel->StopPropagation();
    }
}

}  // namespace Engine::Ui
