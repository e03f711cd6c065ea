/*
 * Maintains the element tree and reports its changes to the panel it belongs to. Parents own
 * children through shared pointers, while the links to the parent and the panel are plain pointers
 * that the hierarchy methods keep in step. Mutators mark style or layout dirty on the panel, which
 * does the actual work in its own passes. A detached element has nothing to mark; joining a panel
 * marks the subtree instead.
 */
#include "engine/ui/VisualElement.h"

#include "engine/ui/Panel.h"

#include <algorithm>

namespace Engine::Ui {

VisualElement::VisualElement() = default;

VisualElement::~VisualElement() {
    // A child may outlive its parent when someone else holds it, so its plain back pointer must be
    // cleared here.
    for (const auto& child : children) {
        child->parent = nullptr;
    }
}

void VisualElement::SetName(std::string newName) {
    if (name != newName) {
        name = std::move(newName);
        MarkDirtyStyle();
    }
}

void VisualElement::AddToClassList(std::string_view className) {
    // Refusing duplicates is what lets RemoveFromClassList stop after erasing a single match.
    if (className.empty() || ClassListContains(className)) {
        return;
    }
    classes.emplace_back(className);
    MarkDirtyStyle();
}

void VisualElement::RemoveFromClassList(std::string_view className) {
    const auto found = std::find(classes.begin(), classes.end(), className);
    if (found != classes.end()) {
        classes.erase(found);
        MarkDirtyStyle();
    }
}

bool VisualElement::ClassListContains(std::string_view className) const {
    return std::find(classes.begin(), classes.end(), className) != classes.end();
}

void VisualElement::EnableInClassList(std::string_view className, bool enable) {
    if (enable) {
        AddToClassList(className);
    } else {
        RemoveFromClassList(className);
    }
}

void VisualElement::ToggleInClassList(std::string_view className) {
    EnableInClassList(className, !ClassListContains(className));
}

void VisualElement::ClearClassList() {
    if (!classes.empty()) {
        classes.clear();
        MarkDirtyStyle();
    }
}

// The mark is set when the reference is handed out, not when it is written. Call this again for
// later changes instead of keeping the reference, and read through InlineStyle, which marks
// nothing.
StyleValues& VisualElement::Style() {
    MarkDirtyStyle();
    return inlineStyle;
}

void VisualElement::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    // Sheets are compared by pointer: null or a sheet already held is ignored, but two separately
    // parsed copies of one file would both be added.
    if (sheet && std::find(styleSheets.begin(), styleSheets.end(), sheet) == styleSheets.end()) {
        styleSheets.push_back(std::move(sheet));
        MarkDirtyStyle();
        if (panel != nullptr) {
            panel->MarkFullRepaint();
        }
    }
}

void VisualElement::RemoveStyleSheet(const std::shared_ptr<const StyleSheet>& sheet) {
    const auto found = std::find(styleSheets.begin(), styleSheets.end(), sheet);
    if (found != styleSheets.end()) {
        styleSheets.erase(found);
        MarkDirtyStyle();
        if (panel != nullptr) {
            panel->MarkFullRepaint();
        }
    }
}

void VisualElement::Add(std::shared_ptr<VisualElement> child) {
    VisualElement* container = ContentContainer();
    if (container != this) {
        container->Add(std::move(child));
        return;
    }
    HierarchyAdd(std::move(child));
}

void VisualElement::HierarchyAdd(std::shared_ptr<VisualElement> child) {
    // Adding an ancestor below its own descendant would close a ring: the shared pointers would
    // keep each other alive and the walks up the parents would not end.
    if (!child || child.get() == this || child->Contains(this)) {
        return;
    }
    // Leaves the old parent first, so an element has one parent at a time. Adding an existing
    // child again moves it to the end, and a move within one panel still runs the detach and
    // attach hooks.
    child->RemoveFromHierarchy();
    child->parent = this;
    children.push_back(child);
    child->SetPanelRecursive(panel);
    MarkDirtyStyle();
    MarkDirtyLayout();
}

