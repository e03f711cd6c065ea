#pragma once
#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Engine::Input::Internal {

// Names in action assets compare without regard to ASCII letter case.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    return Engine::Text::EqualsIgnoreCase(a, b);
}

// The first item whose name matches (letter case aside), else the first whose non-empty id equals
// nameOrId; null when neither. Items are owning pointers with Name() and Id().
template <typename Items>
auto FindByNameOrId(const Items& items, std::string_view nameOrId) -> decltype(items.front().get()) {
    for (const auto& item : items) {
        if (EqualNoCase(item->Name(), nameOrId)) {
            return item.get();
        }
    }
    for (const auto& item : items) {
        if (!item->Id().empty() && item->Id() == nameOrId) {
            return item.get();
        }
    }
    return nullptr;
}

}  // namespace Engine::Input::Internal
