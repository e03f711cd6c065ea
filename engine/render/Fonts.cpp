#include "engine/render/Fonts.h"

#include "engine/render/internal/FontLibrary.h"

#include <string>
#include <unordered_map>

namespace Engine::Render {

namespace {
// Layout measures the same texts again and again; widths are kept until the cache grows large.
constexpr std::size_t MEASURE_CACHE_LIMIT = 8192;

std::unordered_map<std::string, float>& MeasureCache() {
    static auto* cache = new std::unordered_map<std::string, float>();
    return *cache;
}
}  // namespace

namespace {
// The byte length of the first code point of text (a malformed byte counts as one).
std::size_t FirstCodePointBytes(std::string_view text) {
    std::size_t end = text.empty() ? 0 : 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 && end < 4) {
        ++end;
    }
    return end;
}

// The byte length of the longest prefix of text, cut between code points, that is no wider than
// maxWidth; 0 when not even the first code point fits. It measures only prefixes up to about twice
// the length that fits, so a long text costs no more than a short one.
std::size_t FittingBytes(std::string_view text, float pixelSize, FontStyle style, float maxWidth) {
    std::vector<std::size_t> ends;  // ends[i]: byte end of the first i + 1 code points, as far as needed
    // The byte end of the first count code points, or npos when the text has fewer.
    auto endOf = [&](std::size_t count) {
        while (ends.size() < count) {
            const std::size_t start = ends.empty() ? 0 : ends.back();
            if (start >= text.size()) {
                return std::string_view::npos;
            }
            ends.push_back(start + FirstCodePointBytes(text.substr(start)));
        }
        return ends[count - 1];
    };
    auto fits = [&](std::size_t count) {
        return Fonts::MeasureWidth(text.substr(0, endOf(count)), pixelSize, style) <= maxWidth;
    };
    if (text.empty()) {
        return 0;
    }
    // Gallop: 1, 2, 4, ... code points until one does not fit or the text ends.
    std::size_t good = 0;
    std::size_t bad = 0;
    for (std::size_t probe = 1;; probe *= 2) {
        if (endOf(probe) == std::string_view::npos) {
            probe = ends.size();
            if (probe > good && !fits(probe)) {
                bad = probe;
            } else {
                good = probe;
            }
            break;
        }
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    // Halve between the last count that fits and the first that does not.
    while (bad > good + 1) {
        const std::size_t middle = good + (bad - good) / 2;
        if (fits(middle)) {
            good = middle;
        } else {
            bad = middle;
        }
    }
    return good == 0 ? 0 : ends[good - 1];
}
}  // namespace

void Fonts::SetFiles(FontFiles files) {
    MeasureCache().clear();
    Internal::FontLibrary::Get().SetFiles(std::move(files));
}

FontFiles Fonts::Files() {
    return Internal::FontLibrary::Get().Files();
}

float Fonts::LineHeight(float pixelSize) {
    return Internal::FontLibrary::Get().LineHeight(Internal::FontLibrary::PixelSize(pixelSize));
}

float Fonts::MeasureWidth(std::string_view text, float pixelSize, FontStyle style) {
    if (text.empty()) {
        return 0.0f;
    }
    const int size = Internal::FontLibrary::PixelSize(pixelSize);
    std::string key = std::to_string(size) + ':' + std::to_string(static_cast<int>(style)) + ':';
    key.append(text);
    auto& cache = MeasureCache();
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    const float width = Internal::FontLibrary::Get().RunsWidth(text, size, style);
    if (cache.size() >= MEASURE_CACHE_LIMIT) {
        cache.clear();
    }
    cache.emplace(std::move(key), width);
    return width;
}

std::vector<float> Fonts::CaretOffsets(std::string_view text, float pixelSize, FontStyle style) {
    const std::vector<char32_t> codePoints = Utf8::Decode(text);
    std::vector<float> offsets;
    offsets.reserve(codePoints.size() + 1);
    offsets.push_back(0.0f);
    std::string prefix;
    for (const char32_t codePoint : codePoints) {
        prefix += Utf8::Encode(codePoint);
        offsets.push_back(MeasureWidth(prefix, pixelSize, style));
    }
    return offsets;
}

std::vector<std::string> Fonts::WrapLines(std::string_view text, float pixelSize, FontStyle style,
                                          float maxWidth) {
    std::vector<std::string> lines;
    std::size_t paragraphStart = 0;
    while (true) {
        const std::size_t newline = text.find('\n', paragraphStart);
        const std::string_view paragraph =
            text.substr(paragraphStart, newline == std::string_view::npos ? std::string_view::npos
                                                                          : newline - paragraphStart);
        std::string line;
        std::size_t position = 0;
        while (position <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', position);
            if (space == std::string_view::npos) {
                space = paragraph.size();
            }
            const std::string_view word = paragraph.substr(position, space - position);
            position = space + 1;
            if (!line.empty()) {
                std::string candidate = line + " " + std::string(word);
                if (FittingBytes(candidate, pixelSize, style, maxWidth) == candidate.size()) {
                    line = std::move(candidate);
                    continue;
                }
                lines.push_back(std::move(line));
                line.clear();
            }
            // A word wider than the line is cut between code points; a single code point wider than
            // the line stays whole on a line of its own.
            std::string_view rest = word;
            while (true) {
                std::size_t fit = FittingBytes(rest, pixelSize, style, maxWidth);
                if (fit == rest.size()) {
                    break;
                }
                if (fit == 0) {
                    fit = FirstCodePointBytes(rest);
                    if (fit == rest.size()) {
                        break;
                    }
                }
                lines.emplace_back(rest.substr(0, fit));
                rest.remove_prefix(fit);
            }
            line = std::string(rest);
        }
        lines.push_back(line);
        if (newline == std::string_view::npos) {
            break;
        }
        paragraphStart = newline + 1;
    }
    return lines;
}

namespace Utf8 {

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (byte < 0x80) {
            length = 1;
            codePoint = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            codePoint = byte & 0x07;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
        }
        if (valid && (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            result.push_back(0xFFFD);
            ++i;
            continue;
        }
        result.push_back(codePoint);
        i += static_cast<std::size_t>(length);
    }
    return result;
}

std::string Encode(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return out;
}

std::string Encode(const std::vector<char32_t>& codePoints) {
    std::string out;
    for (const char32_t codePoint : codePoints) {
        out += Encode(codePoint);
    }
    return out;
}

std::size_t Length(std::string_view text) {
    return Decode(text).size();
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char32_t codePoint : Decode(text)) {
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    return units;
}

}  // namespace Utf8

}  // namespace Engine::Render