void VisualElement::Insert(std::size_t index, std::shared_ptr<VisualElement> child) {
    VisualElement* container = ContentContainer();
    if (container != this) {
        container->Insert(index, std::move(child));
        return;
    }
    if (!child || child.get() == this || child->Contains(this)) {
        return;
    }
    child->RemoveFromHierarchy();
    child->parent = this;
    // Clamped after the removal, because taking the child out of this same list shortens it. With
    // children a, b, c, Insert(3, a) first leaves b, c, then turns 3 into 2 and gives b, c, a.
    index = std::min(index, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->SetPanelRecursive(panel);
    MarkDirtyStyle();
    MarkDirtyLayout();
}

void VisualElement::Remove(VisualElement* child) {
    if (child == nullptr) {
        return;
    }
    // Not a direct child: it may sit in the content container, so the request is passed on there.
    // An element found in neither place is left alone.
    if (child->parent != this) {
        VisualElement* container = ContentContainer();
        if (container != this) {
            container->Remove(child);
        }
        return;
    }
    const auto found =
        std::find_if(children.begin(), children.end(),
                     [child](const std::shared_ptr<VisualElement>& c) { return c.get() == child; });
    if (found == children.end()) {
        return;
    }
    const std::shared_ptr<VisualElement> keep = *found;  // alive until fully detached
    children.erase(found);
    keep->parent = nullptr;
    keep->SetPanelRecursive(nullptr);
    MarkDirtyStyle();
    MarkDirtyLayout();
}

void VisualElement::RemoveAt(std::size_t index) {
    VisualElement* container = ContentContainer();
    if (index < container->children.size()) {
        container->Remove(container->children[index].get());
    }
}

void VisualElement::Clear() {
    VisualElement* container = ContentContainer();
    // Rereads the list on each turn, since detach hooks run by Remove may change it. Taking the
    // last child avoids shifting the others.
    while (!container->children.empty()) {
        container->Remove(container->children.back().get());
    }
}

void VisualElement::RemoveFromHierarchy() {
    if (parent != nullptr) {
        parent->Remove(this);
    }
}

std::size_t VisualElement::ChildCount() {
    return ContentContainer()->children.size();
}

std::shared_ptr<VisualElement> VisualElement::ChildAt(std::size_t index) {
    VisualElement* container = ContentContainer();
    return index < container->children.size() ? container->children[index] : nullptr;
}

// Climbs from the other element towards the root, so the cost is its depth and not the size of
// this subtree. Null gives false.
bool VisualElement::Contains(const VisualElement* other) const {
    for (const VisualElement* e = other; e != nullptr; e = e->parent) {
        if (e == this) {
            return true;
        }
    }
    return false;
}

void VisualElement::SetPanelRecursive(Panel* newPanel, bool top) {
    // Relies on a subtree sharing one panel pointer: if this element already has the new panel,
    // its descendants are not visited.
    if (panel == newPanel) {
        return;
    }
    if (panel != nullptr) {
        // Runs while the panel pointer still holds the old panel, so OnDetachFromPanel can use it.
        // The stored pseudo-states are reset so that they do not follow the element to another
        // panel.
        panel->OnElementDetached(this);
        panelPseudoStates = PSEUDO_NONE;
        OnDetachFromPanel();
    }
    panel = newPanel;
    // Detaching runs an element's hook before those of its children, attaching runs it after them.
    // The loop walks the live list, so a child's hooks must not add or remove siblings.
    for (const auto& child : children) {
        child->SetPanelRecursive(newPanel, false);
    }
    if (panel != nullptr) {
        // Once, at the top of the subtree that joins.
        if (top) {
            panel->MarkStyleDirty(*this);
            panel->MarkLayoutDirty();
        }
        OnAttachToPanel();
    }
}

void VisualElement::SetEnabled(bool enabled) {
    if (enabledSelf != enabled) {
        enabledSelf = enabled;
        MarkDirtyStyle();
        // Disabling an element disables its descendants too, so focus anywhere in the subtree is
        // dropped.
        if (!enabled && panel != nullptr && panel->FocusedElement() != nullptr &&
            Contains(panel->FocusedElement())) {
            panel->SetFocus(nullptr);
        }
    }
}

bool VisualElement::EnabledInHierarchy() const {
    for (const VisualElement* e = this; e != nullptr; e = e->parent) {
        if (!e->enabledSelf) {
            return false;
        }
    }
    return true;
}

void VisualElement::Focus() {
    if (panel != nullptr && focusable && EnabledInHierarchy()) {
        panel->SetFocus(this);
    }
}

void VisualElement::Blur() {
    // IsFocused is false without a panel, which makes the dereference below valid.
    if (IsFocused()) {
        panel->SetFocus(nullptr);
    }
}

bool VisualElement::IsFocused() const {
    return panel != nullptr && panel->FocusedElement() == this;
}

// Disabled and focus are worked out on each call rather than stored, so they cannot go stale. A
// stored hover (1) under a disabled parent gives 1 | 8 = 9.
std::uint32_t VisualElement::PseudoStates() const {
    std::uint32_t states = panelPseudoStates;
    if (!EnabledInHierarchy()) {
        states |= PSEUDO_DISABLED;
    }
    if (IsFocused()) {
        states |= PSEUDO_FOCUS;
    }
    return states;
}

void VisualElement::UnregisterCallback(CallbackId id) {
    std::erase_if(callbacks, [id](const Callback& callback) { return callback.id == id; });
}

void VisualElement::InvokeCallbacks(EventBase& event, bool trickle) {
    // The event's dynamic type must match exactly: a callback registered for a base class of the
    // event is not called.
    const std::type_index type(typeid(event));
    // Over a copy: a callback may register or unregister callbacks, or destroy parts of the tree.
    const std::vector<Callback> current = callbacks;
    // The callbacks member is read again after a callback returns, so the element must survive the
    // loop. For an element without a shared owner, lock gives null instead of throwing.
    const std::shared_ptr<VisualElement> keepAlive = weak_from_this().lock();
    for (const Callback& callback : current) {
        if (event.IsPropagationStopped()) {
            return;
        }
        if (callback.type != type) {
            continue;
        }
        const bool isTrickle = callback.phase == TrickleDown::TrickleDown;
        if (isTrickle != trickle) {
            continue;
        }
        // Skips a callback that an earlier one in this round unregistered; one registered during
        // the round waits for the next event.
        const bool stillRegistered =
            std::any_of(callbacks.begin(), callbacks.end(),
                        [&callback](const Callback& c) { return c.id == callback.id; });
        if (stillRegistered) {
            callback.invoke(event);
        }
    }
}

void VisualElement::SendEvent(EventBase& event) {
    if (panel != nullptr) {
        panel->Dispatch(event, this);
        return;
    }
    event.target = this;
    event.currentTarget = this;
    event.propagationPhase = PropagationPhase::AtTarget;
    // Same order as for an attached target, without ancestors: trickle-down callbacks, then the
    // others, then the control's own behaviour.
    InvokeCallbacks(event, true);
    InvokeCallbacks(event, false);
    if (!event.IsPropagationStopped() && !event.IsDefaultPrevented()) {
        HandleEventBubbleUp(event);
    }
}

bool VisualElement::IsDisplayed() const {
    for (const VisualElement* e = this; e != nullptr; e = e->parent) {
        if (e->computed.display == DisplayStyle::None) {
            return false;
        }
    }
    return true;
}

bool VisualElement::IsVisible() const {
    // Visibility is read from this element alone, so a hidden parent counts only if the style pass
    // carried the value down. Opacity is checked up the whole chain, as a fully transparent
    // ancestor hides its contents.
    if (!IsDisplayed() || computed.visibility == Visibility::Hidden) {
        return false;
    }
    for (const VisualElement* e = this; e != nullptr; e = e->parent) {
        if (e->computed.opacity <= 0.0f) {
            return false;
        }
    }
    return true;
}

void VisualElement::MarkDirtyStyle() {
    // Skipping the mark while detached loses nothing, because SetPanelRecursive marks style and
    // layout on joining.
    if (panel != nullptr) {
        panel->MarkStyleDirty(*this);
    }
}

void VisualElement::MarkDirtyLayout() {
    if (panel != nullptr) {
        panel->MarkLayoutDirty();
    }
}

// The defaults suit a plain box: no content size, nothing drawn, no reaction to events.
Vector2 VisualElement::MeasureContent(float, float) {
    return {};
}

void VisualElement::DrawContent(DrawContext&) {}

void VisualElement::HandleEventBubbleUp(EventBase&) {}

}  // namespace Engine::Ui
