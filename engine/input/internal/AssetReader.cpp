/*
 * Parses an action asset's JSON text into plain data, checking shape and value types but not what
 * names or paths mean. ReadAssetJson walks the document from the top, and each reader hands its
 * nested objects to the next while extending a "where" text that tells the error message which
 * element is at fault. The first problem throws and ends the reading, so a caller gets a whole
 * AssetData or none.
 */
#include "engine/input/InputErrors.h"
#include "engine/input/internal/AssetData.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine::Input::Internal {
namespace {

using nlohmann::json;

// Marked noreturn because callers go on to use the value they have just checked.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw InputAssetError("Invalid input action asset: " + where + ": " + what);
}

// An absent optional key gives an empty text, so callers can't tell it from an empty one. A
// present key must be a string even when optional; an explicit null fails.
std::string Text(const json& object, const char* key, const std::string& where, bool required = false) {
    const auto found = object.find(key);
    if (found == object.end()) {
        if (required) {
            Fail(where, std::string("missing \"") + key + "\"");
        }
        return {};
    }
    if (!found->is_string()) {
        Fail(where, std::string("\"") + key + "\" must be a text");
    }
    return found->get<std::string>();
}

// Absent means false. Numbers such as 0 or 1 are refused.
bool Flag(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        Fail(where, std::string("\"") + key + "\" must be true or false");
    }
    return found->get<bool>();
}

// The array under key, or null when it is absent and not required.
const json* List(const json& object, const char* key, const std::string& where, bool required = false) {
    const auto found = object.find(key);
    if (found == object.end()) {
        if (required) {
            Fail(where, std::string("missing \"") + key + "\"");
        }
        return nullptr;
    }
    if (!found->is_array()) {
        Fail(where, std::string("\"") + key + "\" must be a list");
    }
    // Points into the parsed document, so it is valid only while that document lives unchanged.
    return &*found;
}

// Must run before any key is read: find on a non-object just reports the key as absent, so a stray
// number in the bindings list would otherwise pass as an empty binding.
void RequireObject(const json& value, const std::string& where) {
    if (!value.is_object()) {
        Fail(where, "must be an object");
    }
}

ActionData ReadAction(const json& value, const std::string& where) {
    RequireObject(value, where);
    ActionData action;
    action.name = Text(value, "name", where, true);
    // Asked for separately because Text returns an empty string for an absent key, which would
    // overwrite the default "Value".
    if (value.contains("type")) {
        action.type = Text(value, "type", where);
    }
    action.id = Text(value, "id", where);
    action.expectedControlType = Text(value, "expectedControlType", where);
    action.processors = Text(value, "processors", where);
    action.interactions = Text(value, "interactions", where);
    action.initialStateCheck = Flag(value, "initialStateCheck", where);
    return action;
}

// No key is required here, so an empty object reads as a binding with empty texts and false flags.
InputBinding ReadBinding(const json& value, const std::string& where) {
    RequireObject(value, where);
    InputBinding binding;
    binding.name = Text(value, "name", where);
    binding.id = Text(value, "id", where);
    binding.path = Text(value, "path", where);
    binding.interactions = Text(value, "interactions", where);
    binding.processors = Text(value, "processors", where);
    binding.groups = Text(value, "groups", where);
    binding.action = Text(value, "action", where);
    binding.isComposite = Flag(value, "isComposite", where);
    binding.isPartOfComposite = Flag(value, "isPartOfComposite", where);
    return binding;
}

MapData ReadMap(const json& value, const std::string& where) {
    RequireObject(value, where);
    MapData map;
    map.name = Text(value, "name", where, true);
    // Once the name is known, messages use it instead of the index, for example: map "Player",
    // action 1. Indexes count from 0.
    const std::string mapWhere = "map \"" + map.name + "\"";
    map.id = Text(value, "id", mapWhere);
    if (const json* actions = List(value, "actions", mapWhere)) {
        for (std::size_t i = 0; i < actions->size(); ++i) {
            map.actions.push_back(ReadAction((*actions)[i], mapWhere + ", action " + std::to_string(i)));
        }
    }
    if (const json* bindings = List(value, "bindings", mapWhere)) {
        for (std::size_t i = 0; i < bindings->size(); ++i) {
            map.bindings.push_back(ReadBinding((*bindings)[i], mapWhere + ", binding " + std::to_string(i)));
        }
    }
    return map;
}

InputControlScheme ReadScheme(const json& value, const std::string& where) {
    RequireObject(value, where);
    InputControlScheme scheme;
    scheme.name = Text(value, "name", where, true);
    const std::string schemeWhere = "control scheme \"" + scheme.name + "\"";
    // Without a bindingGroup the scheme's name serves as its group; a group given as an empty text
    // stays empty.
    scheme.bindingGroup =
        value.contains("bindingGroup") ? Text(value, "bindingGroup", schemeWhere) : scheme.name;
    if (const json* devices = List(value, "devices", schemeWhere)) {
        for (std::size_t i = 0; i < devices->size(); ++i) {
            const std::string deviceWhere = schemeWhere + ", device " + std::to_string(i);
            const json& device = (*devices)[i];
            RequireObject(device, deviceWhere);
            // The braces fill the requirement by position, so path, optional and OR must stay in
            // the order of its fields.
            scheme.deviceRequirements.push_back({Text(device, "devicePath", deviceWhere, true),
                                                 Flag(device, "isOptional", deviceWhere),
                                                 Flag(device, "isOR", deviceWhere)});
        }
    }
    return scheme;
}

}  // namespace

AssetData ReadAssetJson(std::string_view text) {
    json document;
    try {
        // A parse error is turned into the asset error, with the parser's own message kept as the
        // reason.
        document = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        Fail("not JSON", error.what());
    }
    RequireObject(document, "the asset");
    AssetData asset;
    asset.name = Text(document, "name", "the asset");
    const std::string where = asset.name.empty() ? std::string("the asset") : "asset \"" + asset.name + "\"";
    // The version may be absent. If present it must be the integer 1: both 1.0 and "1" are
    // refused.
    if (const auto version = document.find("version"); version != document.end()) {
        if (!version->is_number_integer() || version->get<std::int64_t>() != 1) {
            Fail(where, "unsupported \"version\" (1 is read)");
        }
    }
    // Required, so List throws rather than returning null and the loop needs no check. An empty
    // list is accepted.
    const json* maps = List(document, "maps", where, true);
    for (std::size_t i = 0; i < maps->size(); ++i) {
        asset.maps.push_back(ReadMap((*maps)[i], where + ", map " + std::to_string(i)));
    }
    if (const json* schemes = List(document, "controlSchemes", where)) {
        for (std::size_t i = 0; i < schemes->size(); ++i) {
            asset.controlSchemes.push_back(
                ReadScheme((*schemes)[i], where + ", control scheme " + std::to_string(i)));
        }
    }
    return asset;
}

}  // namespace Engine::Input::Internal
