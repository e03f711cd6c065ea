/*
 * Turns touches on the action buttons into presses of virtual gamepad buttons, which are created
 * in OnEnable and destroyed in OnDisable. Show and Hide only switch the object's active state.
 */
#include "game/screens/Responsive/MobileButtonsUIController.h"

#include "engine/input/VirtualButton.h"
#include "engine/scene/GameObject.h"

namespace Ui::Control {

namespace {

// Indexed by the value of Button, so the order must follow the enum: Use is 2 and takes the third
// path. Reordering one without the other would make a touch press another action's control.
constexpr std::array<const char*, MobileButtonsUIController::BUTTON_COUNT> CONTROL_PATHS{
    "<Gamepad>/buttonWest",
    "<Gamepad>/buttonSouth",
    "<Gamepad>/buttonEast",
    "<Gamepad>/buttonNorth",
};

}  // namespace

MobileButtonsUIController::MobileButtonsUIController() = default;
MobileButtonsUIController::~MobileButtonsUIController() = default;

void MobileButtonsUIController::Show() {
    gameObject().SetActive(true);
}

void MobileButtonsUIController::Hide() {
    gameObject().SetActive(false);
}

void MobileButtonsUIController::SetPressed(Button button, bool down) {
    const auto index = static_cast<std::size_t>(button);
    // The range test comes first so that a bad cast never indexes the array; the null test covers
    // the time while disabled.
    if (index < BUTTON_COUNT && buttons[index]) {
        buttons[index]->SetPressed(down);
    }
}

bool MobileButtonsUIController::IsPressed(Button button) const {
    const auto index = static_cast<std::size_t>(button);
    return index < BUTTON_COUNT && buttons[index] && buttons[index]->IsPressed();
}

void MobileButtonsUIController::OnEnable() {
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i) {
        buttons[i] = std::make_unique<Engine::Input::VirtualButton>(CONTROL_PATHS[i]);
    }
}

void MobileButtonsUIController::OnDisable() {
    // Destroying the buttons lets go of them: a hidden button never stays held down.
    for (auto& button : buttons) {
        button.reset();
    }
}

}  // namespace Ui::Control
