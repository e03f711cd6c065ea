#pragma once
// Shared by engine_render's own sources only.
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render::Internal {

// A stretch of text drawn with one face.
struct TextRun {
    TTF_Font* font = nullptr;
    int faceId = 0;  // stable per opened face and size, for cache keys
    int pixelSize = 0;
    std::string text;
    float scale = 1.0f;   // emoji runs are drawn scaled to the line height
    float width = 0.0f;   // in pixels, scale applied
    bool colour = false;  // the face has its own colours: only alpha is tinted
};

class FontLibrary final {
public:
    static FontLibrary& Get();

    void SetFiles(FontFiles newFiles);
    const FontFiles& Files() const { return files; }

    // The face for a style at a pixel size; null when no face opens.
    TTF_Font* Primary(FontStyle style, int pixelSize, int* id = nullptr);
    float LineHeight(int pixelSize);
    std::vector<TextRun> Runs(std::string_view text, int pixelSize, FontStyle style);
    float RunsWidth(std::string_view text, int pixelSize, FontStyle style);

    static int PixelSize(float size);

private:
    FontLibrary();
    struct Face {
        std::string path;
        int size = 0;
        TTF_Font* font = nullptr;
        int id = 0;
    };
    TTF_Font* Open(const std::string& path, int size, int* id);
    float EmojiScale(int pixelSize);
    void CloseAll();

    FontFiles files;
    std::vector<Face> faces;
    std::vector<std::string> failedPaths;
    int nextId = 1;
    bool ready = false;
};

}  // namespace Engine::Render::Internal
