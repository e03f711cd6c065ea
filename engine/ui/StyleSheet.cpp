#include "engine/ui/StyleSheet.h"

#include "engine/core/HexColor.h"
#include "engine/core/Text.h"
#include "engine/ui/VisualElement.h"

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

// Splits a value at top-level white space (not inside parentheses or quotes).
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            current.push_back(c);
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (depth == 0 && std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!current.empty()) {
                words.push_back(current);
                current.clear();
            }
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty()) {
        words.push_back(current);
    }
    return words;
}

bool ParseNumber(std::string_view text, float& value) {
    if (text.empty()) {
        return false;
    }
    std::string copy(text);
    if (copy.front() == '+') {
        copy.erase(0, 1);
    }
    const char* begin = copy.data();
    const char* end = copy.data() + copy.size();
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseLength(const std::string& text, Length& length) {
    const std::string lower = Text::ToLower(text);
    if (lower == "auto") {
        length = Length::Auto();
        return true;
    }
    float value = 0.0f;
    if (lower.size() > 2 && lower.ends_with("px") &&
        ParseNumber(std::string_view(lower).substr(0, lower.size() - 2), value)) {
        length = Length::Px(value);
        return true;
    }
    if (lower.size() > 1 && lower.ends_with("%") &&
        ParseNumber(std::string_view(lower).substr(0, lower.size() - 1), value)) {
        length = Length::Percent(value);
        return true;
    }
    if (ParseNumber(lower, value)) {
        length = Length::Px(value);
        return true;
    }
    return false;
}

bool ParseFloatValue(const std::string& text, float& value) {
    std::string lower = Text::ToLower(text);
    if (lower.size() > 2 && lower.ends_with("px")) {
        lower.resize(lower.size() - 2);
    }
    return ParseNumber(lower, value);
}

// A function argument that is a quoted or bare string: url("x"), resource('y'), url(z).
bool ParseFunctionArgument(const std::string& text, const std::string& function, std::string& argument) {
    const std::string lower = Text::ToLower(text);
    if (!lower.starts_with(function + "(") || !lower.ends_with(")")) {
        return false;
    }
    std::string inner(
        Text::Trim(std::string_view(text).substr(function.size() + 1, text.size() - function.size() - 2)));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') &&
        inner.back() == inner.front()) {
        inner = inner.substr(1, inner.size() - 2);
    }
    if (inner.empty()) {
        return false;
    }
    argument = inner;
    return true;
}

template <class E>
using KeywordTable = std::vector<std::pair<const char*, E>>;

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

const KeywordTable<Align> ALIGN_KEYWORDS = {{"auto", Align::Auto},
                                            {"flex-start", Align::FlexStart},
                                            {"center", Align::Center},
                                            {"flex-end", Align::FlexEnd},
                                            {"stretch", Align::Stretch}};

using Parser =
    std::function<bool(const std::string& value, StyleValues& values, const std::filesystem::path& base)>;

template <class E>
Parser KeywordProperty(std::optional<E> StyleValues::*member, KeywordTable<E> table) {
    return [member, table = std::move(table)](const std::string& value, StyleValues& values,
                                              const std::filesystem::path&) {
        E parsed{};
        if (!ParseKeyword(value, table, parsed)) {
            return false;
        }
        values.*member = parsed;
        return true;
    };
}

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
    return [members, parse](const std::string& value, StyleValues& values, const std::filesystem::path&) {
        const std::vector<std::string> words = SplitWords(value);
        if (words.empty() || words.size() > 4) {
            return false;
        }
        std::vector<T> parsed(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!parse(words[i], parsed[i])) {
                return false;
            }
        }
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

bool ParseColorWord(const std::string& text, Color& color) {
    return StyleSheet::ParseColor(text, color);
}

bool ParseLengthWord(const std::string& text, Length& length) {
    return ParseLength(text, length);
}

bool ParseFloatWord(const std::string& text, float& value) {
    return ParseFloatValue(text, value);
}

