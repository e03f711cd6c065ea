/*
 * Turns pointer and key events into clicks, focus and typing. Pressed stores what lay under each
 * pointer, Released looks again and acts only when both finds agree, and HandleKeys serves the
 * field kept in `focused`. Hits are laid out for outputSize, which starts at 0 by 0, so
 * SetOutputSize has to be called before pointers are used and after each change of size.
 */
#include "engine/canvasui/CanvasInput.h"

#include "engine/canvasui/Button.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/canvasui/InputField.h"
#include "engine/events/EventSource.h"
#include "engine/scene/GameObject.h"

namespace Engine::CanvasUi {

CanvasInput::CanvasInput(Events::IEventSource& source, std::function<bool()> pointerTaken)
    : events(source),
      pointers(source, {[this](std::int64_t pointer, Vector2 at) { Pressed(pointer, at); },
                        [this](std::int64_t pointer, Vector2 at) { Released(pointer, at); },
                        std::move(pointerTaken)}) {
    keyListener = events.AddEventListener([this](const Events::Event& event) { HandleKeys(event); });
}

CanvasInput::~CanvasInput() {
    events.RemoveEventListener(keyListener);
}

void CanvasInput::SetOutputSize(int width, int height) {
    outputSize = {width, height};
}

CanvasInput::Target CanvasInput::TargetAt(Vector2 at) const {
    Target target;
    if (Scene::GameObject* object = CanvasPass::ObjectAt(at, outputSize)) {
        // Parents are searched too, so a hit on a label inside a button finds the button.
        target.button = object->GetComponentInParent<Button>();
        target.field = object->GetComponentInParent<InputField>();
    }
    return target;
}

void CanvasInput::Pressed(std::int64_t pointer, Vector2 at) {
    Target target = TargetAt(at);
    if (InputField* editing = focused.Get(); editing != nullptr && target.field != editing) {
        // Cleared first, so `focused` is already empty while EndEdit runs.
        focused.Reset();
        editing->EndEdit();
    }
    pressed[pointer] = std::move(target);
}

void CanvasInput::Released(std::int64_t pointer, Vector2 at) {
    const auto found = pressed.find(pointer);
    if (found == pressed.end()) {
        return;
    }
    // Copied because the erase destroys the stored target.
    const Target down = found->second;
    pressed.erase(found);
    const Target up = TargetAt(at);
    // Without the null check, a press and a release that both miss every button would compare
    // equal.
    if (Button* button = down.button.Get(); button != nullptr && up.button == button) {
        button->Click();
    }
    if (InputField* field = down.field.Get(); field != nullptr && up.field == field) {
        field->Focus();
        // The field is remembered only if it really took the focus.
        if (field->IsFocused()) {
            focused = field;
        }
    }
}

void CanvasInput::HandleKeys(const Events::Event& event) {
    InputField* field = focused.Get();
    // The field can lose its focus without this class, and keys are then ignored.
    if (field == nullptr || !field->IsFocused()) {
        return;
    }
    if (event.type == Events::EventType::TextInput) {
        field->Type(event.text);
    } else if (event.type == Events::EventType::KeyDown) {
        if (event.key == Events::Key::Backspace) {
            field->DeleteBack();
        } else if (event.key == Events::Key::Return || event.key == Events::Key::KeypadEnter) {
            focused.Reset();
            field->EndEdit();
        }
    }
}

}  // namespace Engine::CanvasUi
