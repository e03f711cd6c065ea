/*
 * Takes apart the text form of named items with parameters: SplitList cuts a list into items,
 * ParseNameWithParams splits one item into name and key/value pairs, and ParseFloatParam converts
 * a single value. Results are owned strings, so they outlive the text they were cut from.
 */
#include "engine/input/internal/ParamList.h"

#include "engine/core/Text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Engine::Input::Internal {
namespace {

using Engine::Text::Trim;

}  // namespace

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> result;
    while (true) {
        const auto end = text.find(';');
        // Without a further semicolon end is npos and substr takes the whole rest, so the last
        // item is handled here before the return below.
        const std::string_view item = Trim(text.substr(0, end));
        if (!item.empty()) {
            result.emplace_back(item);
        }
        if (end == std::string_view::npos) {
            return result;
        }
        text.remove_prefix(end + 1);
    }
}

NameWithParams ParseNameWithParams(std::string_view text) {
    NameWithParams result;
    text = Trim(text);
    const auto open = text.find('(');
    result.name = std::string(Trim(text.substr(0, open)));
    if (result.name.empty()) {
        throw std::invalid_argument("missing name in \"" + std::string(text) + "\"");
    }
    if (open == std::string_view::npos) {
        return result;
    }
    if (text.back() != ')') {
        throw std::invalid_argument("unclosed parameter list in \"" + std::string(text) + "\"");
    }
    // The text is trimmed and ends in ')', so the length cannot go below zero. "Scale(x=2)" has
    // open 5 and size 10, which leaves 3 characters, "x=2"; "A()" leaves none.
    std::string_view params = text.substr(open + 1, text.size() - open - 2);
    // An empty list or a trailing comma ends the loop quietly, while an empty item between two
    // commas throws below.
    while (!Trim(params).empty()) {
        const auto comma = params.find(',');
        const std::string_view item = params.substr(0, comma);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos || Trim(item.substr(0, equals)).empty()) {
            throw std::invalid_argument("parameter \"" + std::string(Trim(item)) + "\" is not key=value");
        }
        // The split is at the first '=', so a value may hold further ones or be empty. Repeated
        // keys are all kept, in order.
        result.params.emplace_back(std::string(Trim(item.substr(0, equals))),
                                   std::string(Trim(item.substr(equals + 1))));
        if (comma == std::string_view::npos) {
            break;
        }
        params.remove_prefix(comma + 1);
    }
    return result;
}

float ParseFloatParam(const std::string& key, const std::string& value) {
    float number = 0.0f;
    const char* end = value.data() + value.size();
    const auto [ptr, error] = std::from_chars(value.data(), end, number);
    // from_chars stops at the first character that does not fit, so "1.5x" is caught by ptr !=
    // end. It also accepts "inf" and "nan", hence the isfinite test.
    if (error != std::errc() || ptr != end || !std::isfinite(number)) {
        throw std::invalid_argument("parameter \"" + key + "\" is not a number: \"" + value + "\"");
    }
    return number;
}

}  // namespace Engine::Input::Internal
