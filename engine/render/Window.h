#pragma once
#include "engine/core/Math.h"
#include "engine/events/EventSource.h"
#include "engine/platform/Image.h"
#include "engine/render/Event.h"
#include "engine/render/Renderer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;

namespace Engine::Render {

struct WindowDef {
    std::string title = "Survival";
    int width = 1280;
    int height = 720;
    // No window on screen: SDL's dummy video driver and a software renderer drawing on a surface in
    // memory. Tests and servers use it; screenshots work the same.
    bool headless = false;
    bool resizable = true;
};

// The program's window with its renderer. A real window gets an accelerated renderer when there is one
// and a software renderer otherwise. Several may exist one after another (tests); main thread only.
class Window final : public Engine::Events::IEventSource {
public:
    // Throws std::runtime_error with SDL's reason when the window or renderer cannot be made.
    explicit Window(const WindowDef& def);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes every pending platform event and hands each to the listeners, in the order they were added.
    // False once the user has closed the window (or Close was called), and from then on.
    bool PollEvents();
    // Listeners may add or remove listeners while an event is delivered; a listener added then hears the
    // next event. Each added listener has its own id.
    ListenerId AddEventListener(Listener listener) override;
    void RemoveEventListener(ListenerId id) override;
    // Delivers an event to the listeners as if the platform had sent it (tests, virtual devices). A Quit
    // event closes the window as a real one does.
    void InjectEvent(const Event& event);

    // Starts a frame: the renderer draws into the frame, which is cleared to clearColor.
    void BeginFrame(Color clearColor = {0.0f, 0.0f, 0.0f, 1.0f});
    // Shows the frame drawn since BeginFrame.
    void Present();

    bool IsOpen() const { return open; }
    void Close() { open = false; }
    bool IsHeadless() const { return headless; }
    // The drawable size in pixels.
    int Width() const { return width; }
    int Height() const { return height; }
    // Headless windows change size only through this; a real window is resized by the user too (a
    // WindowResized event tells).
    void SetSize(int newWidth, int newHeight);
    void SetTitle(const std::string& title);

    Renderer& GetRenderer() { return *renderer; }

    // The platform objects, for engine libraries that hand them to an SDL-based library (the debug
    // overlay). The window is null when headless. Both live as long as this Window.
    SDL_Window* NativeWindow() const;
    SDL_Renderer* NativeRenderer() const;

    // The last frame drawn (the one being drawn, inside BeginFrame/Present).
    Platform::Image ReadPixels() const;
    // PNG of the same; false with a console error when it cannot be written.
    bool SaveScreenshot(const std::string& path,
                        Platform::PngEncoding encoding = Platform::PngEncoding::Small) const;

private:
    struct Native;
    void Dispatch(const Event& event);
    void UpdateSize();
    void MakeFrameTexture();

    std::unique_ptr<Native> native;
    std::shared_ptr<Internal::RendererState> state;
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<class Texture> frame;
    bool headless = false;
    bool open = true;
    int width = 0;
    int height = 0;
    struct ListenerEntry {
        ListenerId id;
        Listener listener;
    };
    std::vector<ListenerEntry> listeners;
    ListenerId nextListenerId = 1;
};

}  // namespace Engine::Render
