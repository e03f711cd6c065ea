#pragma once
#include "engine/platform/Image.h"

#include <string>

namespace Interfaces {

// One cached background of the theme, decoded (opaque), named "theme_" + its key.
struct ThemeBackground {
    std::string name;
    Engine::Platform::Image image;
};

}  // namespace Interfaces
