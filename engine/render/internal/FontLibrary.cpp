/*
 * Splits text into runs that each use one font face, choosing a face for every code point and
 * measuring each run in pixels. One shared instance owns the opened faces and caches them by path
 * and size. Runs takes the style's face from Primary and falls back code point by code point;
 * RunsWidth adds up the widths Runs measured. SetFiles closes every cached face, so font pointers
 * and runs obtained earlier must not be used after it.
 */
#include "engine/render/internal/FontLibrary.h"

#include "engine/core/Console.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render::Internal {

namespace {
// Noto Color Emoji is a bitmap font with one strike; this size selects it.
constexpr int EMOJI_FONT_SIZE = 109;

// Joiners, variation selectors and skin tones must stay in the run of the character before them,
// or the font could not combine them into one glyph.
bool IsJoiner(char32_t codePoint) {
    return codePoint == 0x200D || codePoint == 0xFE0F || codePoint == 0xFE0E ||
           (codePoint >= 0x1F3FB && codePoint <= 0x1F3FF);  // skin-tone modifiers stay with their emoji
}

bool Provides(TTF_Font* font, char32_t codePoint) {
    return font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint)) != 0;
}
}  // namespace

FontLibrary& FontLibrary::Get() {
    // Never destroyed: fonts stay open until the process ends.
    static FontLibrary* library = new FontLibrary();
    return *library;
}

FontLibrary::FontLibrary() {
    // A failed start leaves ready false, so Open returns null for every path: Runs is then empty
    // and LineHeight falls back to the pixel size.
    if (TTF_Init() != 0) {
        Console::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
        return;
    }
    ready = true;
}

// Rounds to the nearest whole pixel within 1 to 1024: 15.5 becomes 16, 0.2 becomes 1, and NaN or
// infinity gives 1.
int FontLibrary::PixelSize(float size) {
    if (!std::isfinite(size)) {
        return 1;
    }
    return std::clamp(static_cast<int>(std::lround(size)), 1, 1024);
}

// nextId is not reset, so a face opened later never gets the id of a closed one and cache keys
// built on old ids cannot match it. Forgetting failed paths gives them a fresh try.
void FontLibrary::CloseAll() {
    for (Face& face : faces) {
        TTF_CloseFont(face.font);
    }
    faces.clear();
    failedPaths.clear();
}

void FontLibrary::SetFiles(FontFiles newFiles) {
    CloseAll();
    files = std::move(newFiles);
}

// The id is written only on success, which is why Runs starts its ids at 0.
TTF_Font* FontLibrary::Open(const std::string& path, int size, int* id) {
    if (!ready || path.empty()) {
        return nullptr;
    }
    for (const Face& face : faces) {
        if (face.size == size && face.path == path) {
            if (id != nullptr) {
                *id = face.id;
            }
            return face.font;
        }
    }
    // A failure is remembered by path alone, so a missing file is reported once and not retried at
    // other sizes.
    if (std::find(failedPaths.begin(), failedPaths.end(), path) != failedPaths.end()) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font == nullptr) {
        Console::Error("Cannot open font " + path + ": " + TTF_GetError());
        failedPaths.push_back(path);
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    faces.push_back({path, size, font, nextId++});
    if (id != nullptr) {
        *id = faces.back().id;
    }
    return font;
}

TTF_Font* FontLibrary::Primary(FontStyle style, int pixelSize, int* id) {
    const std::string* path = &files.regular;
    switch (style) {
        case FontStyle::Bold:
            path = &files.bold;
            break;
        case FontStyle::Italic:
            path = &files.italic;
            break;
        case FontStyle::BoldItalic:
            path = &files.boldItalic;
            break;
        case FontStyle::Normal:
            break;
    }
    TTF_Font* font = Open(*path, pixelSize, id);
    if (font == nullptr && path != &files.regular) {
        // A style without a face of its own is drawn with the regular one.
        font = Open(files.regular, pixelSize, id);
    }
    return font;
}

