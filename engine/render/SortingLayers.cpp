/*
 * Keeps the ordered layer names in one list owned by the current Runtime and turns a name into its
 * position there.
 */
#include "engine/render/SortingLayers.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine::Render {
namespace {

struct LayerList {
    std::vector<std::string> names{std::string(SortingLayers::DEFAULT)};
};

std::vector<std::string>& List() {
    return Engine::Runtime::Current().Get<LayerList>().names;
}

}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), DEFAULT) == names.end()) {
        names.emplace_back(DEFAULT);
    }
    List() = std::move(names);
}

const std::vector<std::string>& SortingLayers::Names() {
    return List();
}

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = List();
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
        // Set keeps DEFAULT in the list, so this second search finds it: after Set({"Back"}) the
        // list is Back, Default, and an unknown name gives 1.
        found = std::find(names.begin(), names.end(), DEFAULT);
    }
    return static_cast<int>(found - names.begin());
}

}  // namespace Engine::Render
