#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Interfaces {

// The fourteen colours of a theme, each in HTML notation ("#191F35"); empty when the theme has none.
struct ThemeColors {
    std::string bg_deep;
    std::string bg_navy;
    std::string panel;
    std::string panel_dark;
    std::string text_primary;
    std::string text_secondary;
    std::string accent_gold;
    std::string accent_steel;
    std::string accent_green;
    std::string accent_red;
    std::string accent_blue;
    std::string accent_orange;
    std::string input_bg;
    std::string error;

    struct Member {
        std::string_view name;
        std::string ThemeColors::*field;
    };
    // The colour members in declaration order; their names are the colour keys.
    static constexpr std::array<Member, 14> MEMBERS = {{
        {"bg_deep", &ThemeColors::bg_deep},
        {"bg_navy", &ThemeColors::bg_navy},
        {"panel", &ThemeColors::panel},
        {"panel_dark", &ThemeColors::panel_dark},
        {"text_primary", &ThemeColors::text_primary},
        {"text_secondary", &ThemeColors::text_secondary},
        {"accent_gold", &ThemeColors::accent_gold},
        {"accent_steel", &ThemeColors::accent_steel},
        {"accent_green", &ThemeColors::accent_green},
        {"accent_red", &ThemeColors::accent_red},
        {"accent_blue", &ThemeColors::accent_blue},
        {"accent_orange", &ThemeColors::accent_orange},
        {"input_bg", &ThemeColors::input_bg},
        {"error", &ThemeColors::error},
    }};
};

// The seven background images of a theme, each the absolute URL of an image; empty when none.
struct ThemeBackgrounds {
    std::string auth;
    std::string hub;
    std::string loading;
    std::string profile;
    std::string results;
    std::string inventory;
    std::string character_silhouette;

    struct Member {
        std::string_view name;
        std::string ThemeBackgrounds::*field;
    };
    // The background members in declaration order; their names are the background keys.
    static constexpr std::array<Member, 7> MEMBERS = {{
        {"auth", &ThemeBackgrounds::auth},
        {"hub", &ThemeBackgrounds::hub},
        {"loading", &ThemeBackgrounds::loading},
        {"profile", &ThemeBackgrounds::profile},
        {"results", &ThemeBackgrounds::results},
        {"inventory", &ThemeBackgrounds::inventory},
        {"character_silhouette", &ThemeBackgrounds::character_silhouette},
    }};
};

// A server-driven UI theme (GET "/ui-theme"), as it is cached on the device.
struct ThemeData {
    std::int32_t version = 0;
    std::string name;
    std::optional<ThemeColors> colors;
    std::optional<ThemeBackgrounds> backgrounds;
};

inline void from_json(const nlohmann::json& json, ThemeColors& record) {
    for (const ThemeColors::Member& member : ThemeColors::MEMBERS) {
        Models::ModelJson::Read(json, member.name, record.*member.field);
    }
}

inline void from_json(const nlohmann::json& json, ThemeBackgrounds& record) {
    for (const ThemeBackgrounds::Member& member : ThemeBackgrounds::MEMBERS) {
        Models::ModelJson::Read(json, member.name, record.*member.field);
    }
}

inline void from_json(const nlohmann::json& json, ThemeData& record) {
    using Models::ModelJson::Read;
    Read(json, "version", record.version);
    Read(json, "name", record.name);
    Read(json, "colors", record.colors);
    Read(json, "backgrounds", record.backgrounds);
}

}  // namespace Interfaces