float FontLibrary::LineHeight(int pixelSize) {
    TTF_Font* font = Primary(FontStyle::Normal, pixelSize);
    return font != nullptr ? static_cast<float>(TTF_FontLineSkip(font)) : static_cast<float>(pixelSize);
}

// Ratio of the primary face's height to that of the fixed-size emoji face: heights of 32 and 128
// give 0.25. A missing face gives 1, and so does an emoji height of zero, which would otherwise be
// divided by.
float FontLibrary::EmojiScale(int pixelSize) {
    TTF_Font* emoji = Open(files.emoji, EMOJI_FONT_SIZE, nullptr);
    TTF_Font* primary = Primary(FontStyle::Normal, pixelSize);
    if (emoji == nullptr || primary == nullptr || TTF_FontHeight(emoji) <= 0) {
        return 1.0f;
    }
    return static_cast<float>(TTF_FontHeight(primary)) / static_cast<float>(TTF_FontHeight(emoji));
}

std::vector<TextRun> FontLibrary::Runs(std::string_view text, int pixelSize, FontStyle style) {
    std::vector<TextRun> runs;
    if (text.empty()) {
        return runs;
    }
    int primaryId = 0;
    TTF_Font* primary = Primary(style, pixelSize, &primaryId);
    if (primary == nullptr) {
        return runs;
    }
    int emojiId = 0;
    TTF_Font* emoji = Open(files.emoji, EMOJI_FONT_SIZE, &emojiId);

    struct Choice {
        TTF_Font* font;
        int id;
        bool isEmoji;
    };
    // The first match wins: primary, fallbacks in their listed order, then emoji, so characters
    // that both text and emoji fonts hold keep the text face. A code point no face has goes to the
    // primary and stays in the text.
    auto choose = [&](char32_t codePoint) -> Choice {
        if (Provides(primary, codePoint)) {
            return {primary, primaryId, false};
        }
        for (const std::string& fallbackPath : files.fallbacks) {
            int id = 0;
            TTF_Font* fallback = Open(fallbackPath, pixelSize, &id);
            if (Provides(fallback, codePoint)) {
                return {fallback, id, false};
            }
        }
        if (Provides(emoji, codePoint)) {
            return {emoji, emojiId, true};
        }
        return {primary, primaryId, false};
    };

    const std::vector<char32_t> codePoints = Render::Utf8::Decode(text);
    std::vector<char32_t> current;
    Choice currentChoice{nullptr, 0, false};
    auto flush = [&]() {
        if (current.empty()) {
            return;
        }
        TextRun run;
        run.font = currentChoice.font;
        run.faceId = currentChoice.id;
        run.pixelSize = currentChoice.isEmoji ? EMOJI_FONT_SIZE : pixelSize;
        run.text = Render::Utf8::Encode(current);
        run.scale = currentChoice.isEmoji ? EmojiScale(pixelSize) : 1.0f;
        run.colour = currentChoice.isEmoji;
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) {
            run.width = static_cast<float>(w) * run.scale;
        }
        runs.push_back(std::move(run));
        current.clear();
    };
    for (const char32_t codePoint : codePoints) {
        if (IsJoiner(codePoint) && !current.empty()) {
            current.push_back(codePoint);
            continue;
        }
        const Choice choice = choose(codePoint);
        // Only a change of face ends a run: if just the emoji face has the middle one of three
        // characters, the result is three runs.
        if (!current.empty() && choice.font != currentChoice.font) {
            flush();
        }
        currentChoice = choice;
        current.push_back(codePoint);
    }
    flush();
    return runs;
}

float FontLibrary::RunsWidth(std::string_view text, int pixelSize, FontStyle style) {
    float width = 0.0f;
    for (const TextRun& run : Runs(text, pixelSize, style)) {
        width += run.width;
    }
    return width;
}

}  // namespace Engine::Render::Internal
