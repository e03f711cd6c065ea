#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Engine::Input {
class VirtualStick;
}

namespace Ui::Control {

// The on-screen joystick of the canvas UI. While its object is active it owns a virtual stick on the
// gamepad's left stick, so the movement bindings read the on-screen deflection as they read a real
// pad; deactivation lets go of it. Show and Hide activate and deactivate its own object.
class JoystickUIController final : public Engine::Scene::Component {
public:
    JoystickUIController();
    ~JoystickUIController() override;

    void Show();
    void Hide();

    // The player's drag on the stick (length up to 1); ignored while hidden.
    void SetDeflection(Engine::Vector2 deflection);
    void ReleaseStick();
    // The stick's current deflection (zero while hidden).
    Engine::Vector2 Deflection() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<Engine::Input::VirtualStick> stick;
};

}  // namespace Ui::Control
