#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text helpers: ASCII white space and letter case, where bytes above 0x7F are left as they are, so
// UTF-8 text passes through unchanged; and a cut of UTF-8 text between code points. Pure functions,
// any thread.
namespace Engine::Text {

// ASCII white space: space, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of an ASCII hex digit in either letter case (0 to 15), or -1 for any other byte.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// text without leading and trailing ASCII white space; a view into text.
std::string_view Trim(std::string_view text);

std::string ToLower(std::string_view text);

// Equality and prefix tests that ignore ASCII letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// text when it has at most maxCodePoints code points (UTF-8, cut only before a byte that starts a code
// point); otherwise its first maxCodePoints - 1 code points followed by "…". Bounds what text from outside
// shows on a label or in a log line.
std::string Truncate(std::string_view text, std::size_t maxCodePoints);

}  // namespace Engine::Text
