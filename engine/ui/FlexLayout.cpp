/*
 * Computes the position and size of every displayed element in a tree by flexbox rules. LayoutTree
 * fixes the root's rectangle, LayoutChildren works downwards from it, and a last pass turns
 * parent-relative rectangles into panel coordinates. Where a style gives no size, MeasureBox and
 * ContentSize call each other down the subtree to find one from the content. An element's
 * layoutRect must be set before its children are laid out, since their percentages and free space
 * derive from it.
 */
#include "engine/ui/FlexLayout.h"

#include "engine/ui/DrawContext.h"
#include "engine/ui/VisualElement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Engine::Ui {

namespace {

// Stands for a size not known yet. NaN equals nothing, itself included, so test it with Defined;
// arithmetic carries it along, so an unknown width minus insets stays unknown.
constexpr float UNDEFINED = std::numeric_limits<float>::quiet_NaN();

bool Defined(float value) {
    return !std::isnan(value);
}

struct Edges {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

float Resolve(const Length& length, float base) {
    switch (length.unit) {
        case LengthUnit::Pixel:
            return length.value;
        case LengthUnit::Percent:
            // A percentage of an unknown base is itself unknown and then behaves like auto; 50
            // percent of 300 gives 150.
            return Defined(base) ? base * length.value / 100.0f : UNDEFINED;
        case LengthUnit::Auto:
            return UNDEFINED;
    }
    return UNDEFINED;
}

// For margins and paddings, where auto or an unresolvable percentage counts as zero. Auto margins
// therefore take up no free space.
float ResolveOrZero(const Length& length, float base) {
    const float value = Resolve(length, base);
    return Defined(value) ? value : 0.0f;
}

Edges Margins(const ComputedStyle& style, float base) {
    // Callers pass a width as base, so percentages for the top and bottom margins follow the width
    // as well.
    return {ResolveOrZero(style.marginLeft, base), ResolveOrZero(style.marginTop, base),
            ResolveOrZero(style.marginRight, base), ResolveOrZero(style.marginBottom, base)};
}

// Paddings plus borders.
Edges Insets(const ComputedStyle& style, float base) {
    return {ResolveOrZero(style.paddingLeft, base) + style.borderLeftWidth,
            ResolveOrZero(style.paddingTop, base) + style.borderTopWidth,
            ResolveOrZero(style.paddingRight, base) + style.borderRightWidth,
            ResolveOrZero(style.paddingBottom, base) + style.borderBottomWidth};
}

// The minimum is applied last and wins a conflict: 50 with a maximum of 80 and a minimum of 100
// gives 100. Undefined limits are skipped. The value itself must be defined, because NaN passes
// through these comparisons unchanged.
float Clamp(float value, const Length& minLength, const Length& maxLength, float base) {
    const float maxValue = Resolve(maxLength, base);
    const float minValue = Resolve(minLength, base);
    if (Defined(maxValue)) {
        value = std::min(value, maxValue);
    }
    if (Defined(minValue)) {
        value = std::max(value, minValue);
    }
    return std::max(value, 0.0f);
}

// Hidden and absolute children add nothing to their parent's content size.
bool InFlow(const VisualElement& element) {
    return element.computed.display != DisplayStyle::None && element.computed.position != Position::Absolute;
}

bool IsRow(FlexDirection direction) {
    return direction == FlexDirection::Row || direction == FlexDirection::RowReverse;
}

// Returns the size including paddings and borders but not margins. A forced size is taken without
// applying the minimum and maximum, for callers that have already settled that axis; an undefined
// one is worked out from style or content.
Vector2 MeasureBox(VisualElement& element, float availableWidth, float availableHeight, float containerWidth,
                   float containerHeight, float forcedWidth = UNDEFINED, float forcedHeight = UNDEFINED);

// The size of an element's content (children, or its own text or picture) within the available inner
// width and height.
Vector2 ContentSize(VisualElement& element, float innerWidth, float innerHeight) {
    const ComputedStyle& style = element.computed;
    Vector2 result;
    if (element.HasContentSize()) {
        result = element.MeasureContent(innerWidth, innerHeight);
    }
    const bool row = IsRow(style.flexDirection);
    // Lines are broken only in a row of known inner width. Otherwise the children are measured as
    // one line or one column.
    const bool wrap = style.flexWrap != Wrap::NoWrap && row && Defined(innerWidth);
    float main = 0.0f;
    float cross = 0.0f;
    float lineMain = 0.0f;
    float lineCross = 0.0f;
    bool lineHasItems = false;
    for (const auto& child : element.HierarchyChildren()) {
        if (!InFlow(*child)) {
            continue;
        }
        const Edges margins = Margins(child->computed, innerWidth);
        const float childAvailable =
            Defined(innerWidth) ? std::max(0.0f, innerWidth - margins.Horizontal()) : UNDEFINED;
        // Children get no height limit here, so their height comes out as their style or content
        // asks.
        const Vector2 size = MeasureBox(*child, childAvailable, UNDEFINED, innerWidth, innerHeight);
        const float outerWidth = size.x + margins.Horizontal();
        const float outerHeight = size.y + margins.Vertical();
        if (row) {
            // An item never breaks before itself on an empty line, so one wider than the line
            // still gets placed. With an inner width of 100, items of 60, 30 and 40 give lines of
            // 90 and 40; the widest line sets the width and the line heights add up.
            if (wrap && lineHasItems && lineMain + outerWidth > innerWidth) {
                main = std::max(main, lineMain);
                cross += lineCross;
                lineMain = 0.0f;
                lineCross = 0.0f;
            }
            lineMain += outerWidth;
            lineCross = std::max(lineCross, outerHeight);
            lineHasItems = true;
        } else {
            main += outerHeight;
            cross = std::max(cross, outerWidth);
        }
    }
    if (row) {
        // The loop closes a line only when the next one starts, so the last line is added here.
        main = std::max(main, lineMain);
        cross += lineCross;
        // The element's own content and its children share the same space, so the larger of the
        // two counts, not their sum.
        result.x = std::max(result.x, main);
        result.y = std::max(result.y, cross);
    } else {
        result.x = std::max(result.x, cross);
        result.y = std::max(result.y, main);
    }
    return result;
}

Vector2 MeasureBox(VisualElement& element, float availableWidth, float availableHeight, float containerWidth,
                   float containerHeight, float forcedWidth, float forcedHeight) {
    const ComputedStyle& style = element.computed;
    const Edges insets = Insets(style, containerWidth);
    float width = Defined(forcedWidth) ? forcedWidth : Resolve(style.width, containerWidth);
    float height = Defined(forcedHeight) ? forcedHeight : Resolve(style.height, containerHeight);
    // Clamped before measuring, so that content such as text wraps at the width the element will
    // really have.
    if (Defined(width) && !Defined(forcedWidth)) {
        width = Clamp(width, style.minWidth, style.maxWidth, containerWidth);
    }
    // With both sizes known the subtree is not measured at all.
    if (!Defined(width) || !Defined(height)) {
        float innerWidth = Defined(width)
                               ? width - insets.Horizontal()
                               : (Defined(availableWidth) ? availableWidth - insets.Horizontal() : UNDEFINED);
        const float maxWidth = Resolve(style.maxWidth, containerWidth);
        // The maximum width also limits what the content may use: with 400 available, a maximum of
        // 200 and insets of 20, the content is measured at 180 and its height fits that width.
        if (!Defined(width) && Defined(maxWidth)) {
            innerWidth = Defined(innerWidth) ? std::min(innerWidth, maxWidth - insets.Horizontal())
                                             : maxWidth - insets.Horizontal();
        }
        const float innerHeight =
            Defined(height) ? height - insets.Vertical()
                            : (Defined(availableHeight) ? availableHeight - insets.Vertical() : UNDEFINED);
        const Vector2 content =
            ContentSize(element, Defined(innerWidth) ? std::max(0.0f, innerWidth) : UNDEFINED,
                        Defined(innerHeight) ? std::max(0.0f, innerHeight) : UNDEFINED);
        if (!Defined(width)) {
            // The content size excludes paddings and borders, so they are added back before the
            // limits apply.
            width = Clamp(content.x + insets.Horizontal(), style.minWidth, style.maxWidth, containerWidth);
        }
        if (!Defined(height)) {
            height = content.y + insets.Vertical();
        }
    }
    if (!Defined(forcedHeight)) {
        height = Clamp(height, style.minHeight, style.maxHeight, containerHeight);
    }
    return {std::max(width, 0.0f), std::max(height, 0.0f)};
}

// The working state of one in-flow child while its parent is laid out. Sizes exclude margins, and
// positions are relative to the parent's content box along the main and cross axes; they become x
// and y at the very end.
struct Item {
    VisualElement* element = nullptr;
    Edges margins;
    float hypothetical = 0.0f;  // main size before flexing
    float main = 0.0f;
    float cross = 0.0f;
    float grow = 0.0f;
    float shrink = 0.0f;
    Align align = Align::Stretch;
    // Set when the child's style fixes its cross size, which keeps stretching from overriding it.
    bool crossDefinite = false;
    float mainPosition = 0.0f;
    float crossPosition = 0.0f;
};

// Needs the element's layoutRect to be final; fills in the rectangles of its children and, through
// them, of the displayed subtree.
void LayoutChildren(VisualElement& element);

// Places a child outside the flow, against the parent's padding box: the area inside the borders,
// paddings included. It has no effect on its siblings.
void LayoutAbsolute(VisualElement& parent, VisualElement& child) {
    const LayoutRect& box = parent.layoutRect;
    const ComputedStyle& parentStyle = parent.computed;
    const ComputedStyle& style = child.computed;
    const Edges parentInsets = Insets(parentStyle, box.width);
    const float paddingWidth = box.width - parentStyle.borderLeftWidth - parentStyle.borderRightWidth;
    const float paddingHeight = box.height - parentStyle.borderTopWidth - parentStyle.borderBottomWidth;
    const Edges margins = Margins(style, paddingWidth);
    const float left = Resolve(style.left, paddingWidth);
    const float right = Resolve(style.right, paddingWidth);
    const float top = Resolve(style.top, paddingHeight);
    const float bottom = Resolve(style.bottom, paddingHeight);

    float width = Resolve(style.width, paddingWidth);
    float height = Resolve(style.height, paddingHeight);
    // Two opposite offsets fix a missing size: in a padding box 300 wide, left 10 and right 20
    // without margins give 270. An explicit width takes precedence over this.
    if (!Defined(width) && Defined(left) && Defined(right)) {
        width = std::max(0.0f, paddingWidth - left - right - margins.Horizontal());
    }
    if (!Defined(height) && Defined(top) && Defined(bottom)) {
        height = std::max(0.0f, paddingHeight - top - bottom - margins.Vertical());
    }
    const float availableWidth =
        Defined(left) ? paddingWidth - left - margins.Horizontal() : paddingWidth - margins.Horizontal();
    // Sizes known so far are passed as forced; what is still undefined is measured from the
    // content.
    const Vector2 size =
        MeasureBox(child, availableWidth, UNDEFINED, paddingWidth, paddingHeight, width, height);
    width = Defined(width) ? Clamp(width, style.minWidth, style.maxWidth, paddingWidth) : size.x;
    height = Defined(height) ? Clamp(height, style.minHeight, style.maxHeight, paddingHeight) : size.y;

    // Without offsets the child starts at the content box corner. An offset counts from the
    // border's inner edge instead, and left wins over right as top wins over bottom. With a box of
    // 200, a border of 2, right 10, a width of 50 and no margin, x is 138.
    float x = parentInsets.left + margins.left;
    if (Defined(left)) {
        x = parentStyle.borderLeftWidth + left + margins.left;
    } else if (Defined(right)) {
        x = box.width - parentStyle.borderRightWidth - right - margins.right - width;
    }
    float y = parentInsets.top + margins.top;
    if (Defined(top)) {
        y = parentStyle.borderTopWidth + top + margins.top;
    } else if (Defined(bottom)) {
        y = box.height - parentStyle.borderBottomWidth - bottom - margins.bottom - height;
    }
    child.layoutRect = {x, y, width, height};
    LayoutChildren(child);
}

// Works in passes, each needing the one before: main sizes before flexing, lines, flexing, cross
// sizes, stretching, positions, and finally rectangles and recursion. Main is horizontal for a row
// and vertical for a column, so one set of formulas serves both.
void LayoutChildren(VisualElement& element) {
    const ComputedStyle& style = element.computed;
    const LayoutRect box = element.layoutRect;
    const Edges insets = Insets(style, box.width);
    const float innerWidth = std::max(0.0f, box.width - insets.Horizontal());
    const float innerHeight = std::max(0.0f, box.height - insets.Vertical());
    const bool row = IsRow(style.flexDirection);
    const bool reverse = style.flexDirection == FlexDirection::RowReverse ||
                         style.flexDirection == FlexDirection::ColumnReverse;
    // Only a column can scroll here. Its items keep their size instead of shrinking, and its line
    // may grow longer than the box.
    const bool scrolls = element.ScrollsVertically() && !row;
    const float innerMain = row ? innerWidth : innerHeight;
    const float innerCross = row ? innerHeight : innerWidth;

    std::vector<Item> items;
    for (const auto& childPointer : element.HierarchyChildren()) {
        VisualElement& child = *childPointer;
        if (child.computed.display == DisplayStyle::None) {
            child.layoutRect = {0, 0, 0, 0};
            continue;
        }
        if (child.computed.position == Position::Absolute) {
            continue;
        }
        const ComputedStyle& childStyle = child.computed;
        Item item;
        item.element = &child;
        item.margins = Margins(childStyle, innerWidth);
        const float marginsMain = row ? item.margins.Horizontal() : item.margins.Vertical();
        // The starting size is the flex basis, else the style's width or height along the main
        // axis, else the measured content.
        float basis = Resolve(childStyle.flexBasis, innerMain);
        if (!Defined(basis)) {
            basis = Resolve(row ? childStyle.width : childStyle.height, innerMain);
        }
        if (!Defined(basis)) {
            const Vector2 measured =
                MeasureBox(child, std::max(0.0f, innerWidth - item.margins.Horizontal()),
                           row ? std::max(0.0f, innerHeight - item.margins.Vertical()) : UNDEFINED,
                           innerWidth, innerHeight);
            basis = row ? measured.x : measured.y;
        }
        (void)marginsMain;
        // Limits apply before lines are formed, so wrapping and free space are reckoned with sizes
        // the items may actually have.
        item.hypothetical = row ? Clamp(basis, childStyle.minWidth, childStyle.maxWidth, innerWidth)
                                : Clamp(basis, childStyle.minHeight, childStyle.maxHeight, innerHeight);
        item.grow = std::max(0.0f, childStyle.flexGrow);
        item.shrink = scrolls ? 0.0f : std::max(0.0f, childStyle.flexShrink);
        // The child's own alignment comes first, then the parent's; if both are auto, the child
        // stretches.
        item.align = childStyle.alignSelf == Align::Auto ? style.alignItems : childStyle.alignSelf;
        if (item.align == Align::Auto) {
            item.align = Align::Stretch;
        }
        items.push_back(item);
    }

    // Lines.
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // [begin, end)
    // Fills lines greedily. The test i > begin guarantees each line at least one item, even one
    // larger than the line, so no range is empty.
    if (style.flexWrap != Wrap::NoWrap) {
        std::size_t begin = 0;
        float used = 0.0f;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float outer =
                items[i].hypothetical + (row ? items[i].margins.Horizontal() : items[i].margins.Vertical());
            if (i > begin && used + outer > innerMain) {
                lines.emplace_back(begin, i);
                begin = i;
                used = 0.0f;
            }
            used += outer;
        }
        if (begin < items.size()) {
            lines.emplace_back(begin, items.size());
        }
    } else if (!items.empty()) {
        lines.emplace_back(0, items.size());
    }

