#pragma once
#include "engine/core/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace Engine::Events {
class IEventSource;
struct Event;
}  // namespace Engine::Events

namespace Engine::Render {
class Renderer;
}

namespace Ui::Control {

// The on-screen joystick and action buttons as the player sees and touches them, over the world and
// under the UI. A pointer (a finger, or the mouse's left button) that goes down on the joystick's pad
// drags its stick until it lifts; one that goes down on a button holds that button until it lifts.
// They act on the active JoystickUIController and MobileButtonsUIController of the scene, and are
// drawn only while those are active. Positions are output pixels. Main thread only.
class MobileControls final {
public:
    struct Circle {
        Engine::Vector2 centre;
        float radius = 0.0f;

        bool Contains(Engine::Vector2 point) const;
    };
    // The pad in the lower left, the four buttons (Attack, Run, Use, Inventory) in the lower right,
    // sized by the shorter side of the output.
    struct Layout {
        Circle pad;
        std::array<Circle, 4> buttons;
    };
    static Layout LayoutFor(int width, int height);

    // Listens to the source's pointer events until destroyed; the source must outlive it.
    explicit MobileControls(Engine::Events::IEventSource& source);
    ~MobileControls();
    MobileControls(const MobileControls&) = delete;
    MobileControls& operator=(const MobileControls&) = delete;

    // The size the events' positions refer to (the window's drawable size).
    void SetOutputSize(int width, int height);
    void HandleEvent(const Engine::Events::Event& event);
    void Draw(Engine::Render::Renderer& renderer) const;

private:
    // What a pointer holds: the stick, a button (by index), or nothing.
    static constexpr int STICK = -1;
    static constexpr std::int64_t MOUSE = -1;

    void PointerDown(std::int64_t pointer, Engine::Vector2 at);
    void PointerMove(std::int64_t pointer, Engine::Vector2 at);
    void PointerUp(std::int64_t pointer);

    Engine::Events::IEventSource& events;
    std::size_t listener = 0;
    Layout layout;
    std::map<std::int64_t, int> held;
};

}  // namespace Ui::Control
