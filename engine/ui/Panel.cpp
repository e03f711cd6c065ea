#include "engine/ui/Panel.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/FlexLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/UiResources.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ui {

namespace {

struct PanelRegistry {
    std::vector<Panel*> panels;
};

// A panel kept past its runtime (in a static cache) leaves it unlisted: erasing it from a later
// runtime's registry finds nothing.
std::vector<Panel*>& Registry() {
    return Engine::Runtime::Current().Get<PanelRegistry>().panels;
}

// The controls' own look, below every other sheet.
const char* DEFAULT_STYLE_SHEET = R"(
.hidden { display: none; }
Label { padding: 1px 2px; }
Button {
    background-color: #4a4f5a; color: #f0f0f0; border-width: 1px; border-color: #2c2f36;
    border-radius: 4px; padding: 4px 10px; margin: 2px; -unity-text-align: middle-center;
}
Button:hover { background-color: #5a606c; }
Button:active { background-color: #3b6ea8; }
Button:disabled { opacity: 0.5; }
TextField {
    background-color: #1f2228; color: #f0f0f0; border-width: 1px; border-color: #3a3f48;
    border-radius: 3px; padding: 3px 6px; margin: 2px; min-height: 22px;
}
TextField:focus { border-color: #4d8fd8; }
TextField:disabled { opacity: 0.5; }
DropdownField {
    background-color: #2b2f36; color: #f0f0f0; border-width: 1px; border-color: #3a3f48;
    border-radius: 3px; padding: 3px 6px; margin: 2px; min-height: 22px;
}
DropdownField:focus { border-color: #4d8fd8; }
.unity-base-dropdown__container-inner {
    background-color: #2b2f36; border-width: 1px; border-color: #4d8fd8; padding: 2px 0;
}
.unity-base-dropdown__item { padding: 3px 6px; color: #f0f0f0; }
.unity-base-dropdown__item:hover { background-color: #3b6ea8; }
.unity-base-dropdown__item--checked { -unity-font-style: bold; }
ScrollView { overflow: hidden; }
.unity-scroll-view__content-container { flex-shrink: 0; }
)";

bool SkipsCallbacks(const EventBase& event, const VisualElement& element) {
    return !event.ReachesDisabled() && !element.EnabledInHierarchy();
}

void SetStateOnChain(VisualElement* element, std::uint32_t state, bool on) {
    for (VisualElement* e = element; e != nullptr; e = e->Parent()) {
        if (on) {
            e->panelPseudoStates |= state;
        } else {
            e->panelPseudoStates &= ~state;
        }
    }
}

struct MatchedRule {
    int origin;
    int specificity;
    int sheetOrder;
    int ruleOrder;
    const StyleValues* values;
};

void Restyle(VisualElement& element, const ComputedStyle* parentStyle,
             std::vector<std::pair<const StyleSheet*, int>>& sheets) {
    for (const auto& sheet : element.StyleSheets()) {
        sheets.emplace_back(sheet.get(), 1);
    }
    std::vector<MatchedRule> matched;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const auto& rules = sheets[s].first->Rules();
        for (std::size_t r = 0; r < rules.size(); ++r) {
            int best = -1;
            for (const ComplexSelector& selector : rules[r].selectors) {
                if (selector.specificity > best && selector.Matches(element)) {
                    best = selector.specificity;
                }
            }
            if (best >= 0) {
                matched.push_back(
                    {sheets[s].second, best, static_cast<int>(s), static_cast<int>(r), &rules[r].values});
            }
        }
    }
    std::stable_sort(matched.begin(), matched.end(), [](const MatchedRule& a, const MatchedRule& b) {
        if (a.origin != b.origin) {
            return a.origin < b.origin;
        }
        if (a.specificity != b.specificity) {
            return a.specificity < b.specificity;
        }
        if (a.sheetOrder != b.sheetOrder) {
            return a.sheetOrder < b.sheetOrder;
        }
        return a.ruleOrder < b.ruleOrder;
    });
    ComputedStyle style;
    if (parentStyle != nullptr) {
        style.Inherit(*parentStyle);
    }
    for (const MatchedRule& rule : matched) {
        style.Apply(*rule.values);
    }
    style.Apply(element.InlineStyle());
    element.computed = style;
    for (const auto& child : element.HierarchyChildren()) {
        Restyle(*child, &element.computed, sheets);
    }
    sheets.resize(sheets.size() - element.StyleSheets().size());
}

VisualElement* PickIn(VisualElement& element, Vector2 point) {
    if (element.computed.display == DisplayStyle::None) {
        return nullptr;
    }
    const bool inside = element.worldBound.Contains(point.x, point.y);
    const bool clips = element.computed.overflow == Overflow::Hidden || element.ScrollsVertically();
    if (clips && !inside) {
        return nullptr;
    }
    const auto& children = element.HierarchyChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (VisualElement* found = PickIn(**it, point)) {
            return found;
        }
    }
    if (inside && element.GetPickingMode() == PickingMode::Position &&
        element.computed.visibility == Visibility::Visible) {
        return &element;
    }
    return nullptr;
}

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

Panel::Panel(const PanelSettings* panelSettings)
    : settings(panelSettings), root(std::make_shared<VisualElement>()) {
    root->SetName("unity-panel-root");
    root->SetPickingMode(PickingMode::Ignore);
    root->SetPanelRecursive(this);
    Registry().push_back(this);
}

Panel::~Panel() {
    std::erase(Registry(), this);
    popup.reset();
    hovered.reset();
    pressed.reset();
    focused.reset();
    // Elements kept elsewhere outlive the panel detached from it.
    for (const auto& child : std::vector<std::shared_ptr<VisualElement>>(root->HierarchyChildren())) {
        root->Remove(child.get());
    }
    root->SetPanelRecursive(nullptr);
}

std::vector<Panel*> Panel::All() {
    std::vector<Panel*> panels = Registry();
    std::stable_sort(panels.begin(), panels.end(),
                     [](const Panel* a, const Panel* b) { return a->SortingOrder() < b->SortingOrder(); });
    return panels;
}

int Panel::SortingOrder() const {
    return settings != nullptr ? settings->sortingOrder : 0;
}

void Panel::AddDocumentRoot(const std::shared_ptr<VisualElement>& documentRoot, int sortingOrder) {
    if (!documentRoot) {
        return;
    }
    RemoveDocumentRoot(documentRoot.get());
    std::erase_if(documents, [](const DocumentEntry& entry) { return entry.element.expired(); });
    StyleValues& style = documentRoot->Style();
    style.position = Position::Absolute;
    style.left = style.top = style.right = style.bottom = Length::Px(0);
    documentRoot->panelPseudoStates |= PSEUDO_ROOT;
    // Above every document of lower or equal order, below the pop-up.
    std::size_t position = 0;
    for (const DocumentEntry& entry : documents) {
        if (entry.sortingOrder <= sortingOrder) {
            ++position;
        }
    }
    documents.insert(documents.begin() + static_cast<std::ptrdiff_t>(position), {documentRoot, sortingOrder});
    root->Insert(position, documentRoot);
    documentRoot->panelPseudoStates |= PSEUDO_ROOT;
    styleDirty = layoutDirty = true;
}

void Panel::RemoveDocumentRoot(VisualElement* documentRoot) {
    const auto found = std::find_if(
        documents.begin(), documents.end(),
        [documentRoot](const DocumentEntry& entry) { return entry.element.lock().get() == documentRoot; });
    if (found == documents.end()) {
        return;
    }
    documents.erase(found);
    if (documentRoot->Parent() == root.get()) {
        root->Remove(documentRoot);
    }
    styleDirty = layoutDirty = true;
}

void Panel::Update(int pixelWidth, int pixelHeight) {
    const float newScale = settings != nullptr ? settings->ComputeScale(pixelWidth, pixelHeight) : 1.0f;
    if (newScale != scale || pixelWidth != lastPixelWidth || pixelHeight != lastPixelHeight) {
        scale = newScale;
        lastPixelWidth = pixelWidth;
        lastPixelHeight = pixelHeight;
        layoutDirty = true;
    }
    if (styleDirty) {
        RestyleTree();
        styleDirty = false;
        layoutDirty = true;
    }
    if (layoutDirty) {
        size = {static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale};
        FlexLayout::LayoutTree(*root, size.x, size.y);
        layoutDirty = false;
    }
}

void Panel::RestyleTree() {
    std::vector<std::pair<const StyleSheet*, int>> sheets;
    static const std::shared_ptr<const StyleSheet> defaults = DefaultStyleSheet();
    sheets.emplace_back(defaults.get(), 0);
    if (settings != nullptr && settings->themeStyleSheet) {
        sheets.emplace_back(settings->themeStyleSheet.get(), 1);
    }
    Restyle(*root, nullptr, sheets);
}

std::shared_ptr<const StyleSheet> Panel::DefaultStyleSheet() {
    static const std::shared_ptr<const StyleSheet> sheet = [] {
        StyleSheet::ParseResult result = StyleSheet::Parse(DEFAULT_STYLE_SHEET, "default style sheet");
        for (const std::string& error : result.errors) {
            Console::Error(error);
        }
        return std::shared_ptr<const StyleSheet>(result.sheet);
    }();
    return sheet;
}

void Panel::Render(Render::Renderer& renderer) {
    DrawContext context{renderer, *this, scale, 1.0f};
    DrawElement(*root, context);
}

void Panel::DrawElement(VisualElement& element, DrawContext& parentContext) {
    const ComputedStyle& style = element.computed;
    if (style.display == DisplayStyle::None) {
        return;
    }
    DrawContext context = parentContext;
    context.opacity *= std::clamp(style.opacity, 0.0f, 1.0f);
    if (context.opacity <= 0.0f) {
        return;
    }
    const Render::PixelRect rect = context.ToPixels(element.worldBound);
    if (style.visibility == Visibility::Visible) {
        const float radii[4] = {style.borderTopLeftRadius * scale, style.borderTopRightRadius * scale,
                                style.borderBottomRightRadius * scale, style.borderBottomLeftRadius * scale};
        if (style.backgroundColor.a > 0.0f) {
            context.renderer.FillRoundedRect(rect, radii, context.Fade(style.backgroundColor));
        }
        if (!style.backgroundImage.IsNone()) {
            if (auto texture = TextureFor(style.backgroundImage, context.renderer)) {
                Render::PixelRect source;
                const LayoutRect placed = Image::Place(
                    element.worldBound,
                    {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
                    style.unityBackgroundScaleMode, source);
                Render::DrawOptions options;
                options.source = source;
                options.tint = context.Fade(style.unityBackgroundImageTintColor);
                context.renderer.DrawTexture(*texture, context.ToPixels(placed), options);
            }
        }
        const float widths[4] = {style.borderTopWidth * scale, style.borderRightWidth * scale,
                                 style.borderBottomWidth * scale, style.borderLeftWidth * scale};
        if (widths[0] > 0.0f || widths[1] > 0.0f || widths[2] > 0.0f || widths[3] > 0.0f) {
            const Color colors[4] = {context.Fade(style.borderTopColor), context.Fade(style.borderRightColor),
                                     context.Fade(style.borderBottomColor),
                                     context.Fade(style.borderLeftColor)};
            context.renderer.DrawRoundedBorder(rect, radii, widths, colors);
        }
        element.DrawContent(context);
    }
    if (element.HierarchyChildren().empty()) {
        return;
    }
    const bool clips = style.overflow == Overflow::Hidden || element.ScrollsVertically();
    if (clips) {
        const LayoutRect& world = element.worldBound;
        context.renderer.PushClip(
            context.ToPixels({world.x + style.borderLeftWidth, world.y + style.borderTopWidth,
                              world.width - style.borderLeftWidth - style.borderRightWidth,
                              world.height - style.borderTopWidth - style.borderBottomWidth}));
    }
    // Over a copy: drawing never changes the tree, but a copy keeps that a non-issue.
    const std::vector<std::shared_ptr<VisualElement>> children = element.HierarchyChildren();
    for (const auto& child : children) {
        DrawElement(*child, context);
    }
    if (clips) {
        context.renderer.PopClip();
    }
}

VisualElement* Panel::Pick(Vector2 point) {
    return PickIn(*root, point);
}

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
    focused = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    styleDirty = true;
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
        next =
            backwards ? (index + candidates.size() - 1) % candidates.size() : (index + 1) % candidates.size();
    }
    SetFocus(candidates[next]);
}

void Panel::Dispatch(EventBase& event, VisualElement* target) {
    if (target == nullptr) {
        return;
    }
    // The path is held alive: callbacks may remove elements from the tree while the event travels.
    std::vector<VisualElement*> path;
    std::vector<std::shared_ptr<VisualElement>> keepAlive;
    for (VisualElement* e = target; e != nullptr; e = e->Parent()) {
        path.push_back(e);
        keepAlive.push_back(e->weak_from_this().lock());
    }
    std::reverse(path.begin(), path.end());
    event.target = target;

    event.propagationPhase = PropagationPhase::TrickleDown;
    for (std::size_t i = 0; i + 1 < path.size() && !event.IsPropagationStopped(); ++i) {
        if (SkipsCallbacks(event, *path[i])) {
            continue;
        }
        event.currentTarget = path[i];
        path[i]->InvokeCallbacks(event, true);
    }
    if (event.IsPropagationStopped()) {
        return;
    }
    event.propagationPhase = PropagationPhase::AtTarget;
    event.currentTarget = target;
    if (!SkipsCallbacks(event, *target)) {
        target->InvokeCallbacks(event, true);
        if (!event.IsPropagationStopped()) {
            target->InvokeCallbacks(event, false);
        }
        if (!event.IsPropagationStopped() && !event.IsDefaultPrevented()) {
            target->HandleEventBubbleUp(event);
        }
    }
    if (!event.Bubbles()) {
        return;
    }
    event.propagationPhase = PropagationPhase::BubbleUp;
    for (std::size_t i = path.size() - 1; i-- > 0 && !event.IsPropagationStopped();) {
        if (SkipsCallbacks(event, *path[i])) {
            continue;
        }
        event.currentTarget = path[i];
        path[i]->InvokeCallbacks(event, false);
        if (!event.IsPropagationStopped() && !event.IsDefaultPrevented()) {
            path[i]->HandleEventBubbleUp(event);
        }
    }
    event.currentTarget = nullptr;
}

void Panel::UpdateHover(VisualElement* element) {
    const std::shared_ptr<VisualElement> previous = hovered.lock();
    if (previous.get() == element) {
        return;
    }
    SetStateOnChain(previous.get(), PSEUDO_HOVER, false);
    SetStateOnChain(element, PSEUDO_HOVER, true);
    hovered = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    styleDirty = true;
}

void Panel::SetPressed(VisualElement* element) {
    const std::shared_ptr<VisualElement> previous = pressed.lock();
    if (previous.get() == element) {
        return;
    }
    SetStateOnChain(previous.get(), PSEUDO_ACTIVE, false);
    SetStateOnChain(element, PSEUDO_ACTIVE, true);
    pressed = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    styleDirty = true;
}

bool Panel::HandleEvent(const Render::Event& event) {
    const Vector2 point{event.x / scale, event.y / scale};
    auto fill = [&](PointerEventBase& pointer) {
        pointer.position = point;
        pointer.button = event.button;
        pointer.clickCount = std::max(1, event.clicks);
        pointer.modifiers = event.modifiers;
    };
    switch (event.type) {
        case Render::EventType::MouseMove: {
            VisualElement* target = Pick(point);
            UpdateHover(target);
            const std::shared_ptr<VisualElement> capture = pressed.lock();
            VisualElement* receiver = capture ? capture.get() : target;
            if (receiver != nullptr) {
                PointerMoveEvent move;
                fill(move);
                move.localPosition = {point.x - receiver->WorldBound().x, point.y - receiver->WorldBound().y};
                Dispatch(move, receiver);
            }
            return target != nullptr;
        }
        case Render::EventType::MouseButtonDown: {
            VisualElement* target = Pick(point);
            UpdateHover(target);
            if (target == nullptr) {
                if (event.button == Render::MouseButton::Left) {
                    SetFocus(nullptr);
                }
                return false;
            }
            const std::shared_ptr<VisualElement> keep = target->weak_from_this().lock();
            if (event.button == Render::MouseButton::Left) {
                VisualElement* focusTarget = target;
                while (focusTarget != nullptr &&
                       !(focusTarget->Focusable() && focusTarget->EnabledInHierarchy())) {
                    focusTarget = focusTarget->Parent();
                }
                SetFocus(focusTarget);
                SetPressed(target);
            }
            PointerDownEvent down;
            fill(down);
            down.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
            Dispatch(down, target);
            return true;
        }
        case Render::EventType::MouseButtonUp: {
            VisualElement* target = Pick(point);
            const std::shared_ptr<VisualElement> keep =
                target != nullptr ? target->weak_from_this().lock() : nullptr;
            const std::shared_ptr<VisualElement> wasPressed = pressed.lock();
            if (event.button == Render::MouseButton::Left) {
                SetPressed(nullptr);
            }
            if (target != nullptr) {
                PointerUpEvent up;
                fill(up);
                up.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
                Dispatch(up, target);
            }
            // A click needs the press and the release on the same element (the release may be on a
            // descendant of the pressed one).
            if (event.button == Render::MouseButton::Left && target != nullptr && wasPressed &&
                wasPressed->GetPanel() == this && wasPressed->Contains(target)) {
                ClickEvent click;
                fill(click);
                click.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
                Dispatch(click, target);
            }
            return target != nullptr || wasPressed != nullptr;
        }
        case Render::EventType::MouseWheel: {
            VisualElement* target = Pick(point);
            if (target == nullptr) {
                return false;
            }
            WheelEvent wheel;
            fill(wheel);
            wheel.delta = {-event.wheelX, -event.wheelY};
            Dispatch(wheel, target);
            return true;
        }
        case Render::EventType::KeyDown: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            if (event.key == Render::Key::Tab) {
                FocusNext((event.modifiers & Render::MODIFIER_SHIFT) != 0);
                return true;
            }
            KeyDownEvent key;
            key.keyCode = event.key;
            key.modifiers = event.modifiers;
            Dispatch(key, target.get());
            return true;
        }
        case Render::EventType::KeyUp: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            KeyUpEvent key;
            key.keyCode = event.key;
            key.modifiers = event.modifiers;
            Dispatch(key, target.get());
            return true;
        }
        case Render::EventType::TextInput: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            TextInputEvent text;
            text.text = event.text;
            Dispatch(text, target.get());
            return true;
        }
        default:
            return false;
    }
}