    float crossCursor = 0.0f;
    for (const auto& [begin, end] : lines) {
        float used = 0.0f;
        float totalGrow = 0.0f;
        float totalScaledShrink = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            used +=
                items[i].hypothetical + (row ? items[i].margins.Horizontal() : items[i].margins.Vertical());
            totalGrow += items[i].grow;
            // Shrinking is weighted by size as well as by factor, so large items give up more than
            // small ones.
            totalScaledShrink += items[i].shrink * items[i].hypothetical;
        }
        // A scrolling column with 300 inside and 500 of content gets a line of 500, leaving no
        // negative space to distribute.
        const float lineMain = scrolls ? std::max(innerMain, used) : innerMain;
        const float free = lineMain - used;
        for (std::size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            const ComputedStyle& childStyle = item.element->computed;
            item.main = item.hypothetical;
            // Growing: 100 free with factors 1 and 3 adds 25 and 75. Factors are relative, so a
            // lone 0.5 still takes all the free space. Shrinking: items of 300 and 100 in a line
            // of 300 with factor 1 lose 75 and 25. The tests on the totals also prevent division
            // by zero.
            if (free > 0.0f && totalGrow > 0.0f) {
                item.main += free * item.grow / totalGrow;
            } else if (free < 0.0f && totalScaledShrink > 0.0f) {
                item.main += free * item.shrink * item.hypothetical / totalScaledShrink;
            }
            item.main = row ? Clamp(item.main, childStyle.minWidth, childStyle.maxWidth, innerWidth)
                            : Clamp(item.main, childStyle.minHeight, childStyle.maxHeight, innerHeight);

            const float definiteCross = Resolve(row ? childStyle.height : childStyle.width, innerCross);
            const float marginsCross = row ? item.margins.Vertical() : item.margins.Horizontal();
            if (Defined(definiteCross)) {
                item.cross = definiteCross;
                item.crossDefinite = true;
            } else if (row) {
                // Measured only after flexing, because the height of wrapped content depends on
                // the final width, which is forced here.
                item.cross =
                    MeasureBox(*item.element, item.main, UNDEFINED, innerWidth, innerHeight, item.main).y;
            } else {
                item.cross = MeasureBox(*item.element, std::max(0.0f, innerWidth - marginsCross), UNDEFINED,
                                        innerWidth, innerHeight, UNDEFINED, item.main)
                                 .x;
            }
            item.cross = row ? Clamp(item.cross, childStyle.minHeight, childStyle.maxHeight, innerHeight)
                             : Clamp(item.cross, childStyle.minWidth, childStyle.maxWidth, innerWidth);
        }
        float lineCross = 0.0f;
        // A single line takes the whole cross size of the container, so alignment and stretching
        // work against the box. Several lines are each as deep as their deepest item, margins
        // included.
        if (lines.size() == 1) {
            lineCross = innerCross;
        } else {
            for (std::size_t i = begin; i < end; ++i) {
                lineCross = std::max(lineCross, items[i].cross + (row ? items[i].margins.Vertical()
                                                                      : items[i].margins.Horizontal()));
            }
        }
        // Stretch.
        for (std::size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            const ComputedStyle& childStyle = item.element->computed;
            const float marginsCross = row ? item.margins.Vertical() : item.margins.Horizontal();
            // Has to wait for the line's depth. In a line of 80 with margins of 5 on both sides an
            // item stretches to 70, or to 50 if that is its maximum.
            if (item.align == Align::Stretch && !item.crossDefinite) {
                const float stretched = std::max(0.0f, lineCross - marginsCross);
                item.cross = row ? Clamp(stretched, childStyle.minHeight, childStyle.maxHeight, innerHeight)
                                 : Clamp(stretched, childStyle.minWidth, childStyle.maxWidth, innerWidth);
            }
        }
        // Main axis positions.
        float usedAfter = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            // Summed again because flexing and its limits changed the sizes. Space that a limit
            // kept an item from taking shows up as remaining and goes to justification.
            usedAfter += items[i].main + (row ? items[i].margins.Horizontal() : items[i].margins.Vertical());
        }
        const float remaining = lineMain - usedAfter;
        const std::size_t count = end - begin;
        float start = 0.0f;
        float gap = 0.0f;
        // With 60 remaining and three items, SpaceBetween gives gaps of 30, SpaceAround gaps of 20
        // after a start of 10, and SpaceEvenly gaps and a start of 15. When items overflow, these
        // three fall back to the start, while FlexEnd and Center get a negative start and spill
        // over the front edge.
        switch (style.justifyContent) {
            case Justify::FlexStart:
                break;
            case Justify::FlexEnd:
                start = remaining;
                break;
            case Justify::Center:
                start = remaining / 2.0f;
                break;
            case Justify::SpaceBetween:
                // A single item has no gap to fill; the count test also avoids dividing by zero.
                gap = remaining > 0.0f && count > 1 ? remaining / static_cast<float>(count - 1) : 0.0f;
                break;
            case Justify::SpaceAround:
                gap = remaining > 0.0f ? remaining / static_cast<float>(count) : 0.0f;
                start = gap / 2.0f;
                break;
            case Justify::SpaceEvenly:
                gap = remaining > 0.0f ? remaining / static_cast<float>(count + 1) : 0.0f;
                start = gap;
                break;
        }
        float cursor = start;
        for (std::size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            const float leading = row ? item.margins.left : item.margins.top;
            const float trailing = row ? item.margins.right : item.margins.bottom;
            item.mainPosition = cursor + leading;
            // Reversal mirrors the finished position within the line, while the cursor keeps
            // running forwards: without margins, an item of 100 at 0 in a line of 300 lands at
            // 200.
            if (reverse) {
                item.mainPosition = lineMain - item.mainPosition - item.main;
            }
            cursor += leading + item.main + trailing + gap;

            const float crossLeading = row ? item.margins.top : item.margins.left;
            const float marginsCross = row ? item.margins.Vertical() : item.margins.Horizontal();
            // Negative when the item is deeper than its line; a centred one then sticks out
            // equally on both sides. Stretch and FlexStart keep offset 0.
            const float slack = lineCross - item.cross - marginsCross;
            float offset = 0.0f;
            if (item.align == Align::FlexEnd) {
                offset = slack;
            } else if (item.align == Align::Center) {
                offset = slack / 2.0f;
            }
            item.crossPosition = crossCursor + crossLeading + offset;
        }
        crossCursor += lineCross;
    }
    // Mirrors across the container's cross size, so the first line ends up at the far edge and
    // later ones stack back towards the start.
    if (style.flexWrap == Wrap::WrapReverse) {
        for (Item& item : items) {
            item.crossPosition = innerCross - item.crossPosition - item.cross;
        }
    }

    for (Item& item : items) {
        // Insets move the position from the content box to the element's outer corner, the origin
        // that layoutRect uses for children.
        const float x = insets.left + (row ? item.mainPosition : item.crossPosition);
        const float y = insets.top + (row ? item.crossPosition : item.mainPosition);
        item.element->layoutRect = {x, y, row ? item.main : item.cross, row ? item.cross : item.main};
        LayoutChildren(*item.element);
    }
    // Absolute children depend only on this element's rectangle and style, not on the items placed
    // above.
    for (const auto& child : element.HierarchyChildren()) {
        if (child->computed.display != DisplayStyle::None && child->computed.position == Position::Absolute) {
            LayoutAbsolute(element, *child);
        }
    }
}

