#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render {

// The project's sorting layers, drawn in their order: "Default" first unless layers are added before
// it. An unknown name sorts as "Default". Main thread only.
class SortingLayers final {
public:
    static constexpr std::string_view DEFAULT = "Default";

    // Replaces the list; "Default" is added at the end when the list lacks it.
    static void Set(std::vector<std::string> names);
    static const std::vector<std::string>& Names();
    static int IndexOf(std::string_view name);
};

}  // namespace Engine::Render
