/*
 * Keeps a panel's element tree styled and laid out. Changes to documents, pop-ups or elements only
 * set dirty flags; Update then restyles first and lays out second, because layout depends on the
 * computed styles, and requests a repaint if either ran. Restyling walks the whole tree or just
 * the marked subtrees, matching rules from the built-in sheet, the theme and the sheets attached
 * to elements along the path. Focus, hover, press and pop-up owner are weak references, cleared
 * when their element leaves. Panels list themselves in a registry that belongs to the current
 * runtime.
 */
#include "engine/ui/Panel.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/FlexLayout.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/StyleSheet.h"

#include <algorithm>
#include <string_view>

namespace Engine::Ui {

namespace {

// Non-owning pointers, in order of creation: the constructor appends a panel and the destructor
// erases it.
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

// Properties that change only how an element is drawn, never the size or place of a box.
constexpr bool PaintOnly(std::string_view property) {
    // The names must be spelled as in the style property list, since SameLayout compares them with
    // the stringized property names. A property missing here counts as affecting layout, which
    // costs at most a needless layout; one listed wrongly would leave boxes at their old size.
    constexpr std::string_view NAMES[] = {"visibility",
                                          "borderLeftColor",
                                          "borderTopColor",
                                          "borderRightColor",
                                          "borderBottomColor",
                                          "borderTopLeftRadius",
                                          "borderTopRightRadius",
                                          "borderBottomRightRadius",
                                          "borderBottomLeftRadius",
                                          "backgroundColor",
                                          "backgroundImage",
                                          "unityBackgroundImageTintColor",
                                          "unityBackgroundScaleMode",
                                          "color",
                                          "unityTextAlign",
                                          "opacity",
                                          "overflow"};
    for (const std::string_view name : NAMES) {
        if (name == property) {
            return true;
        }
    }
    return false;
}

// The macro expands to one comparison for each style property, and paint-only ones drop out at
// compile time. A property added to the list is therefore compared without a change here.
bool SameLayout(const ComputedStyle& a, const ComputedStyle& b) {
#define ENGINE_UI_COMPARE_LAYOUT(type, name, initial, inherited) \
    if constexpr (!PaintOnly(#name)) {                           \
        if (!(a.name == b.name)) {                               \
            return false;                                        \
        }                                                        \
    }
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_COMPARE_LAYOUT)
#undef ENGINE_UI_COMPARE_LAYOUT
    return true;
}

// A rule that matched one element, with its sort keys from strongest to weakest. The values
// pointer refers into the sheet's own rules, so it is good only while the sheet lives unchanged.
struct MatchedRule {
    int origin;
    int specificity;
    int sheetOrder;
    int ruleOrder;
    const StyleValues* values;
};

// Computes the style of element and then of its descendants. The sheets vector works as a stack:
// an element's own sheets are pushed on entry and popped on exit, so they reach its subtree but
// not its siblings. layoutChanged is only ever raised, so one flag can collect the result of
// several calls.
void Restyle(VisualElement& element, const ComputedStyle* parentStyle,
             std::vector<std::pair<const StyleSheet*, int>>& sheets, bool& layoutChanged) {
    for (const auto& sheet : element.StyleSheets()) {
        sheets.emplace_back(sheet.get(), 1);
    }
    std::vector<MatchedRule> matched;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const auto& rules = sheets[s].first->Rules();
        for (std::size_t r = 0; r < rules.size(); ++r) {
            // A rule with several selectors counts once, with the highest specificity among those
            // that match. Starting at -1 lets a match of specificity 0 count as well.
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
    // Weakest first, because later values overwrite earlier ones. Origin comes before specificity:
    // a theme rule (origin 1) of low specificity still beats a built-in rule (origin 0) of high
    // specificity. Within one origin, equal specificity goes to the later sheet, so a sheet on an
    // inner element beats one further out.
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
    // Inline values go on last and so override every matched rule.
    style.Apply(element.InlineStyle());
    // The comparison needs the old computed style, so it has to come before the assignment below.
    // The children in turn inherit from the new one, so they follow after it.
    layoutChanged = layoutChanged || !SameLayout(element.computed, style);
    element.computed = style;
    for (const auto& child : element.HierarchyChildren()) {
        Restyle(*child, &element.computed, sheets, layoutChanged);
    }
    // Pops exactly what was pushed at the top, which relies on the element's sheet list staying
    // the same during the pass.
    sheets.resize(sheets.size() - element.StyleSheets().size());
}

}  // namespace

// The root has no parent and covers the whole panel, so it ignores picking; otherwise it could be
// hit wherever no document element is.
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
    // Sorting a copy keeps the registry in creation order, and the stable sort leaves panels of
    // equal order in that same order.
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
    // Adding a root that is already listed moves it to the place its new sorting order gives it,
    // rather than listing it twice.
    RemoveDocumentRoot(documentRoot.get());
    std::erase_if(documents, [](const DocumentEntry& entry) { return entry.element.expired(); });
    StyleValues& style = documentRoot->Style();
    // Absolute position with all four offsets at zero makes the document fill the panel, so
    // documents overlap instead of sharing the space. This overwrites those inline values on the
    // document's root.
    style.position = Position::Absolute;
    style.left = style.top = style.right = style.bottom = Length::Px(0);
    documentRoot->panelPseudoStates |= PSEUDO_ROOT;
    // Above every document of lower or equal order, below the pop-up.
    std::size_t position = 0;
    // The list stays sorted by order, so the count is also the insertion index. With orders 0, 0
    // and 5 present, a new 0 gets index 2: above its equals, below the 5. The same index serves
    // for the root's children, which start with the documents in this order.
    for (const DocumentEntry& entry : documents) {
        if (entry.sortingOrder <= sortingOrder) {
            ++position;
        }
    }
    documents.insert(documents.begin() + static_cast<std::ptrdiff_t>(position), {documentRoot, sortingOrder});
    root->Insert(position, documentRoot);
    documentRoot->panelPseudoStates |= PSEUDO_ROOT;
    MarkStyleDirty();
    layoutDirty = true;
}

void Panel::RemoveDocumentRoot(VisualElement* documentRoot) {
    const auto found = std::find_if(
        documents.begin(), documents.end(),
        [documentRoot](const DocumentEntry& entry) { return entry.element.lock().get() == documentRoot; });
    if (found == documents.end()) {
        return;
    }
    documents.erase(found);
    // The element may have been moved under another parent since it was added; then only the entry
    // goes and the element stays where it is.
    if (documentRoot->Parent() == root.get()) {
        root->Remove(documentRoot);
    }
    MarkStyleDirty();
    layoutDirty = true;
}

void Panel::Update(int pixelWidth, int pixelHeight) {
    const float newScale = settings != nullptr ? settings->ComputeScale(pixelWidth, pixelHeight) : 1.0f;
    // A change of pixel size needs a new layout even at the same scale, because the size in panel
    // units changes with it.
    if (newScale != scale || pixelWidth != lastPixelWidth || pixelHeight != lastPixelHeight) {
        scale = newScale;
        lastPixelWidth = pixelWidth;
        lastPixelHeight = pixelHeight;
        layoutDirty = true;
    }
    if (styleDirty) {
        // RestyleTree must stand on the left: with layoutDirty first, the short circuit would skip
        // the restyle whenever a layout was already due.
        layoutDirty = RestyleTree() || layoutDirty;
        styleDirty = false;
        repaint = true;
    }
    if (layoutDirty) {
        repaint = true;
        // At scale 2 a 1920x1080 screen is laid out as 960x540 panel units.
        size = {static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale};
        FlexLayout::LayoutTree(*root, size.x, size.y);
        layoutDirty = false;
    }
}

// Marks are weak, so an element may die before the next pass. Repeated marks of one element are
// stored again and count towards the limit; RestyleTree drops the duplicates.
void Panel::MarkStyleDirty(VisualElement& element) {
    styleDirty = true;
    if (styleDirtyAll) {
        return;
    }
    // Beyond a screenful of changes between two passes, one pass over everything is cheaper and the
    // list stops growing (a panel nobody updates).
    constexpr std::size_t MAX_STYLE_ROOTS = 64;
    if (styleRoots.size() >= MAX_STYLE_ROOTS) {
        styleRoots.clear();
        styleDirtyAll = true;
        return;
    }
    styleRoots.push_back(element.weak_from_this());
}

// Sheets are held as raw pointers here, kept alive by the static below, the settings and the
// elements. The built-in sheet has origin 0, and the theme shares origin 1 with the sheets of
// elements but comes before them.
bool Panel::RestyleTree() {
    std::vector<std::pair<const StyleSheet*, int>> sheets;
    static const std::shared_ptr<const StyleSheet> defaults = DefaultStyleSheet();
    sheets.emplace_back(defaults.get(), 0);
    if (settings != nullptr && settings->themeStyleSheet) {
        sheets.emplace_back(settings->themeStyleSheet.get(), 1);
    }
    bool layoutChanged = false;
    std::vector<std::shared_ptr<VisualElement>> subtrees;
    if (!styleDirtyAll) {
        for (const auto& weak : styleRoots) {
            auto element = weak.lock();
            // Skips elements that died, left the panel or joined another one since they were
            // marked. The locked pointers keep the rest alive during the pass.
            if (element && element->GetPanel() == this) {
                subtrees.push_back(std::move(element));
            }
        }
    }
    styleRoots.clear();
    if (styleDirtyAll) {
        styleDirtyAll = false;
        Restyle(*root, nullptr, sheets, layoutChanged);
        return layoutChanged;
    }
    // Sorting by address only brings duplicates together for unique. The order of the passes does
    // not matter, because the subtrees left after the inner check do not overlap.
    std::sort(subtrees.begin(), subtrees.end());
    subtrees.erase(std::unique(subtrees.begin(), subtrees.end()), subtrees.end());
    for (const auto& element : subtrees) {
        // A subtree inside another marked one is restyled with it.
        const bool inner = std::any_of(subtrees.begin(), subtrees.end(), [&element](const auto& other) {
            return other != element && other->Contains(element.get());
        });
        if (inner) {
            continue;
        }
        // The sheets of its ancestors, outermost first, as the whole tree's pass would hold them here.
        std::vector<const VisualElement*> ancestors;
        for (const VisualElement* e = element->Parent(); e != nullptr; e = e->Parent()) {
            ancestors.push_back(e);
        }
        const std::size_t base = sheets.size();
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            for (const auto& sheet : (*it)->StyleSheets()) {
                sheets.emplace_back(sheet.get(), 1);
            }
        }
        const VisualElement* parent = element->Parent();
        // The parent's computed style can be inherited as it stands: had the parent or anything
        // above it been marked, this element would have been skipped as inner.
        Restyle(*element, parent != nullptr ? &parent->computed : nullptr, sheets, layoutChanged);
        sheets.resize(base);
    }
    return layoutChanged;
}