void ComputeWorldBounds(VisualElement& element, float originX, float originY) {
    element.worldBound = {originX + element.layoutRect.x, originY + element.layoutRect.y,
                          element.layoutRect.width, element.layoutRect.height};
    // Scrolling shifts the children but not the element itself: with the element at y 100 and
    // scrolled by 30, a child at y 50 lands at 120.
    const Vector2 scroll = element.ScrollOffset();
    for (const auto& child : element.HierarchyChildren()) {
        ComputeWorldBounds(*child, element.worldBound.x - scroll.x, element.worldBound.y - scroll.y);
    }
}

}  // namespace

void FlexLayout::LayoutTree(VisualElement& root, float width, float height) {
    // The root takes the given size as it is; its own width, height and margins are not consulted.
    root.layoutRect = {0.0f, 0.0f, std::max(0.0f, width), std::max(0.0f, height)};
    LayoutChildren(root);
    // World bounds add up the rectangles of the ancestors, so they can be computed only once the
    // layout is complete.
    ComputeWorldBounds(root, 0.0f, 0.0f);
}

// Reads worldBound, so it is valid only after a layout. Percentage paddings resolve against the
// element's own width, as in LayoutChildren, which keeps drawn content aligned with the area
// children are placed in.
LayoutRect ContentBox(const VisualElement& element) {
    const ComputedStyle& style = element.computed;
    const LayoutRect& world = element.worldBound;
    const Edges insets = Insets(style, world.width);
    return {world.x + insets.left, world.y + insets.top, std::max(0.0f, world.width - insets.Horizontal()),
            std::max(0.0f, world.height - insets.Vertical())};
}

float ResolveLength(const Length& length, float base, float fallback) {
    // The fallback also covers a percentage whose base is undefined, not just auto.
    const float value = Resolve(length, base);
    return Defined(value) ? value : fallback;
}

}  // namespace Engine::Ui
