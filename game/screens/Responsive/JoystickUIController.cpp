/*
 * Forwards deflections to a virtual stick that exists only from OnEnable to OnDisable. Show and
 * Hide reach those hooks by switching the object's active state, and the methods between them test
 * the pointer first, so a hidden joystick drops input and reads zero.
 */
#include "game/screens/Responsive/JoystickUIController.h"

#include "engine/input/VirtualStick.h"
#include "engine/scene/GameObject.h"

namespace Ui::Control {

JoystickUIController::JoystickUIController() = default;
// Defined here, where VirtualStick is a complete type, because the unique_ptr member needs that to
// delete it.
JoystickUIController::~JoystickUIController() = default;

void JoystickUIController::Show() {
    gameObject().SetActive(true);
}

void JoystickUIController::Hide() {
    gameObject().SetActive(false);
}

void JoystickUIController::SetDeflection(Engine::Vector2 deflection) {
    if (stick) {
        stick->SetValue(deflection);
    }
}

Engine::Vector2 JoystickUIController::Deflection() const {
    return stick ? stick->Value() : Engine::Vector2{};
}

void JoystickUIController::ReleaseStick() {
    if (stick) {
        stick->Release();
    }
}

void JoystickUIController::OnEnable() {
    stick = std::make_unique<Engine::Input::VirtualStick>("<Gamepad>/leftStick");
}

void JoystickUIController::OnDisable() {
    // Destroying the stick lets go of it, so a hidden joystick never holds the player moving.
    stick.reset();
}

}  // namespace Ui::Control