// Parsed once on first use and shared by all panels. Parse errors go to the console, and the
// resulting sheet is used regardless.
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

void Panel::ShowPopup(std::shared_ptr<VisualElement> newPopup, VisualElement* owner) {
    // At most one pop-up is open at a time. This runs before the null check, so showing null just
    // closes the current one.
    ClosePopup();
    if (!newPopup) {
        return;
    }
    popup = std::move(newPopup);
    popupOwner = owner != nullptr ? owner->weak_from_this() : std::weak_ptr<VisualElement>();
    root->HierarchyAdd(popup);
    MarkStyleDirty();
    layoutDirty = true;
}

void Panel::ClosePopup() {
    if (!popup) {
        return;
    }
    // The member is emptied before the element leaves the tree, so a ClosePopup reached during the
    // removal returns at once. The local pointer keeps the element alive until the end of the
    // function.
    const std::shared_ptr<VisualElement> closing = std::move(popup);
    popup.reset();
    popupOwner.reset();
    closing->RemoveFromHierarchy();
    MarkStyleDirty();
    layoutDirty = true;
}

// Compares with this one element only, not with its descendants, so a focused child inside a
// leaving subtree is forgotten only by a call of its own.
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
    MarkStyleDirty();
    layoutDirty = true;
}

}  // namespace Engine::Ui
