/*
 * Turns one style declaration, a property name and its text, into typed fields of a StyleValues.
 * ParseDeclaration looks the name up in a table built once by Properties() and runs the parser
 * stored there. Most parsers come from small factories that bind a pointer to the member they
 * fill, while "flex" and "background-image" have their own lambdas. A parser writes to the values
 * only after its whole text has parsed, so a rejected declaration leaves them as they were.
 */
#include "engine/ui/StyleSheet.h"

#include "engine/core/Text.h"
#include "engine/ui/internal/StyleSheetParsing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>

namespace Engine::Ui {

namespace {

using Internal::ParseFloatValue;
using Internal::ParseFunctionArgument;
using Internal::ParseLength;
using Internal::ParseNumber;
using Internal::SplitWords;

// The keywords are bare pointers, so they must outlive the parsers that keep the table. String
// literals do.
template <class E>
using KeywordTable = std::vector<std::pair<const char*, E>>;

// Lowers the input but not the table, so table keywords must be written in lower case to be found.
// " Flex-Start " matches "flex-start". The output is left alone when nothing matches.
template <class E>
bool ParseKeyword(const std::string& text, const KeywordTable<E>& table, E& value) {
    const std::string lower = Text::ToLower(Text::Trim(text));
    for (const auto& [keyword, entry] : table) {
        if (lower == keyword) {
            value = entry;
            return true;
        }
    }
    return false;
}

// Shared by "align-items" and "align-self". The parsers take their copies when Properties() first
// runs, so that first call must come after this file's static initialisation.
const KeywordTable<Align> ALIGN_KEYWORDS = {{"auto", Align::Auto},
                                            {"flex-start", Align::FlexStart},
                                            {"center", Align::Center},
                                            {"flex-end", Align::FlexEnd},
                                            {"stretch", Align::Stretch}};

using Parser =
    std::function<bool(const std::string& value, StyleValues& values, const std::filesystem::path& base)>;

// Builds a parser for a property whose value is one word of a fixed set. The member pointer
// selects the field, so one template serves every enum.
template <class E>
Parser KeywordProperty(std::optional<E> StyleValues::*member, KeywordTable<E> table) {
    // The table is moved into the closure because the parser lives on in the property map long
    // after this factory has returned.
    return [member, table = std::move(table)](const std::string& value, StyleValues& values,
                                              const std::filesystem::path&) {
        // Parsed into a local first, so an unknown keyword cannot overwrite a value set by an
        // earlier declaration.
        E parsed{};
        if (!ParseKeyword(value, table, parsed)) {
            return false;
        }
        values.*member = parsed;
        return true;
    };
}

// The same pattern as KeywordProperty for fields that hold a Length. The text is trimmed here
// because these parsers can be handed text from anywhere a Parser is called.
Parser LengthProperty(std::optional<Length> StyleValues::*member) {
    return [member](const std::string& value, StyleValues& values, const std::filesystem::path&) {
        Length parsed;
        if (!ParseLength(std::string(Text::Trim(value)), parsed)) {
            return false;
        }
        values.*member = parsed;
        return true;
    };
}

// For fields stored as a bare float, which keep no unit beside the number. A property that must
// remember its unit or "auto" belongs with LengthProperty.
Parser FloatProperty(std::optional<float> StyleValues::*member) {
    return [member](const std::string& value, StyleValues& values, const std::filesystem::path&) {
        float parsed = 0.0f;
        if (!ParseFloatValue(std::string(Text::Trim(value)), parsed)) {
            return false;
        }
        values.*member = parsed;
        return true;
    };
}

// Uses the public StyleSheet::ParseColor, so a colour in a single property and one in the
// "border-color" shorthand are read by the same code.
Parser ColorProperty(std::optional<Color> StyleValues::*member) {
    return [member](const std::string& value, StyleValues& values, const std::filesystem::path&) {
        Color parsed;
        if (!StyleSheet::ParseColor(std::string(Text::Trim(value)), parsed)) {
            return false;
        }
        values.*member = parsed;
        return true;
    };
}

// Shorthands with one to four values: top, right, bottom, left as in CSS.
template <class T>
Parser BoxShorthand(std::array<std::optional<T> StyleValues::*, 4> members,
                    bool (*parse)(const std::string&, T&)) {
    // Both captures are plain pointers copied into the closure. The order of the members decides
    // which side gets which word, and the compiler cannot check it because all four have the same
    // type.
    return [members, parse](const std::string& value, StyleValues& values, const std::filesystem::path&) {
        const std::vector<std::string> words = SplitWords(value);
        if (words.empty() || words.size() > 4) {
            return false;
        }
        // All words are parsed before any side is written. In "4px 8px oops" the bad third word
        // rejects the declaration, and the first two do not reach the values.
        std::vector<T> parsed(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!parse(words[i], parsed[i])) {
                return false;
            }
        }
        // Missing sides copy the opposite one, or the top when there is only one word. "4px 8px"
        // gives top 4, right 8, bottom 4, left 8. "1px 2px 3px" gives top 1, right 2, bottom 3,
        // and left 2 from the right side. The right side must therefore be settled before the
        // left.
        const T top = parsed[0];
        const T right = parsed.size() > 1 ? parsed[1] : top;
        const T bottom = parsed.size() > 2 ? parsed[2] : top;
        const T left = parsed.size() > 3 ? parsed[3] : right;
        values.*members[0] = top;
        values.*members[1] = right;
        values.*members[2] = bottom;
        values.*members[3] = left;
        return true;
    };
}

// Gives the colour parser the exact function pointer type that BoxShorthand<Color> takes. The two
// functions below do the same for lengths and floats.
bool ParseColorWord(const std::string& text, Color& color) {
    return StyleSheet::ParseColor(text, color);
}

bool ParseLengthWord(const std::string& text, Length& length) {
    return ParseLength(text, length);
}

bool ParseFloatWord(const std::string& text, float& value) {
    return ParseFloatValue(text, value);
}

// Maps each lower-case property name to its parser. To support a new property, add an entry here
// that points at its StyleValues field. A name without an entry is reported as unknown by
// ParseDeclaration.
const std::unordered_map<std::string, Parser>& Properties() {
    // The lambda runs once, at the first call, and the language guards that initialisation between
    // threads. The map is deliberately held by pointer and never deleted, so it stays usable while
    // other static objects are being destroyed.
    static const auto* table = [] {
        auto* map = new std::unordered_map<std::string, Parser>();
        auto& p = *map;
        using S = StyleValues;
        p["display"] = KeywordProperty<DisplayStyle>(
            &S::display, {{"flex", DisplayStyle::Flex}, {"none", DisplayStyle::None}});
        p["visibility"] = KeywordProperty<Visibility>(
            &S::visibility, {{"visible", Visibility::Visible}, {"hidden", Visibility::Hidden}});
        p["position"] = KeywordProperty<Position>(
            &S::position, {{"relative", Position::Relative}, {"absolute", Position::Absolute}});
        p["overflow"] = KeywordProperty<Overflow>(
            &S::overflow, {{"visible", Overflow::Visible}, {"hidden", Overflow::Hidden}});
        p["white-space"] = KeywordProperty<WhiteSpace>(
            &S::whiteSpace, {{"normal", WhiteSpace::Normal}, {"nowrap", WhiteSpace::NoWrap}});
        p["flex-direction"] = KeywordProperty<FlexDirection>(
            &S::flexDirection, {{"column", FlexDirection::Column},
                                {"column-reverse", FlexDirection::ColumnReverse},
                                {"row", FlexDirection::Row},
                                {"row-reverse", FlexDirection::RowReverse}});
        p["flex-wrap"] = KeywordProperty<Wrap>(
            &S::flexWrap,
            {{"nowrap", Wrap::NoWrap}, {"wrap", Wrap::Wrap}, {"wrap-reverse", Wrap::WrapReverse}});
        p["justify-content"] =
            KeywordProperty<Justify>(&S::justifyContent, {{"flex-start", Justify::FlexStart},
                                                          {"center", Justify::Center},
                                                          {"flex-end", Justify::FlexEnd},
                                                          {"space-between", Justify::SpaceBetween},
                                                          {"space-around", Justify::SpaceAround},
                                                          {"space-evenly", Justify::SpaceEvenly}});
        p["align-items"] = KeywordProperty<Align>(&S::alignItems, ALIGN_KEYWORDS);
        p["align-self"] = KeywordProperty<Align>(&S::alignSelf, ALIGN_KEYWORDS);
        // Weight and slant share one field, so "bold-and-italic" is a keyword of its own and not a
        // combination of two declarations.
        p["-unity-font-style"] = KeywordProperty<FontStyle>(&S::unityFontStyleAndWeight,
                                                            {{"normal", FontStyle::Normal},
                                                             {"bold", FontStyle::Bold},
                                                             {"italic", FontStyle::Italic},
                                                             {"bold-and-italic", FontStyle::BoldItalic}});
        // Writes the same field as "-unity-font-style", so the later of the two declarations wins.
        // "font-weight: bold" after "-unity-font-style: italic" leaves Bold, not BoldItalic.
        p["font-weight"] = KeywordProperty<FontStyle>(
            &S::unityFontStyleAndWeight, {{"normal", FontStyle::Normal}, {"bold", FontStyle::Bold}});
        p["-unity-text-align"] =
            KeywordProperty<TextAnchor>(&S::unityTextAlign, {{"upper-left", TextAnchor::UpperLeft},
                                                             {"upper-center", TextAnchor::UpperCenter},
                                                             {"upper-right", TextAnchor::UpperRight},
                                                             {"middle-left", TextAnchor::MiddleLeft},
                                                             {"middle-center", TextAnchor::MiddleCenter},
                                                             {"middle-right", TextAnchor::MiddleRight},
                                                             {"lower-left", TextAnchor::LowerLeft},
                                                             {"lower-center", TextAnchor::LowerCenter},
                                                             {"lower-right", TextAnchor::LowerRight}});
        p["-unity-background-scale-mode"] = KeywordProperty<ScaleMode>(
            &S::unityBackgroundScaleMode, {{"stretch-to-fill", ScaleMode::StretchToFill},
                                           {"scale-and-crop", ScaleMode::ScaleAndCrop},
                                           {"scale-to-fit", ScaleMode::ScaleToFit}});
        // The name and the member are tied together only by standing in the same pair. All members
        // here have one type, so a swapped pair would compile and quietly set the wrong side.
        for (const auto& [key, member] : std::vector<std::pair<const char*, std::optional<Length> S::*>>{
                 {"left", &S::left},
                 {"top", &S::top},
                 {"right", &S::right},
                 {"bottom", &S::bottom},
                 {"width", &S::width},
                 {"height", &S::height},
                 {"min-width", &S::minWidth},
                 {"min-height", &S::minHeight},
                 {"max-width", &S::maxWidth},
                 {"max-height", &S::maxHeight},
                 {"flex-basis", &S::flexBasis},
                 {"margin-left", &S::marginLeft},
                 {"margin-top", &S::marginTop},
                 {"margin-right", &S::marginRight},
                 {"margin-bottom", &S::marginBottom},
                 {"padding-left", &S::paddingLeft},
                 {"padding-top", &S::paddingTop},
                 {"padding-right", &S::paddingRight},
                 {"padding-bottom", &S::paddingBottom}}) {
            p[key] = LengthProperty(member);
        }
        // Border widths, radii and the font size are floats in StyleValues, not Lengths, so they
        // need this list and its parser. Moving an entry to the list above would not compile.
        for (const auto& [key, member] : std::vector<std::pair<const char*, std::optional<float> S::*>>{
                 {"flex-grow", &S::flexGrow},
                 {"flex-shrink", &S::flexShrink},
                 {"opacity", &S::opacity},
                 {"font-size", &S::fontSize},
                 {"border-left-width", &S::borderLeftWidth},
                 {"border-top-width", &S::borderTopWidth},
                 {"border-right-width", &S::borderRightWidth},
                 {"border-bottom-width", &S::borderBottomWidth},
                 {"border-top-left-radius", &S::borderTopLeftRadius},
                 {"border-top-right-radius", &S::borderTopRightRadius},
                 {"border-bottom-right-radius", &S::borderBottomRightRadius},
                 {"border-bottom-left-radius", &S::borderBottomLeftRadius}}) {
            p[key] = FloatProperty(member);
        }
        for (const auto& [key, member] : std::vector<std::pair<const char*, std::optional<Color> S::*>>{
                 {"color", &S::color},
                 {"background-color", &S::backgroundColor},
                 {"-unity-background-image-tint-color", &S::unityBackgroundImageTintColor},
                 {"border-left-color", &S::borderLeftColor},
                 {"border-top-color", &S::borderTopColor},
                 {"border-right-color", &S::borderRightColor},
                 {"border-bottom-color", &S::borderBottomColor}}) {
            p[key] = ColorProperty(member);
        }
        // Members are listed as top, right, bottom, left to fit BoxShorthand, which is not the
        // left-first order of the single properties above. The shorthand fills the same fields as
        // those, so "margin: 4px" followed by "margin-left: 0" changes just the left side.
        p["margin"] = BoxShorthand<Length>({&S::marginTop, &S::marginRight, &S::marginBottom, &S::marginLeft},
                                           ParseLengthWord);
        p["padding"] = BoxShorthand<Length>(
            {&S::paddingTop, &S::paddingRight, &S::paddingBottom, &S::paddingLeft}, ParseLengthWord);
        p["border-width"] = BoxShorthand<float>(
            {&S::borderTopWidth, &S::borderRightWidth, &S::borderBottomWidth, &S::borderLeftWidth},
            ParseFloatWord);
        p["border-color"] = BoxShorthand<Color>(
            {&S::borderTopColor, &S::borderRightColor, &S::borderBottomColor, &S::borderLeftColor},
            ParseColorWord);
        // Corners go top-left, top-right, bottom-right, bottom-left, which the box order maps onto.
        p["border-radius"] = BoxShorthand<float>({&S::borderTopLeftRadius, &S::borderTopRightRadius,
                                                  &S::borderBottomRightRadius, &S::borderBottomLeftRadius},
                                                 ParseFloatWord);
        // Sets grow, shrink and basis together, so it also replaces any of the three set earlier
        // in the same rule. The words are read by position: a basis is accepted only as the third
        // word, after both numbers.
        p["flex"] = [](const std::string& value, StyleValues& values, const std::filesystem::path&) {
            const std::vector<std::string> words = SplitWords(value);
            // Tested before the numbers, since "none" is a keyword for the whole shorthand: 0, 0
            // and an automatic basis, an element that neither grows nor shrinks.
            if (words.size() == 1 && Text::ToLower(words[0]) == "none") {
                values.flexGrow = 0.0f;
                values.flexShrink = 0.0f;
                values.flexBasis = Length::Auto();
                return true;
            }
            if (words.empty() || words.size() > 3) {
                return false;
            }
            // Defaults for the words left out. "flex: 2" gives grow 2, shrink 1 and an automatic
            // basis, while "flex: 2 0 100px" replaces all three. The initial grow is never used as
            // a default, because the first word is required.
            float grow = 0.0f;
            float shrink = 1.0f;
            Length basis = Length::Auto();
            if (!ParseNumber(words[0], grow)) {
                return false;
            }
            if (words.size() > 1 && !ParseNumber(words[1], shrink)) {
                return false;
            }
            if (words.size() > 2 && !ParseLength(words[2], basis)) {
                return false;
            }
            // Reached only when every given word has parsed, which keeps the three fields from
            // being half updated.
            values.flexGrow = grow;
            values.flexShrink = shrink;
            values.flexBasis = basis;
            return true;
        };
        // Accepts "none", "resource(...)" or "url(...)". Only the path is recorded here, as a
        // Background made from it. This is the one parser in the table that uses the base folder.
        p["background-image"] = [](const std::string& value, StyleValues& values,
                                   const std::filesystem::path& base) {
            const std::string trimmed(Text::Trim(value));
            if (Text::ToLower(trimmed) == "none") {
                // Stores an empty Background instead of skipping the field, so "none" replaces an
                // image set by an earlier declaration.
                values.backgroundImage = Background{};
                return true;
            }
            std::string argument;
            // The text passed on is trimmed but not lowered, since the case of a path can matter.
            // The argument goes to the Background as it is, without the base folder.
            if (ParseFunctionArgument(trimmed, "resource", argument)) {
                values.backgroundImage = Background::FromPath(argument);
                return true;
            }
            if (ParseFunctionArgument(trimmed, "url", argument)) {
                const std::filesystem::path path(argument);
                // "/UI/..." names a resource from the resource root; anything else is relative to the sheet.
                if (argument.front() == '/') {
                    // Drops the leading slash, so "/UI/Icons/a.png" becomes "UI/Icons/a.png". With
                    // the slash kept, the path would be absolute and not count from the resource
                    // root.
                    values.backgroundImage = Background::FromPath(argument.substr(1));
                } else {
                    // Resolves "." and ".." by text alone, without touching the disk. With the
                    // base "UI/Styles", "../Icons/a.png" becomes "UI/Icons/a.png", so different
                    // spellings of one image end up as the same path.
                    values.backgroundImage = Background::FromPath((base / path).lexically_normal().string());
                }
                return true;
            }
            return false;
        };
        // Properties of other engines' style sheets that this toolkit does not draw: accepted, ignored.
        const Parser ignored = [](const std::string&, StyleValues&, const std::filesystem::path&) {
            // Success without a write: the sheet gets no "unknown property" error, and the
            // declaration adds nothing to the rule.
            return true;
        };
        // One parser is copied to all these names. To start supporting one of them, take it out of
        // this list as well, because this loop runs last and would overwrite an entry made above.
        for (const char* key : {"transition",
                                "transition-property",
                                "transition-duration",
                                "transition-timing-function",
                                "transition-delay",
                                "cursor",
                                "-unity-font",
                                "-unity-font-definition",
                                "letter-spacing",
                                "word-spacing",
                                "-unity-paragraph-spacing",
                                "-unity-text-outline",
                                "-unity-text-outline-width",
                                "-unity-text-outline-color",
                                "text-shadow",
                                "rotate",
                                "scale",
                                "translate",
                                "transform-origin",
                                "-unity-slice-left",
                                "-unity-slice-top",
                                "-unity-slice-right",
                                "-unity-slice-bottom",
                                "-unity-slice-scale",
                                "align-content",
                                "-unity-overflow-clip-box",
                                "text-overflow",
                                "-unity-text-overflow-position"}) {
            p[key] = ignored;
        }
        return map;
    }();
    return *table;
}

}  // namespace

// The single entry point for declarations from sheets and from inline text. The error is written
// only on failure, and the values are then unchanged. Any "var(...)" must already have been
// replaced, because no parser here knows the variables.
bool StyleSheet::ParseDeclaration(const std::string& property, const std::string& value, StyleValues& values,
                                  std::string& error, const std::filesystem::path& baseFolder) {
    // Property names are matched without regard to case, so "Flex-Grow" finds "flex-grow". The
    // lowered name is also the one shown in errors.
    const std::string key = Text::ToLower(Text::Trim(property));
    const auto& table = Properties();
    const auto found = table.find(key);
    if (found == table.end()) {
        error = "unknown property \"" + key + "\"";
        return false;
    }
    const std::string trimmed(Text::Trim(value));
    // An empty value is refused before the parser runs. Without this test "cursor:" would pass,
    // because the ignored properties accept any text.
    if (trimmed.empty() || !found->second(trimmed, values, baseFolder)) {
        error = "invalid value \"" + trimmed + "\" for \"" + key + "\"";
        return false;
    }
    return true;
}

}  // namespace Engine::Ui
