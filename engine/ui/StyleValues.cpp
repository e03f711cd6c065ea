/*
 * Turns the text of style values into numbers, lengths, colours and function arguments. The
 * functions keep no state: they report malformed text by returning false and hand the result back
 * through a reference. ParseNumber is the base that lengths, plain floats and colour channels rest
 * on, and it decides what counts as a number for all of them. ParseColor also uses SplitWords to
 * take the arguments of rgb() and rgba() apart.
 */
#include "engine/ui/StyleSheet.h"

#include "engine/core/HexColor.h"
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

namespace Internal {

// Splits a value at top-level white space (not inside parentheses or quotes).
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (const char c : text) {
        // Inside quotes, white space and parentheses are plain text until the same quote character
        // returns, so "it's" in double quotes stays one word.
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
        // White space splits only at depth 0: 1px rgb(1, 2, 3) auto gives three words, the middle
        // one with its blanks kept.
        if (depth == 0 && std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!current.empty()) {
                words.push_back(current);
                current.clear();
            }
            continue;
        }
        current.push_back(c);
    }
    // The last word has no white space after it to push it.
    if (!current.empty()) {
        words.push_back(current);
    }
    return words;
}

// The whole text must be one finite number, so "12abc" fails. On false, value may still have been
// overwritten with the part that was read.
bool ParseNumber(std::string_view text, float& value) {
    if (text.empty()) {
        return false;
    }
    std::string copy(text);
    // from_chars does not accept a leading plus sign.
    if (copy.front() == '+') {
        copy.erase(0, 1);
    }
    const char* begin = copy.data();
    const char* end = copy.data() + copy.size();
    const auto result = std::from_chars(begin, end, value);
    // from_chars also reads "inf" and "nan", which isfinite refuses; the pointer check refuses
    // trailing characters.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// A bare number means pixels, so "12" and "12px" give the same length. The number is read into a
// local, which leaves length untouched on failure.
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

// Takes a number with or without px. A percentage fails, because its sign stays in the text.
bool ParseFloatValue(const std::string& text, float& value) {
    std::string lower = Text::ToLower(text);
    if (lower.size() > 2 && lower.ends_with("px")) {
        lower.resize(lower.size() - 2);
    }
    return ParseNumber(lower, value);
}

// A function argument that is a quoted or bare string: url("x"), resource('y'), url(z).
bool ParseFunctionArgument(const std::string& text, const std::string& function, std::string& argument) {
    // The lowered copy serves only to match the name, so function must be given in lower case. The
    // argument is cut from text itself, as the case of a path can matter.
    const std::string lower = Text::ToLower(text);
    if (!lower.starts_with(function + "(") || !lower.ends_with(")")) {
        return false;
    }
    // Takes off the name and both parentheses: url("a.png") has 12 characters, so 12 - 3 - 2 = 7
    // are kept from index 4, the quotes among them.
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

}  // namespace Internal

namespace {

using Internal::ParseNumber;
using Internal::SplitWords;

struct NamedColor {
    const char* name;
    Color color;
};

// The names are in lower case because ParseColor lowers its text before comparing.
const NamedColor NAMED_COLORS[] = {
    {"transparent", {0, 0, 0, 0}},   {"clear", {0, 0, 0, 0}},       {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},         {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},        {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},     {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"gold", {1, 0.843f, 0, 1}},
};

}  // namespace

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
        // With commas turned into blanks, rgb(255, 0, 0) and rgb(255 0 0) both give three words.
        std::replace(inner.begin(), inner.end(), ',', ' ');
        const std::vector<std::string> words = SplitWords(inner);
        // Either function name may have three or four arguments.
        if (words.size() != 3 && words.size() != 4) {
            return false;
        }
        // Alpha starts at 1 for the form with three arguments.
        float channels[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!ParseNumber(words[i], channels[i])) {
                return false;
            }
        }
        // Colour channels run from 0 to 255 and alpha from 0 to 1: rgba(255, 51, 300, 0.5) gives
        // 1, 0.2, 1 after clamping, and 0.5.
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

}  // namespace Engine::Ui
