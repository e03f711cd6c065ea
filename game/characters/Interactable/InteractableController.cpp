/*
 * Remembers one interactable and forwards Use to it: the input event or StartUsing leads to
 * UseCurrentInteractable, which does nothing while none is set.
 */
#include "game/characters/Interactable/InteractableController.h"

#include "game/characters/Input/PlayerInput.h"
#include "game/characters/interfaces/IInteractable.h"

namespace Interactable {

InteractableController::InteractableController(Interfaces::IControllableCharacter* owner,
                                               Characters::PlayerInput* ownerInput)
    : character(owner), input(ownerInput) {
    if (input != nullptr) {
        // The handler captures this, so the destructor has to unsubscribe it before the object
        // goes.
        useHandler =
            input->Environment().Use().Started().Add([this](const auto&) { UseCurrentInteractable(); });
    }
}

InteractableController::~InteractableController() {
    // The input is used once more here, so it has to outlive the controller.
    if (input != nullptr) {
        input->Environment().Use().Started().Remove(useHandler);
    }
}

void InteractableController::UseCurrentInteractable() {
    if (currentInteractable != nullptr) {
        currentInteractable->Interact("Use");
    }
}

void InteractableController::UnsetCurrentInteractable(const Interfaces::IInteractable& interactable) {
    // After entering A and then B, leaving A compares A with B and keeps B.
    if (currentInteractable == &interactable) {
        currentInteractable = nullptr;
    }
}

}  // namespace Interactable
