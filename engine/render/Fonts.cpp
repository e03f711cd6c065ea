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
            const std::string word(paragraph.substr(position, space - position));
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (line.empty() || MeasureWidth(candidate, pixelSize, style) <= maxWidth) {
                line = candidate;
            } else {
                lines.push_back(line);
                line = word;
            }
            // A word wider than the line is cut between code points.
            while (MeasureWidth(line, pixelSize, style) > maxWidth && Utf8::Length(line) > 1) {
                const std::vector<char32_t> codePoints = Utf8::Decode(line);
                std::string piece;
                std::size_t taken = 0;
                for (; taken < codePoints.size(); ++taken) {
                    const std::string next = piece + Utf8::Encode(codePoints[taken]);
                    if (taken > 0 && MeasureWidth(next, pixelSize, style) > maxWidth) {
                        break;
                    }
                    piece = next;
                }
                lines.push_back(piece);
                line = Utf8::Encode(std::vector<char32_t>(
                    codePoints.begin() + static_cast<std::ptrdiff_t>(taken), codePoints.end()));
            }
            position = space + 1;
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
