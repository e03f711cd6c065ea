#pragma once
#include "engine/platform/Images.h"

#include <string>

namespace Interfaces {

// One cached background of the theme, decoded: 24-bit RGB, named "theme_" + its key.
struct ThemeBackground {
    std::string name;
    Engine::Platform::Image image;
};

}  // namespace Interfaces