void Panel::ShowPopup(std::shared_ptr<VisualElement> newPopup, VisualElement* owner) {
    ClosePopup();
    if (!newPopup) {
        return;
    }
    popup = std::move(newPopup);
    popupOwner = owner != nullptr ? owner->weak_from_this() : std::weak_ptr<VisualElement>();
    root->HierarchyAdd(popup);
    styleDirty = layoutDirty = true;
}

void Panel::ClosePopup() {
    if (!popup) {
        return;
    }
    const std::shared_ptr<VisualElement> closing = std::move(popup);
    popup.reset();
    popupOwner.reset();
    closing->RemoveFromHierarchy();
    styleDirty = layoutDirty = true;
}

void Panel::OnElementDetached(VisualElement* element) {
    if (focused.lock().get() == element) {
        focused.reset();
    }
    if (hovered.lock().get() == element) {
        hovered.reset();
    }
    if (pressed.lock().get() == element) {
        pressed.reset();
    }
    if (popup && popupOwner.lock().get() == element) {
        // Closed after the detach finishes: the pop-up is a sibling, not part of the leaving subtree.
        popupOwner.reset();
    }
    styleDirty = layoutDirty = true;
}

std::shared_ptr<const Render::Image> Panel::ImageFor(const Background& background) {
    if (background.image) {
        return background.image;
    }
    if (background.path.empty()) {
        return nullptr;
    }
    const auto found = images.find(background.path);
    if (found != images.end()) {
        return found->second;
    }
    auto image = UiResources::LoadImage(background.path);
    if (!image) {
        Console::Warning("UI picture not found: " + background.path);
    }
    images.emplace(background.path, image);
    return image;
}

std::shared_ptr<Render::Texture> Panel::TextureFor(const Background& background, Render::Renderer& renderer) {
    if (background.texture) {
        return background.texture;
    }
    if (background.image) {
        auto& entry = textures[background.image.get()];
        if (!entry.second || !entry.second->IsValid()) {
            entry.first = background.image;
            entry.second =
                background.image->Empty() ? nullptr : Render::Texture::FromImage(renderer, *background.image);
        }
        return entry.second;
    }
    if (background.path.empty()) {
        return nullptr;
    }
    const auto found = pathTextures.find(background.path);
    if (found != pathTextures.end() && (!found->second || found->second->IsValid())) {
        return found->second;
    }
    const auto image = ImageFor(background);
    auto texture = image && !image->Empty() ? Render::Texture::FromImage(renderer, *image) : nullptr;
    pathTextures[background.path] = texture;
    return texture;
}

Vector2 Panel::PictureSize(const Background& background) {
    if (background.texture) {
        return {static_cast<float>(background.texture->Width()),
                static_cast<float>(background.texture->Height())};
    }
    const auto image = ImageFor(background);
    return image ? Vector2{static_cast<float>(image->width), static_cast<float>(image->height)} : Vector2{};
}

}  // namespace Engine::Ui
