#pragma once
// Shared by engine_render's own sources only: no other library includes this header.
#include <SDL.h>

#include <memory>

namespace Engine::Render::Internal {

// The platform renderer behind a Renderer. Textures keep a weak reference to it: once the renderer is
// gone (its textures are freed with it) a texture neither draws nor frees anything.
struct RendererState {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless: the surface the software renderer draws on
};

// SDL surfaces in our RGBA byte order.
constexpr Uint32 RGBA_FORMAT = SDL_PIXELFORMAT_ABGR8888;

// Makes sure SDL's video subsystem is up; reference counted with ReleaseSdl.
// headless selects the dummy video driver when video is not initialised yet.
void AcquireSdl(bool headless);
void ReleaseSdl();

// Converts any surface to an RGBA copy the caller frees; null on failure.
SDL_Surface* ToRgbaSurface(SDL_Surface* surface);

}  // namespace Engine::Render::Internal

namespace Engine::Render::Internal {

// What a Texture holds: the platform texture and the renderer that owns it.
struct TextureHandle {
    std::weak_ptr<RendererState> owner;
    SDL_Texture* texture = nullptr;
    // Every pixel is fully opaque: drawn at full alpha it is copied rather than blended, which
    // gives the same pixels for less work.
    bool opaque = false;

    // The texture, or null once its renderer is gone.
    SDL_Texture* Get() const { return owner.expired() ? nullptr : texture; }
};

}  // namespace Engine::Render::Internal
