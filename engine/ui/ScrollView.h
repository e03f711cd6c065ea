#pragma once
#include "engine/ui/VisualElement.h"

#include <memory>

namespace Engine::Ui {

// A vertically scrolling view: children added to it go to its content container, which keeps its full
// height; the view clips it and scrolls it with the wheel. Style classes "unity-scroll-view" (the view)
// and "unity-scroll-view__content-container" (the content).
class ScrollView : public VisualElement {
public:
    // Units scrolled per wheel step.
    static constexpr float WHEEL_STEP = 24.0f;

    ScrollView();
    std::string_view TypeName() const override { return "ScrollView"; }

    VisualElement* ContentContainer() override { return content.get(); }
    const std::shared_ptr<VisualElement>& Content() const { return content; }

    // Clamped to the scrollable range of the last layout (content that shrank scrolls back).
    Vector2 ScrollOffset() const override;
    // Clamped likewise.
    void SetScrollOffset(Vector2 offset);
    // How far the content reaches beyond the view.
    float MaxScroll() const;

    bool ScrollsVertically() const override { return true; }
    void HandleEventBubbleUp(EventBase& event) override;

private:
    std::shared_ptr<VisualElement> content;
    Vector2 scrollOffset;
};

}  // namespace Engine::Ui
