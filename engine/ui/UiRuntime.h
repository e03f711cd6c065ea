#pragma once
#include "engine/render/Event.h"

#include <cstddef>

namespace Engine::Render {
class Window;
}

namespace Engine::Ui {

class Panel;

// Connects every panel to a window: platform events go to the panels (pointer events to the top panel
// with an element under the pointer, the release to the panel that had the press, keys and text to
// the panel with the focus), Update restyles and lays the panels out at the window's size, Render
// draws them in sorting order. The frame loop calls Update then Render each frame. Main thread only.
class UiRuntime final {
public:
    explicit UiRuntime(Render::Window& window);
    ~UiRuntime();
    UiRuntime(const UiRuntime&) = delete;
    UiRuntime& operator=(const UiRuntime&) = delete;

    void Update();
    void Render();

    // Whether the UI used the event (a pointer over an element, a key for a focused element).
    bool HandleEvent(const Render::Event& event);
    // Whether the last pointer event was over one of the UI's elements: input for the game may ignore it.
    bool IsPointerOverUi() const { return pointerOverUi; }

    Render::Window& GetWindow() { return window; }

private:
    Render::Window& window;
    std::size_t listenerId = 0;
    Panel* pressPanel = nullptr;
    bool pointerOverUi = false;
};

}  // namespace Engine::Ui
