#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"
#include "engine/ui/StyleTypes.h"
#include "engine/ui/UiEvents.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine::Ui {

class Panel;
class StyleSheet;
struct DrawContext;

// A rectangle in panel units, origin top-left, y down.
using LayoutRect = Render::PixelRect;

enum class PickingMode { Position, Ignore };

// Pseudo-states an element is in, as style selectors see them (":hover" ...).
enum PseudoState : std::uint32_t {
    PSEUDO_NONE = 0,
    PSEUDO_HOVER = 1u << 0,
    PSEUDO_ACTIVE = 1u << 1,
    PSEUDO_FOCUS = 1u << 2,
    PSEUDO_DISABLED = 1u << 3,
    PSEUDO_CHECKED = 1u << 4,
    PSEUDO_ROOT = 1u << 5,
};

// The base of every element of the retained UI tree: a box laid out by flex rules, styled by its
// classes, name, type, pseudo-states and inline style, receiving events. Elements are owned by their
// parent through shared pointers, so whoever looked one up may keep it after it left its tree; it is
// then simply detached. Main thread only.
class VisualElement : public std::enable_shared_from_this<VisualElement> {
public:
    using CallbackId = std::size_t;

    VisualElement();
    virtual ~VisualElement();
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;

    // The type name style selectors match ("Button"), as written in markup.
    virtual std::string_view TypeName() const { return "VisualElement"; }

    const std::string& Name() const { return name; }
    void SetName(std::string newName);

    // Style classes, in the order added; each at most once.
    const std::vector<std::string>& GetClasses() const { return classes; }
    void AddToClassList(std::string_view className);
    void RemoveFromClassList(std::string_view className);
    bool ClassListContains(std::string_view className) const;
    void EnableInClassList(std::string_view className, bool enable);
    void ToggleInClassList(std::string_view className);
    void ClearClassList();

    // The inline style, which overrides every style rule. Writing through it restyles the element.
    StyleValues& Style();
    const StyleValues& InlineStyle() const { return inlineStyle; }
    // The values in force, as of the panel's last style pass (or the initial values when detached).
    const ComputedStyle& ResolvedStyle() const { return computed; }

