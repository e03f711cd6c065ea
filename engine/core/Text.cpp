/*
 * Trims and compares text byte by byte with the header's ASCII helpers, and shortens UTF-8 text at
 * code point boundaries.
 */
#include "engine/core/Text.h"

#include <algorithm>

namespace Engine::Text {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string ToLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return ToLower(c); });
    return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many bytes from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string Truncate(std::string_view text, std::size_t maxCodePoints) {
    // A lead byte and the continuation bytes after it make one code point.
    auto next = [&text](std::size_t at) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
        return at;
    };
    std::size_t end = 0;
    std::size_t keep = 0;  // byte end of the first maxCodePoints - 1 code points
    // With a limit of 3, "abcd" sets keep to 2 at the third code point, finds a fourth and returns
    // "ab…", while "abc" ends the loop and is returned whole. A limit of 0 gives an empty string
    // without the ellipsis.
    for (std::size_t count = 0; end < text.size(); ++count) {
        if (count + 1 == maxCodePoints) {
            keep = end;
        }
        if (count == maxCodePoints) {
            return maxCodePoints == 0 ? std::string() : std::string(text.substr(0, keep)) + "…";
        }
        end = next(end);
    }
    return std::string(text);
}

}  // namespace Engine::Text