const std::unordered_map<std::string, Parser>& Properties() {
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
        p["-unity-font-style"] = KeywordProperty<FontStyle>(&S::unityFontStyleAndWeight,
                                                            {{"normal", FontStyle::Normal},
                                                             {"bold", FontStyle::Bold},
                                                             {"italic", FontStyle::Italic},
                                                             {"bold-and-italic", FontStyle::BoldItalic}});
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
        p["flex"] = [](const std::string& value, StyleValues& values, const std::filesystem::path&) {
            const std::vector<std::string> words = SplitWords(value);
            if (words.size() == 1 && Text::ToLower(words[0]) == "none") {
                values.flexGrow = 0.0f;
                values.flexShrink = 0.0f;
                values.flexBasis = Length::Auto();
                return true;
            }
            if (words.empty() || words.size() > 3) {
                return false;
            }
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
            values.flexGrow = grow;
            values.flexShrink = shrink;
            values.flexBasis = basis;
            return true;
        };
        p["background-image"] = [](const std::string& value, StyleValues& values,
                                   const std::filesystem::path& base) {
            const std::string trimmed(Text::Trim(value));
            if (Text::ToLower(trimmed) == "none") {
                values.backgroundImage = Background{};
                return true;
            }
            std::string argument;
            if (ParseFunctionArgument(trimmed, "resource", argument)) {
                values.backgroundImage = Background::FromPath(argument);
                return true;
            }
            if (ParseFunctionArgument(trimmed, "url", argument)) {
                const std::filesystem::path path(argument);
                // "/UI/..." names a resource from the resource root; anything else is relative to the sheet.
                if (argument.front() == '/') {
                    values.backgroundImage = Background::FromPath(argument.substr(1));
                } else {
                    values.backgroundImage = Background::FromPath((base / path).lexically_normal().string());
                }
                return true;
            }
            return false;
        };
        // Properties of other engines' style sheets that this toolkit does not draw: accepted, ignored.
        const Parser ignored = [](const std::string&, StyleValues&, const std::filesystem::path&) {
            return true;
        };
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

struct NamedColor {
    const char* name;
    Color color;
};

const NamedColor NAMED_COLORS[] = {
    {"transparent", {0, 0, 0, 0}},   {"clear", {0, 0, 0, 0}},       {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},         {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},        {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},     {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"gold", {1, 0.843f, 0, 1}},
};

// Parses the text of one selector; false when it is malformed.
bool ParseSelector(const std::string& text, ComplexSelector& selector) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto isIdent = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    auto readIdent = [&]() {
        const std::size_t start = i;
        while (i < n && isIdent(text[i])) {
            ++i;
        }
        return text.substr(start, i - start);
    };
    bool pendingCombinator = false;
    Combinator combinator = Combinator::Descendant;
    int ids = 0;
    int classCount = 0;
    int types = 0;
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(text[i])) != 0) {
            ++i;
            if (!selector.parts.empty()) {
                pendingCombinator = true;
            }
            continue;
        }
        if (text[i] == '>') {
            if (selector.parts.empty()) {
                return false;
            }
            ++i;
            pendingCombinator = true;
            combinator = Combinator::Child;
            continue;
        }
        SimpleSelector part;
        bool any = false;
        if (text[i] == '*') {
            ++i;
            any = true;
        } else if (isIdent(text[i])) {
            part.type = readIdent();
            ++types;
            any = true;
        }
        while (i < n && (text[i] == '.' || text[i] == '#' || text[i] == ':')) {
            const char kind = text[i++];
            const std::string ident = readIdent();
            if (ident.empty()) {
                return false;
            }
            any = true;
            if (kind == '.') {
                part.classes.push_back(ident);
                ++classCount;
            } else if (kind == '#') {
                part.name = ident;
                ++ids;
            } else {
                static const std::map<std::string, std::uint32_t> PSEUDO = {
                    {"hover", PSEUDO_HOVER},       {"active", PSEUDO_ACTIVE},   {"focus", PSEUDO_FOCUS},
                    {"disabled", PSEUDO_DISABLED}, {"checked", PSEUDO_CHECKED}, {"root", PSEUDO_ROOT}};
                if (ident == "enabled") {
                    // ":enabled" is the absence of ":disabled"; expressed by the matcher below.
                    part.pseudoStates |= 1u << 31;
                } else {
                    const auto found = PSEUDO.find(Text::ToLower(ident));
                    if (found == PSEUDO.end()) {
                        return false;
                    }
                    part.pseudoStates |= found->second;
                }
                ++classCount;
            }
        }
        if (!any) {
            return false;
        }
        if (!selector.parts.empty()) {
            if (!pendingCombinator) {
                return false;
            }
            selector.combinators.push_back(combinator);
        }
        selector.parts.push_back(std::move(part));
        pendingCombinator = false;
        combinator = Combinator::Descendant;
    }
    if (selector.parts.empty() || (pendingCombinator && combinator == Combinator::Child)) {
        return false;
    }
    selector.specificity = ids * 10000 + classCount * 100 + types;
    return true;
}

bool MatchesSimple(const SimpleSelector& part, const VisualElement& element) {
    if (!part.type.empty() && part.type != element.TypeName()) {
        return false;
    }
    if (!part.name.empty() && part.name != element.Name()) {
        return false;
    }
    for (const std::string& className : part.classes) {
        if (!element.ClassListContains(className)) {
            return false;
        }
    }
    if (part.pseudoStates != 0) {
        const std::uint32_t states = element.PseudoStates();
        const std::uint32_t required = part.pseudoStates & ~(1u << 31);
        if ((states & required) != required) {
            return false;
        }
        if ((part.pseudoStates & (1u << 31)) != 0 && (states & PSEUDO_DISABLED) != 0) {
            return false;
        }
    }
    return true;
}

