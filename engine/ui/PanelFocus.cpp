/*
 * Keeps track of the focused element and moves the focus on request or by stepping through the
 * tree. The reference is weak, so a destroyed element loses the focus by itself. FocusNext only
 * chooses a candidate and leaves the change, with its restyling and events, to SetFocus.
 */
#include "engine/ui/Panel.h"

#include <algorithm>

namespace Engine::Ui {

namespace {

// Collects in tree order; tab index values are not sorted. A disabled or undisplayed element drops
// its whole subtree, an invisible one only itself.
void CollectFocusable(VisualElement& element, std::vector<VisualElement*>& out) {
    if (element.computed.display == DisplayStyle::None || !element.EnabledSelf()) {
        return;
    }
    if (element.Focusable() && element.TabIndex() >= 0 &&
        element.computed.visibility == Visibility::Visible) {
        out.push_back(&element);
    }
    for (const auto& child : element.HierarchyChildren()) {
        CollectFocusable(*child, out);
    }
}

}  // namespace

VisualElement* Panel::FocusedElement() const {
    return focused.lock().get();
}

void Panel::SetFocus(VisualElement* element) {
    const std::shared_ptr<VisualElement> previous = focused.lock();
    if (previous.get() == element) {
        return;
    }
    if (element != nullptr && element->GetPanel() != this) {
        return;
    }
    // Stored before the events go out, so their callbacks already find the new element focused.
    focused = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    if (previous) {
        MarkStyleDirty(*previous);
    }
    if (element != nullptr) {
        MarkStyleDirty(*element);
    }
    if (previous) {
        FocusOutEvent out;
        Dispatch(out, previous.get());
    }
    if (element != nullptr) {
        const std::shared_ptr<VisualElement> keep = element->weak_from_this().lock();
        FocusInEvent in;
        Dispatch(in, element);
    }
}

void Panel::FocusNext(bool backwards) {
    std::vector<VisualElement*> candidates;
    CollectFocusable(*root, candidates);
    std::erase_if(candidates, [](VisualElement* e) { return !e->EnabledInHierarchy(); });
    if (candidates.empty()) {
        return;
    }
    VisualElement* current = FocusedElement();
    const auto found = std::find(candidates.begin(), candidates.end(), current);
    std::size_t next = 0;
    if (found == candidates.end()) {
        next = backwards ? candidates.size() - 1 : 0;
    } else {
        const std::size_t index = static_cast<std::size_t>(found - candidates.begin());
        // Adding the size first keeps the unsigned index from going below zero: backwards from 0
        // among 4 gives 3.
        next =
            backwards ? (index + candidates.size() - 1) % candidates.size() : (index + 1) % candidates.size();
    }
    SetFocus(candidates[next]);
}

}  // namespace Engine::Ui
