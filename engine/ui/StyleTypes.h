/*
 * Holds the vocabulary of the style system: the value types, one list of properties, and two
 * structs generated from that list. StyleValues keeps each property as an optional, so it can tell
 * which ones were declared, while ComputedStyle holds a plain value for each, starting at the
 * initial one. Declared sets are laid over each other with Apply and end up in a ComputedStyle,
 * which has to take the parent's inherited properties first and the declared ones after. One new
 * line in the list is enough to give a property its fields, merging and inheritance.
 */
#pragma once
#include "engine/core/Math.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextAnchor.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Platform {
// A forward declaration is enough, since Background holds the image through a shared_ptr.
struct Image;
}  // namespace Engine::Platform

namespace Engine::Render {
class Texture;
}  // namespace Engine::Render

namespace Engine::Ui {

enum class LengthUnit { Pixel, Percent, Auto };

// A size or offset in panel units, a percentage of the parent's size, or auto.
struct Length {
    // Carries no meaning when unit is Auto.
    float value = 0.0f;
    LengthUnit unit = LengthUnit::Pixel;

    static constexpr Length Px(float pixels) { return {pixels, LengthUnit::Pixel}; }
    static constexpr Length Percent(float percent) { return {percent, LengthUnit::Percent}; }
    // The value is fixed at 0 so that two autos compare equal, as the comparison looks at both
    // fields.
    static constexpr Length Auto() { return {0.0f, LengthUnit::Auto}; }
    constexpr bool IsAuto() const { return unit == LengthUnit::Auto; }
    // Compares number and unit without converting: Px(0) differs from Percent(0) and from Auto(),
    // though all three hold 0.
    constexpr bool operator==(const Length&) const = default;
};

enum class DisplayStyle { Flex, None };
// Inherited, unlike display: the child of a hidden element computes to Hidden unless it declares
// Visible itself.
enum class Visibility { Visible, Hidden };
enum class Position { Relative, Absolute };
// Column is the initial value, where CSS starts with row.
enum class FlexDirection { Column, ColumnReverse, Row, RowReverse };
enum class Wrap { NoWrap, Wrap, WrapReverse };
enum class Justify { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
// Shared by alignItems, which starts as Stretch, and alignSelf, which starts as Auto.
enum class Align { Auto, FlexStart, Center, FlexEnd, Stretch };
enum class Overflow { Visible, Hidden };
// Normal lets text wrap at the available width. NoWrap, the initial value here, ends lines only at
// '\n'.
enum class WhiteSpace { Normal, NoWrap };
using Render::TextAnchor;
enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };
using FontStyle = Render::FontStyle;

// What an element's background or an Image shows: a picture by resource path or file path (read when
// first drawn), pixels in memory, or a texture. Two backgrounds are equal when they name the same thing.
struct Background {
    // Left empty when the background is made from pixels or a texture.
    std::string path;
    // Shared ownership: the pixels live at least as long as a style that refers to them.
    std::shared_ptr<const Platform::Image> image;
    std::shared_ptr<Render::Texture> texture;

