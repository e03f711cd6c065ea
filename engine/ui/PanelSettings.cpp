/*
 * Holds the settings that fit a panel to the screen, reads them from JSON and creates the panel
 * that uses them. ComputeScale turns a screen size into the factor between layout units and
 * pixels. LoadFromJson changes only what the document mentions, one field after another, so values
 * read before a failure stay in place. The number helpers check ranges before converting, since an
 * out of range cast is undefined.
 */
#include "engine/ui/PanelSettings.h"

#include "engine/ui/Panel.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/UiResources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace Engine::Ui {
namespace {

// A whole number of the int range (also written as 1920.0); nothing for anything else, which the
// library would convert with an undefined cast.
std::optional<int> WholeNumber(const nlohmann::json& value) {
    constexpr double MIN = std::numeric_limits<int>::min();
    constexpr double MAX = std::numeric_limits<int>::max();
    // Unsigned numbers are compared as integers; negative ones and those written with a fraction
    // take the double path below. So 1920.0 gives 1920, while 1920.5 and 3000000000 give nothing.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(MAX) ? std::optional<int>(static_cast<int>(number))
                                                         : std::nullopt;
    }
    if (value.is_number()) {
        const double number = value.get<double>();
        if (std::trunc(number) == number && number >= MIN && number <= MAX) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

// A number of the float range; nothing for anything else.
std::optional<float> FloatNumber(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    constexpr double FLOAT_LIMIT = 0x1.ffffffp127;  // from here on a number no longer rounds to a float
    constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
    const double number = value.get<double>();
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(std::abs(number) < FLOAT_LIMIT)) {
        return std::nullopt;
    }
    // Numbers slightly above the largest float still round to it. Clamping first keeps the cast
    // within the defined range.
    return static_cast<float>(std::clamp(number, -FLOAT_MAX, FLOAT_MAX));
}

}  // namespace

PanelSettings::PanelSettings() = default;
// Defined here, where Panel.h is included, because destroying the owned panel needs its full type.
PanelSettings::~PanelSettings() = default;

float PanelSettings::ComputeScale(int screenWidth, int screenHeight) const {
    // A scale that is zero, negative or not finite is replaced by 1, so the factor stays usable
    // for HandleEvent, which divides by the panel's scale.
    const float factor = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    // Without a positive screen and reference size there is no ratio to form. This also keeps the
    // logarithms below away from zero and negative numbers.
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
            // Blends the ratios on a logarithmic scale, so doubling and halving cancel out: ratios
            // 2 and 0.5 with a match of 0.5 give 1, where a plain average would give 1.25. A match
            // of 0 follows the width alone, 1 the height alone.
            result = std::exp2(std::log2(widthRatio) * (1.0f - t) + std::log2(heightRatio) * t);
            break;
        }
        case PanelScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen. For a 1920 by 1080
            // reference on 2560 by 1080 this gives 1, and Shrink gives about 1.33.
            result = std::min(widthRatio, heightRatio);
            break;
        case PanelScreenMatchMode::Shrink:
            result = std::max(widthRatio, heightRatio);
            break;
    }
    return result * factor;
}

// Creates the panel on the first request and hands it these settings, from which Render reads the
// theme.
Panel& PanelSettings::GetPanel() {
    if (!panel) {
        panel = std::make_unique<Panel>(this);
    }
    return *panel;
}

// Returns false with a message in error when the document cannot be used. Missing keys keep their
// current values, and unknown ones are ignored.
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
            // A missing x or y makes at throw, which ends in the handler below; a value that is no
            // whole number comes back empty and gets its own message.
            const std::optional<int> x = WholeNumber(resolution.at("x"));
            const std::optional<int> y = WholeNumber(resolution.at("y"));
            if (!x || !y) {
                error = "referenceResolution needs whole numbers x and y";
                return false;
            }
            referenceResolution = {*x, *y};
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
        // Both fields follow the same rule, so name and target are paired and checked in one loop.
        // The values are stored as given; ComputeScale limits them when it uses them.
        for (auto [name, field] : {std::pair{"match", &match}, std::pair{"scale", &scale}}) {
            if (document.contains(name)) {
                const std::optional<float> number = FloatNumber(document.at(name));
                if (!number) {
                    error = std::string(name) + " needs a number";
                    return false;
                }
                *field = *number;
            }
        }
        if (document.contains("sortingOrder")) {
            const std::optional<int> order = WholeNumber(document.at("sortingOrder"));
            if (!order) {
                error = "sortingOrder needs a whole number";
                return false;
            }
            sortingOrder = *order;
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
        // Covers syntax errors, missing members and values of the wrong type, such as a number for
        // scaleMode. Exceptions of other kinds pass on to the caller.
        error = exception.what();
        return false;
    }
    return true;
}

}  // namespace Engine::Ui
