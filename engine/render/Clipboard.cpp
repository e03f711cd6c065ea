#include "engine/render/Clipboard.h"

#include "engine/render/internal/SdlRenderer.h"

namespace Engine::Render {

namespace {
// Used while SDL's video is not running (no window yet, or tests without one).
std::string& LocalText() {
    static auto* text = new std::string();
    return *text;
}
}  // namespace

std::string Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return LocalText();
    }
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

void Clipboard::SetText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        LocalText() = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

}  // namespace Engine::Render