    // The factories each fill one source and leave the other two empty.
    static Background FromPath(std::string resourceOrFilePath) {
        return {std::move(resourceOrFilePath), {}, {}};
    }
    static Background FromImage(std::shared_ptr<const Platform::Image> pixels) {
        return {{}, std::move(pixels), {}};
    }
    static Background FromTexture(std::shared_ptr<Render::Texture> tex) { return {{}, {}, std::move(tex)}; }
    // True for the initial value. Inside StyleValues such a background still counts as declared,
    // so it can take away the image that a weaker rule gave.
    bool IsNone() const { return path.empty() && !image && !texture; }
    bool operator==(const Background& other) const {
        // Images and textures are compared by pointer: two separately allocated images with the
        // same pixels are different backgrounds.
        return path == other.path && image == other.image && texture == other.texture;
    }
};

// Every style property: type, name, initial value, inherited by children.
#define ENGINE_UI_STYLE_PROPERTIES(X)                                       \
    X(DisplayStyle, display, DisplayStyle::Flex, false)                     \
    X(Visibility, visibility, Visibility::Visible, true)                    \
    X(Position, position, Position::Relative, false)                        \
    X(Length, left, Length::Auto(), false)                                  \
    X(Length, top, Length::Auto(), false)                                   \
    X(Length, right, Length::Auto(), false)                                 \
    X(Length, bottom, Length::Auto(), false)                                \
    X(Length, width, Length::Auto(), false)                                 \
    X(Length, height, Length::Auto(), false)                                \
    X(Length, minWidth, Length::Auto(), false)                              \
    X(Length, minHeight, Length::Auto(), false)                             \
    X(Length, maxWidth, Length::Auto(), false)                              \
    X(Length, maxHeight, Length::Auto(), false)                             \
    X(FlexDirection, flexDirection, FlexDirection::Column, false)           \
    X(Wrap, flexWrap, Wrap::NoWrap, false)                                  \
    X(float, flexGrow, 0.0f, false)                                         \
    X(float, flexShrink, 1.0f, false)                                       \
    X(Length, flexBasis, Length::Auto(), false)                             \
    X(Justify, justifyContent, Justify::FlexStart, false)                   \
    X(Align, alignItems, Align::Stretch, false)                             \
    X(Align, alignSelf, Align::Auto, false)                                 \
    X(Length, marginLeft, Length::Px(0), false)                             \
    X(Length, marginTop, Length::Px(0), false)                              \
    X(Length, marginRight, Length::Px(0), false)                            \
    X(Length, marginBottom, Length::Px(0), false)                           \
    X(Length, paddingLeft, Length::Px(0), false)                            \
    X(Length, paddingTop, Length::Px(0), false)                             \
    X(Length, paddingRight, Length::Px(0), false)                           \
    X(Length, paddingBottom, Length::Px(0), false)                          \
    X(float, borderLeftWidth, 0.0f, false)                                  \
    X(float, borderTopWidth, 0.0f, false)                                   \
    X(float, borderRightWidth, 0.0f, false)                                 \
    X(float, borderBottomWidth, 0.0f, false)                                \
    X(Color, borderLeftColor, (Color{0, 0, 0, 0}), false)                   \
    X(Color, borderTopColor, (Color{0, 0, 0, 0}), false)                    \
    X(Color, borderRightColor, (Color{0, 0, 0, 0}), false)                  \
    X(Color, borderBottomColor, (Color{0, 0, 0, 0}), false)                 \
    X(float, borderTopLeftRadius, 0.0f, false)                              \
    X(float, borderTopRightRadius, 0.0f, false)                             \
    X(float, borderBottomRightRadius, 0.0f, false)                          \
    X(float, borderBottomLeftRadius, 0.0f, false)                           \
    X(Color, backgroundColor, (Color{0, 0, 0, 0}), false)                   \
    X(Background, backgroundImage, Background{}, false)                     \
    X(Color, unityBackgroundImageTintColor, (Color{1, 1, 1, 1}), false)     \
    X(ScaleMode, unityBackgroundScaleMode, ScaleMode::StretchToFill, false) \
    X(Color, color, (Color{0.93f, 0.93f, 0.93f, 1}), true)                  \
    X(float, fontSize, 14.0f, true)                                         \
    X(FontStyle, unityFontStyleAndWeight, FontStyle::Normal, true)          \
    X(TextAnchor, unityTextAlign, TextAnchor::UpperLeft, true)              \
    X(WhiteSpace, whiteSpace, WhiteSpace::NoWrap, true)                     \
    X(float, opacity, 1.0f, false)                                          \
    X(Overflow, overflow, Overflow::Visible, false)

// A set of declared values: an element's inline style, or the declarations of a style rule. Unset
// properties leave what the rules below them gave.
struct StyleValues {
#define ENGINE_UI_DECLARE_OPTIONAL(type, name, initial, inherited) std::optional<type> name;
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_DECLARE_OPTIONAL)
#undef ENGINE_UI_DECLARE_OPTIONAL

    // Sets every property that other sets.
    void Apply(const StyleValues& other);
    // True when no property is set, whatever the values of those that are.
    bool Empty() const;
};

// The values in force for an element after its rules, its inline style and inheritance.
struct ComputedStyle {
// Gives a field such as float fontSize = 14.0f, so a fresh style is complete before anything is
// applied to it. The Color initials stand in parentheses in the list because braces do not protect
// commas from the preprocessor, which would split Color{0, 0, 0, 0} into extra macro arguments.
#define ENGINE_UI_DECLARE_COMPUTED(type, name, initial, inherited) type name = initial;
    ENGINE_UI_STYLE_PROPERTIES(ENGINE_UI_DECLARE_COMPUTED)
#undef ENGINE_UI_DECLARE_COMPUTED

    void Apply(const StyleValues& values);
    // Copies the inherited properties of parent.
    void Inherit(const ComputedStyle& parent);
};

}  // namespace Engine::Ui
