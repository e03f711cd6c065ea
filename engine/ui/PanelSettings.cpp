#include "engine/ui/PanelSettings.h"

#include "engine/ui/Panel.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/UiResources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Engine::Ui {

PanelSettings::PanelSettings() = default;
PanelSettings::~PanelSettings() = default;

float PanelSettings::ComputeScale(int screenWidth, int screenHeight) const {
    const float factor = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    if (scaleMode == PanelScaleMode::ConstantPixelSize || screenWidth <= 0 || screenHeight <= 0 ||
        referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        return factor;
    }
    const float widthRatio = static_cast<float>(screenWidth) / static_cast<float>(referenceResolution.x);
    const float heightRatio = static_cast<float>(screenHeight) / static_cast<float>(referenceResolution.y);
    float result = 1.0f;
    switch (screenMatchMode) {
        case PanelScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(match, 0.0f, 1.0f);
            result = std::exp2(std::log2(widthRatio) * (1.0f - t) + std::log2(heightRatio) * t);
            break;
        }
        case PanelScreenMatchMode::Expand:
            result = std::min(widthRatio, heightRatio);
            break;
        case PanelScreenMatchMode::Shrink:
            result = std::max(widthRatio, heightRatio);
            break;
    }
    return result * factor;
}

Panel& PanelSettings::GetPanel() {
    if (!panel) {
        panel = std::make_unique<Panel>(this);
    }
    return *panel;
}

bool PanelSettings::LoadFromJson(const std::string& text, std::string& error) {
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        if (!document.is_object()) {
            error = "panel settings are not a JSON object";
            return false;
        }
        if (document.contains("scaleMode")) {
            const std::string mode = document.at("scaleMode").get<std::string>();
            if (mode == "ConstantPixelSize") {
                scaleMode = PanelScaleMode::ConstantPixelSize;
            } else if (mode == "ScaleWithScreenSize") {
                scaleMode = PanelScaleMode::ScaleWithScreenSize;
            } else {
                error = "unknown scaleMode \"" + mode + "\"";
                return false;
            }
        }
        if (document.contains("referenceResolution")) {
            const auto& resolution = document.at("referenceResolution");
            referenceResolution = {resolution.at("x").get<int>(), resolution.at("y").get<int>()};
        }
        if (document.contains("screenMatchMode")) {
            const std::string mode = document.at("screenMatchMode").get<std::string>();
            if (mode == "MatchWidthOrHeight") {
                screenMatchMode = PanelScreenMatchMode::MatchWidthOrHeight;
            } else if (mode == "Expand") {
                screenMatchMode = PanelScreenMatchMode::Expand;
            } else if (mode == "Shrink") {
                screenMatchMode = PanelScreenMatchMode::Shrink;
            } else {
                error = "unknown screenMatchMode \"" + mode + "\"";
                return false;
            }
        }
        if (document.contains("match")) {
            match = document.at("match").get<float>();
        }
        if (document.contains("scale")) {
            scale = document.at("scale").get<float>();
        }
        if (document.contains("sortingOrder")) {
            sortingOrder = document.at("sortingOrder").get<int>();
        }
        if (document.contains("themeStyleSheet")) {
            const std::string path = document.at("themeStyleSheet").get<std::string>();
            themeStyleSheet = UiResources::LoadStyleSheet(path);
            if (!themeStyleSheet) {
                error = "theme style sheet \"" + path + "\" not found";
                return false;
            }
        }
    } catch (const nlohmann::json::exception& exception) {
        error = exception.what();
        return false;
    }
    return true;
}

}  // namespace Engine::Ui
