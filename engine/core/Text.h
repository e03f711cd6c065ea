#pragma once
#include <string>
#include <string_view>

// ASCII text helpers: white space, letter case. Bytes above 0x7F are left as they are, so UTF-8 text
// passes through unchanged. Pure functions, any thread.
namespace Engine::Text {

// ASCII white space: space, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text without leading and trailing ASCII white space; a view into text.
std::string_view Trim(std::string_view text);

std::string ToLower(std::string_view text);

// Equality and prefix tests that ignore ASCII letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

}  // namespace Engine::Text
