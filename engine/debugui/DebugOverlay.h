#pragma once
#include "engine/events/EventSource.h"

#include <array>
#include <string>

namespace Engine::Render {
class Window;
}

namespace Engine::DebugUi {

// The developer overlay of one window: an immediate-mode GUI (Dear ImGui with its SDL backends) drawn
// over everything else. Callers describe it afresh every frame through DebugGui between the frame's
// input and its render; Render draws what they described and ends the frame. The overlay reads the
// window's pointer and text events (injected ones included, so tests click it headless).
//
// One overlay at a time: it owns the process's ImGui context for its lifetime and is DebugGui's
// target while it lives. It writes no settings file. Must not outlive its window. Main thread only.
class DebugOverlay final {
public:
    // The font with Cyrillic glyphs the overlay's text is drawn in (DejaVu when empty: the UI's face).
    explicit DebugOverlay(Render::Window& window, std::string fontFile = {}, float fontPixelSize = 15.0f);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    // Draws the frame described since the last Render (nothing when nobody described one) into the
    // renderer's current target.
    void Render();

    // Whether the pointer is over something of the overlay: game input may ignore the press then.
    bool WantsPointer() const;

    // For DebugGui: starts the frame on the first call after a Render.
    void EnsureFrame();

private:
    void HandleEvent(const Events::Event& event);

    Render::Window& window;
    Events::IEventSource::ListenerId listenerId = 0;
    bool platformBackend = false;
    bool frameOpen = false;
    float pointerX = -1.0e9f;
    float pointerY = -1.0e9f;
    std::array<bool, 3> buttonsHeld{};
    std::array<bool, 3> buttonsPressed{};  // since the last frame: a press and release between frames counts
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    std::string typedText;
};

}  // namespace Engine::DebugUi