bool MatchFrom(const ComplexSelector& selector, int index, const VisualElement& element) {
    if (!MatchesSimple(selector.parts[static_cast<std::size_t>(index)], element)) {
        return false;
    }
    if (index == 0) {
        return true;
    }
    const Combinator combinator = selector.combinators[static_cast<std::size_t>(index - 1)];
    const VisualElement* ancestor = element.Parent();
    if (combinator == Combinator::Child) {
        return ancestor != nullptr && MatchFrom(selector, index - 1, *ancestor);
    }
    for (; ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (MatchFrom(selector, index - 1, *ancestor)) {
            return true;
        }
    }
    return false;
}

std::string SubstituteVariables(const std::string& value, const std::map<std::string, std::string>& variables,
                                bool& ok) {
    std::string result = value;
    std::size_t position = 0;
    while ((position = result.find("var(", position)) != std::string::npos) {
        const std::size_t close = result.find(')', position);
        if (close == std::string::npos) {
            ok = false;
            return result;
        }
        std::string inner(Text::Trim(std::string_view(result).substr(position + 4, close - position - 4)));
        std::string fallback;
        if (const std::size_t comma = inner.find(','); comma != std::string::npos) {
            fallback = Text::Trim(std::string_view(inner).substr(comma + 1));
            inner = std::string(Text::Trim(std::string_view(inner).substr(0, comma)));
        }
        const auto found = variables.find(inner);
        std::string replacement;
        if (found != variables.end()) {
            replacement = found->second;
        } else if (!fallback.empty()) {
            replacement = fallback;
        } else {
            ok = false;
            return result;
        }
        result.replace(position, close - position + 1, replacement);
        position += replacement.size();
    }
    return result;
}

}  // namespace

bool ComplexSelector::Matches(const VisualElement& element) const {
    if (parts.empty()) {
        return false;
    }
    return MatchFrom(*this, static_cast<int>(parts.size()) - 1, element);
}

bool StyleSheet::ParseColor(const std::string& rawText, Color& color) {
    const std::string text = Text::ToLower(Text::Trim(rawText));
    if (text.empty()) {
        return false;
    }
    if (text[0] == '#') {
        return ParseHexColor(std::string_view(text).substr(1), color);
    }
    if (text.starts_with("rgb(") || text.starts_with("rgba(")) {
        const std::size_t open = text.find('(');
        if (!text.ends_with(")")) {
            return false;
        }
        std::string inner = text.substr(open + 1, text.size() - open - 2);
        std::replace(inner.begin(), inner.end(), ',', ' ');
        const std::vector<std::string> words = SplitWords(inner);
        if (words.size() != 3 && words.size() != 4) {
            return false;
        }
        float channels[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!ParseNumber(words[i], channels[i])) {
                return false;
            }
        }
        color = {std::clamp(channels[0] / 255.0f, 0.0f, 1.0f), std::clamp(channels[1] / 255.0f, 0.0f, 1.0f),
                 std::clamp(channels[2] / 255.0f, 0.0f, 1.0f), std::clamp(channels[3], 0.0f, 1.0f)};
        return true;
    }
    for (const NamedColor& named : NAMED_COLORS) {
        if (text == named.name) {
            color = named.color;
            return true;
        }
    }
    return false;
}

bool StyleSheet::ParseDeclaration(const std::string& property, const std::string& value, StyleValues& values,
                                  std::string& error, const std::filesystem::path& baseFolder) {
    const std::string key = Text::ToLower(Text::Trim(property));
    const auto& table = Properties();
    const auto found = table.find(key);
    if (found == table.end()) {
        error = "unknown property \"" + key + "\"";
        return false;
    }
    const std::string trimmed(Text::Trim(value));
    if (trimmed.empty() || !found->second(trimmed, values, baseFolder)) {
        error = "invalid value \"" + trimmed + "\" for \"" + key + "\"";
        return false;
    }
    return true;
}

void StyleSheet::ParseInline(const std::string& text, StyleValues& values, std::vector<std::string>& errors,
                             const std::filesystem::path& baseFolder) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string declaration(Text::Trim(std::string_view(text).substr(start, end - start)));
        start = end + 1;
        if (declaration.empty()) {
            continue;
        }
        const std::size_t colon = declaration.find(':');
        if (colon == std::string::npos) {
            errors.push_back("declaration without ':' in \"" + declaration + "\"");
            continue;
        }
        std::string error;
        if (!ParseDeclaration(declaration.substr(0, colon), declaration.substr(colon + 1), values, error,
                              baseFolder)) {
            errors.push_back(error);
        }
    }
}

