/*
 * Merges styles by expanding the property list once per operation, with a macro defined just
 * before the list and undefined right after it. A property added to the list is therefore handled
 * by all four methods without a change here.
 */
#include "engine/ui/StyleTypes.h"

namespace Engine::Ui {

void StyleValues::Apply(const StyleValues& other) {
#define ENGINE_UI_APPLY(type, name, initial, inherited) \
    if (other.name) {                                   \
        name = other.name;                              \
    }
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_APPLY)
#undef ENGINE_UI_APPLY
}

bool StyleValues::Empty() const {
    bool empty = true;
#define ENGINE_UI_EMPTY(type, name, initial, inherited) empty = empty && !name.has_value();
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_EMPTY)
#undef ENGINE_UI_EMPTY
    return empty;
}

void ComputedStyle::Apply(const StyleValues& values) {
#define ENGINE_UI_APPLY_COMPUTED(type, name, initial, inherited) \
    if (values.name) {                                           \
        name = *values.name;                                     \
    }
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_APPLY_COMPUTED)
#undef ENGINE_UI_APPLY_COMPUTED
}

// Overwrites without looking at what is already set, so it has to run before Apply, or the
// parent's values would replace the element's own.
void ComputedStyle::Inherit(const ComputedStyle& parent) {
#define ENGINE_UI_INHERIT(type, name, initial, inherited) \
    if constexpr (inherited) {                            \
        name = parent.name;                               \
    }
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_INHERIT)
#undef ENGINE_UI_INHERIT
}

}  // namespace Engine::Ui
