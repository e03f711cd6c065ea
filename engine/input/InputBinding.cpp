/*
 * Tests bindings against masks, which are ordinary InputBinding values used as filters. Matches
 * skips the mask's empty fields, so a default-constructed mask passes every binding, and it does
 * not compare interactions, processors or the composite flags.
 */
#include "engine/input/InputBinding.h"

#include "engine/input/internal/NameLookup.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Engine::Input {
namespace {

using Internal::EqualNoCase;

// The views point into the given text, which must outlive the result. Empty entries are dropped,
// so ";Gamepad" yields just "Gamepad".
std::vector<std::string_view> SplitGroups(std::string_view groups) {
    std::vector<std::string_view> result;
    while (!groups.empty()) {
        const auto end = groups.find(';');
        const std::string_view group = groups.substr(0, end);
        if (!group.empty()) {
            result.push_back(group);
        }
        if (end == std::string_view::npos) {
            break;
        }
        groups.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace

InputBinding InputBinding::MaskByGroup(std::string_view group) {
    InputBinding mask;
    mask.groups = std::string(group);
    return mask;
}

bool InputBinding::Matches(const InputBinding& mask) const {
    if (!mask.name.empty() && !EqualNoCase(mask.name, name)) {
        return false;
    }
    // Ids are compared exactly, with case.
    if (!mask.id.empty() && mask.id != id) {
        return false;
    }
    if (!mask.path.empty() && !EqualNoCase(mask.path, path)) {
        return false;
    }
    if (!mask.action.empty() && !EqualNoCase(mask.action, action)) {
        return false;
    }
    if (!mask.groups.empty()) {
        const auto own = SplitGroups(groups);
        const auto wanted = SplitGroups(mask.groups);
        // One common group is enough. A mask of separators alone, such as ";", asks for no group
        // and so passes nothing.
        const bool shared = std::any_of(wanted.begin(), wanted.end(), [&](std::string_view group) {
            return std::any_of(own.begin(), own.end(),
                               [&](std::string_view g) { return EqualNoCase(g, group); });
        });
        if (!shared) {
            return false;
        }
    }
    return true;
}

}  // namespace Engine::Input