StyleSheet::ParseResult StyleSheet::Parse(const std::string& rawText, const std::string& source,
                                          const std::filesystem::path& baseFolder) {
    ParseResult result;
    result.sheet = std::make_shared<StyleSheet>();
    result.sheet->sourceName = source;
    auto error = [&](int line, const std::string& what) {
        result.errors.push_back(source + ":" + std::to_string(line) + ": " + what);
    };

    // Comments become spaces (newlines kept, so line numbers stay right).
    std::string text = rawText;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            if (end == std::string::npos) {
                error(static_cast<int>(
                          std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i), '\n')) +
                          1,
                      "unterminated comment");
            }
            for (std::size_t k = i; k < stop; ++k) {
                if (text[k] != '\n') {
                    text[k] = ' ';
                }
            }
            i = stop - 1;
        }
    }

    std::map<std::string, std::string> variables;
    std::size_t position = 0;
    int line = 1;
    auto advanceLines = [&](std::size_t from, std::size_t to) {
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                            text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    };
    while (position < text.size()) {
        const std::size_t open = text.find('{', position);
        if (open == std::string::npos) {
            if (!Text::Trim(std::string_view(text).substr(position)).empty()) {
                advanceLines(position, position + (text.size() - position) -
                                           Text::Trim(std::string_view(text).substr(position)).size());
                error(line, "text outside any rule");
            }
            break;
        }
        const std::size_t close = text.find('}', open);
        const std::size_t stray = text.find('}', position);
        if (stray < open) {
            advanceLines(position, stray);
            error(line, "unexpected '}'");
            position = stray + 1;
            continue;
        }
        const std::string selectorText = text.substr(position, open - position);
        // The line of the selector's first character.
        int ruleLine = line;
        for (std::size_t k = position; k < open && std::isspace(static_cast<unsigned char>(text[k])) != 0;
             ++k) {
            if (text[k] == '\n') {
                ++ruleLine;
            }
        }
        if (close == std::string::npos) {
            error(ruleLine, "rule without a closing '}'");
            break;
        }
        const std::size_t nestedOpen = text.find('{', open + 1);
        if (nestedOpen < close) {
            advanceLines(position, nestedOpen);
            error(line, "'{' inside a rule");
            advanceLines(nestedOpen, close + 1);
            position = close + 1;
            continue;
        }

        StyleRule rule;
        rule.line = ruleLine;
        bool selectorsOk = true;
        std::stringstream selectors(selectorText);
        std::string one;
        while (std::getline(selectors, one, ',')) {
            ComplexSelector selector;
            const std::string trimmed(Text::Trim(one));
            if (trimmed.empty() || !ParseSelector(trimmed, selector)) {
                error(ruleLine, "malformed selector \"" + trimmed + "\"");
                selectorsOk = false;
                break;
            }
            rule.selectors.push_back(std::move(selector));
        }

        // Declarations, each with its own line.
        int declarationLine =
            line + static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(position),
                                               text.begin() + static_cast<std::ptrdiff_t>(open), '\n'));
        std::size_t cursor = open + 1;
        while (cursor < close) {
            std::size_t end = text.find(';', cursor);
            if (end == std::string::npos || end > close) {
                end = close;
            }
            const std::string declaration = text.substr(cursor, end - cursor);
            int thisLine = declarationLine;
            for (const char c : declaration) {
                if (c == '\n') {
                    ++thisLine;
                } else if (std::isspace(static_cast<unsigned char>(c)) == 0) {
                    break;
                }
            }
            const std::string trimmed(Text::Trim(declaration));
            if (!trimmed.empty()) {
                const std::size_t colon = trimmed.find(':');
                if (colon == std::string::npos) {
                    error(thisLine, "declaration without ':' in \"" + trimmed + "\"");
                } else {
                    const std::string property(Text::Trim(std::string_view(trimmed).substr(0, colon)));
                    std::string value(Text::Trim(std::string_view(trimmed).substr(colon + 1)));
                    if (property.starts_with("--")) {
                        variables[property] = value;
                    } else {
                        bool ok = true;
                        value = SubstituteVariables(value, variables, ok);
                        std::string what;
                        if (!ok) {
                            error(thisLine, "unknown variable in \"" + trimmed + "\"");
                        } else if (!ParseDeclaration(property, value, rule.values, what, baseFolder)) {
                            error(thisLine, what);
                        }
                    }
                }
            }
            declarationLine += static_cast<int>(std::count(declaration.begin(), declaration.end(), '\n'));
            cursor = end + 1;
        }
        if (selectorsOk && !rule.values.Empty()) {
            result.sheet->rules.push_back(std::move(rule));
        }
        advanceLines(position, close + 1);
        position = close + 1;
    }
    return result;
}

}  // namespace Engine::Ui
