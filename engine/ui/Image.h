#pragma once
#include "engine/ui/VisualElement.h"

namespace Engine::Ui {

// A picture, sized by the picture unless its style sizes it, drawn into its content box by its scale
// mode and tinted. Style class "unity-image".
class Image : public VisualElement {
public:
    Image();
    std::string_view TypeName() const override { return "Image"; }

    const Background& GetImage() const { return image; }
    void SetImage(Background picture);
    ScaleMode GetScaleMode() const { return scaleMode; }
    void SetScaleMode(ScaleMode mode);
    Color TintColor() const { return tint; }
    void SetTintColor(Color color);

    bool HasContentSize() const override { return true; }
    Vector2 MeasureContent(float availableWidth, float availableHeight) override;
    void DrawContent(DrawContext& context) override;

    // Where a picture of pictureSize lands in box by the scale mode; source gets the part of the picture
    // shown (in picture pixels).
    static LayoutRect Place(const LayoutRect& box, Vector2 pictureSize, ScaleMode mode,
                            Render::PixelRect& source);

private:
    Background image;
    ScaleMode scaleMode = ScaleMode::ScaleToFit;
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Engine::Ui
