#pragma once
#include "engine/input/ActionEvent.h"

namespace Characters {
class PlayerInput;
}
namespace Interfaces {
class IControllableCharacter;
class IInteractable;
}  // namespace Interfaces

namespace Interactable {

// The one interactable a character may use now. Trigger areas set it on entry and clear it on exit; an
// interactable must clear itself before it goes away (the controller does not own it). With an input,
// the Use action interacts with the current one. Main thread only.
class InteractableController final {
public:
    // Subscribes Use (started) of the input when given; the subscription ends with the controller.
    InteractableController(Interfaces::IControllableCharacter* character, Characters::PlayerInput* input);
    ~InteractableController();
    InteractableController(const InteractableController&) = delete;
    InteractableController& operator=(const InteractableController&) = delete;

    // Interact("Use") on the current interactable, if any.
    void UseCurrentInteractable();
    void StartUsing() { UseCurrentInteractable(); }
    // Replaces whatever was current.
    void SetCurrentInteractable(Interfaces::IInteractable& interactable) {
        currentInteractable = &interactable;
    }
    // Clears the current interactable only when it is this one: leaving one area never clears the
    // interactable that another area made current since.
    void UnsetCurrentInteractable(const Interfaces::IInteractable& interactable);
    bool CanInteract() const { return currentInteractable != nullptr; }
    Interfaces::IInteractable* CurrentInteractable() const { return currentInteractable; }

private:
    Interfaces::IControllableCharacter* character;
    Characters::PlayerInput* input;
    Interfaces::IInteractable* currentInteractable = nullptr;
    Engine::Input::ActionEvent::HandlerId useHandler = 0;
};

}  // namespace Interactable
