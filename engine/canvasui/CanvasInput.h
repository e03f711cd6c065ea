#pragma once
#include "engine/canvas/PointerTracker.h"
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace Engine::Events {
class IEventSource;
struct Event;
}  // namespace Engine::Events

namespace Engine::CanvasUi {

class Button;
class InputField;

// Brings mouse, touch and keys to the canvas elements. A pointer that goes down and comes up over the
// same button clicks it; over an input field it focuses the field, and a press anywhere else ends the
// editing. Typed text and Backspace go to the focused field, Return ends its editing. `pointerTaken`,
// when given, is asked at each press: true leaves the press to a layer drawn over the canvas (the
// markup UI). Positions are output pixels. Main thread only.
class CanvasInput final {
public:
    // Listens to the source until destroyed; the source must outlive it.
    explicit CanvasInput(Events::IEventSource& source, std::function<bool()> pointerTaken = {});
    ~CanvasInput();
    CanvasInput(const CanvasInput&) = delete;
    CanvasInput& operator=(const CanvasInput&) = delete;

    // The size the events' positions refer to (the window's drawable size).
    void SetOutputSize(int width, int height);

private:
    struct Target {
        Scene::Ref<Button> button;
        Scene::Ref<InputField> field;
    };

    Target TargetAt(Vector2 at) const;
    void Pressed(std::int64_t pointer, Vector2 at);
    void Released(std::int64_t pointer, Vector2 at);
    void HandleKeys(const Events::Event& event);

    Events::IEventSource& events;
    Engine::Canvas::PointerTracker pointers;
    std::size_t keyListener = 0;
    Vector2Int outputSize{0, 0};
    std::map<std::int64_t, Target> pressed;
    Scene::Ref<InputField> focused;
};

}  // namespace Engine::CanvasUi