    // Style sheets that apply to this element and its descendants.
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    void RemoveStyleSheet(const std::shared_ptr<const StyleSheet>& sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& StyleSheets() const { return styleSheets; }

    // Hierarchy. Add, Insert and the child accessors go to the content container (the element itself,
    // or the inner container of a scroll view); the hierarchy accessors see the real children.
    VisualElement* Parent() const { return parent; }
    virtual VisualElement* ContentContainer() { return this; }
    void Add(std::shared_ptr<VisualElement> child);
    void Insert(std::size_t index, std::shared_ptr<VisualElement> child);
    void Remove(VisualElement* child);
    void RemoveAt(std::size_t index);
    void Clear();
    void RemoveFromHierarchy();
    std::size_t ChildCount();
    std::shared_ptr<VisualElement> ChildAt(std::size_t index);
    const std::vector<std::shared_ptr<VisualElement>>& HierarchyChildren() const { return children; }
    void HierarchyAdd(std::shared_ptr<VisualElement> child);
    // Whether other is this element or one of its descendants.
    bool Contains(const VisualElement* other) const;
    Panel* GetPanel() const { return panel; }

    // The first element of this subtree (this one included, then depth first in order) with the name
    // (when given), the class (when given) and the type T; null when there is none.
    template <class T = VisualElement>
    std::shared_ptr<T> Q(std::string_view elementName = {}, std::string_view className = {});
    // Every such element, in the same order.
    template <class T = VisualElement>
    std::vector<std::shared_ptr<T>> Query(std::string_view elementName = {}, std::string_view className = {});

    void SetEnabled(bool enabled);
    bool EnabledSelf() const { return enabledSelf; }
    bool EnabledInHierarchy() const;

    PickingMode GetPickingMode() const { return pickingMode; }
    void SetPickingMode(PickingMode mode) { pickingMode = mode; }
    bool Focusable() const { return focusable; }
    void SetFocusable(bool value) { focusable = value; }
    int TabIndex() const { return tabIndex; }
    void SetTabIndex(int value) { tabIndex = value; }
    // Focus needs a panel, a displayed and enabled element, and Focusable.
    void Focus();
    void Blur();
    bool IsFocused() const;

    std::uint32_t PseudoStates() const;

    // Callbacks for events of type E (PointerDownEvent, ClickEvent, ChangeEvent<std::string> ...).
    template <class E>
    CallbackId RegisterCallback(std::function<void(E&)> callback,
                                TrickleDown phase = TrickleDown::NoTrickleDown);
    void UnregisterCallback(CallbackId id);
    // Sends an event to this element: through its panel's propagation path when attached, to its own
    // callbacks alone otherwise.
    void SendEvent(EventBase& event);

    // Layout in panel units, as of the panel's last layout pass: relative to the parent's top-left
    // corner, and relative to the panel.
    const LayoutRect& Layout() const { return layoutRect; }
    const LayoutRect& WorldBound() const { return worldBound; }
    // Displayed: this element and every ancestor have display flex (as of the last style pass).
    bool IsDisplayed() const;
    // Displayed and visible (visibility and opacity).
    bool IsVisible() const;

    void MarkDirtyStyle();
    void MarkDirtyLayout();

    // For the panel and the layout: the content's own size (text, picture) within the available
    // width and height in panel units (NaN when unbounded).
    virtual bool HasContentSize() const { return false; }
    virtual Vector2 MeasureContent(float availableWidth, float availableHeight);
    // Draws what the element shows beyond its box (text, picture, caret) inside its content box.
    virtual void DrawContent(DrawContext& context);
    // Called for the target and each element on the way back up, after the element's callbacks,
    // unless the event was stopped or its default prevented: the control's own behaviour.
    virtual void HandleEventBubbleUp(EventBase& event);
    // Children of a scroll view's content keep their size along the scroll axis.
    virtual bool ScrollsVertically() const { return false; }
    virtual Vector2 ScrollOffset() const { return {}; }

    // Internal state kept by the panel's passes.
    ComputedStyle computed;
    LayoutRect layoutRect;
    LayoutRect worldBound;
    std::uint32_t panelPseudoStates = PSEUDO_NONE;

    struct Callback {
        CallbackId id;
        std::type_index type;
        TrickleDown phase;
        std::function<void(EventBase&)> invoke;
    };
    void InvokeCallbacks(EventBase& event, bool trickle);

protected:
    // Called when the element joins or leaves a panel (with all its subtree).
    virtual void OnAttachToPanel() {}
    virtual void OnDetachFromPanel() {}

private:
    friend class Panel;
    // top: the element the subtree joins or leaves by.
    void SetPanelRecursive(Panel* newPanel, bool top = true);
    template <class T>
    void Collect(std::string_view elementName, std::string_view className,
                 std::vector<std::shared_ptr<T>>& out, bool firstOnly);

    std::string name;
    std::vector<std::string> classes;
    StyleValues inlineStyle;
    std::vector<std::shared_ptr<const StyleSheet>> styleSheets;
    VisualElement* parent = nullptr;
    Panel* panel = nullptr;
    std::vector<std::shared_ptr<VisualElement>> children;
    bool enabledSelf = true;
    PickingMode pickingMode = PickingMode::Position;
    bool focusable = false;
    int tabIndex = 0;
    std::vector<Callback> callbacks;
    CallbackId nextCallbackId = 1;
};

template <class T>
void VisualElement::Collect(std::string_view elementName, std::string_view className,
                            std::vector<std::shared_ptr<T>>& out, bool firstOnly) {
    if ((elementName.empty() || name == elementName) && (className.empty() || ClassListContains(className))) {
        if (auto typed = std::dynamic_pointer_cast<T>(weak_from_this().lock())) {
            out.push_back(std::move(typed));
            if (firstOnly) {
                return;
            }
        }
    }
    for (const auto& child : children) {
        child->Collect<T>(elementName, className, out, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <class T>
std::shared_ptr<T> VisualElement::Q(std::string_view elementName, std::string_view className) {
    std::vector<std::shared_ptr<T>> found;
    Collect<T>(elementName, className, found, true);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<std::shared_ptr<T>> VisualElement::Query(std::string_view elementName,
                                                     std::string_view className) {
    std::vector<std::shared_ptr<T>> found;
    Collect<T>(elementName, className, found, false);
    return found;
}

template <class E>
VisualElement::CallbackId VisualElement::RegisterCallback(std::function<void(E&)> callback,
                                                          TrickleDown phase) {
    const CallbackId id = nextCallbackId++;
    callbacks.push_back(
        {id, std::type_index(typeid(E)), phase,
         [callback = std::move(callback)](EventBase& event) { callback(static_cast<E&>(event)); }});
    return id;
}

// Creates an element of type T owned by a shared pointer, as the tree needs.
template <class T, class... Args>
std::shared_ptr<T> Make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace Engine::Ui
