#pragma once
#include "engine/input/InputBinding.h"
#include "engine/input/InputControlScheme.h"

#include <string>
#include <vector>

namespace Engine::Input::Internal {

// An action asset as its JSON text states it, before names, paths and composites are resolved.
struct ActionData {
    std::string name;
    std::string id;
    std::string type = "Value";
    std::string expectedControlType;
    std::string processors;
    std::string interactions;
    bool initialStateCheck = false;
};

struct MapData {
    std::string name;
    std::string id;
    std::vector<ActionData> actions;
    std::vector<InputBinding> bindings;
};

struct AssetData {
    std::string name;
    std::vector<MapData> maps;
    std::vector<InputControlScheme> controlSchemes;
};

// Throws InputAssetError for text that is not JSON or does not have the asset's shape.
AssetData ReadAssetJson(std::string_view json);

}  // namespace Engine::Input::Internal
