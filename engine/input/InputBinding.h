#pragma once
#include <string>
#include <string_view>

namespace Engine::Input {

// One binding of an action map as the asset writes it. "groups" lists control-scheme binding groups,
// separated by semicolons (";Gamepad"). A composite head ("isComposite") names the composite in its
// path ("2DVector(mode=2)"); the bindings after it marked "isPartOfComposite" are its parts, named
// "up", "down", "left", "right".
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // A mask that lets through the bindings of one binding group (a control scheme's).
    static InputBinding MaskByGroup(std::string_view group);

    // Whether this binding passes the mask: every non-empty field of the mask must match (names, paths
    // and groups without regard to case); groups match when the two lists share a group.
    bool Matches(const InputBinding& mask) const;
};

}  // namespace Engine::Input
