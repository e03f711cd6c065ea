#include "engine/render/internal/SdlRenderer.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace Engine::Render::Internal {

namespace {
int sdlUsers = 0;
Uint32 sdlFlags = 0;
}  // namespace

void AcquireSdl(bool headless) {
    if (sdlUsers == 0) {
        if (headless) {
            // Ahead of any variable in the environment: a headless window never opens a display.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        } else {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        if (!headless) {
            flags |= SDL_INIT_GAMECONTROLLER;
        }
        if (SDL_InitSubSystem(flags) != 0) {
            throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
        }
        sdlFlags = flags;
    }
    ++sdlUsers;
}

void ReleaseSdl() {
    if (sdlUsers == 0) {
        return;
    }
    if (--sdlUsers == 0) {
        SDL_QuitSubSystem(sdlFlags);
        sdlFlags = 0;
        // With no subsystem left, SDL_Quit also ends SDL's own helpers (its D-Bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

SDL_Surface* ToRgbaSurface(SDL_Surface* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    return SDL_ConvertSurfaceFormat(surface, RGBA_FORMAT, 0);
}

}  // namespace Engine::Render::Internal
