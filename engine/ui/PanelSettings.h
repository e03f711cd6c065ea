#pragma once
#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace Engine::Ui {

class Panel;
class StyleSheet;

enum class PanelScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class PanelScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// How a panel maps its elements onto the screen, shared by every document that uses it: one settings
// object is one panel, so a change here (reference resolution, match) applies to all of its documents
// at the next frame. Loaded from "<resource>.json" by UiResources; its JSON keys are the field names.
class PanelSettings final {
public:
    PanelSettings();
    ~PanelSettings();
    PanelSettings(const PanelSettings&) = delete;
    PanelSettings& operator=(const PanelSettings&) = delete;

    PanelScaleMode scaleMode = PanelScaleMode::ScaleWithScreenSize;
    // The screen size the markup was designed for, in pixels.
    Vector2Int referenceResolution{1920, 1080};
    PanelScreenMatchMode screenMatchMode = PanelScreenMatchMode::MatchWidthOrHeight;
    // 0: scale by the width ratio, 1: by the height ratio, between: a blend of the two (geometric).
    float match = 0.0f;
    // Pixels per panel unit with ConstantPixelSize; a factor on top of the computed scale otherwise.
    float scale = 1.0f;
    // Panels draw in ascending order; input goes to the top one first.
    int sortingOrder = 0;
    // A style sheet applied to every document on the panel, below the documents' own sheets.
    std::shared_ptr<const StyleSheet> themeStyleSheet;

    // Pixels per panel unit on a screen of this size.
    float ComputeScale(int screenWidth, int screenHeight) const;

    // The panel of these settings, made at the first call.
    Panel& GetPanel();
    bool HasPanel() const { return panel != nullptr; }

    // Parses the JSON form; false with a reason when malformed (the settings keep what parsed before).
    bool LoadFromJson(const std::string& text, std::string& error);

private:
    std::unique_ptr<Panel> panel;
};

}  // namespace Engine::Ui
