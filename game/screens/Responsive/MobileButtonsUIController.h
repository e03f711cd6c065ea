#pragma once
#include "engine/scene/Component.h"

#include <array>
#include <cstddef>
#include <memory>

namespace Engine::Input {
class VirtualButton;
}

namespace Ui::Control {

// The on-screen action buttons of the canvas UI. While its object is active each button owns a
// virtual gamepad button, the one the action's gamepad binding reads (Attack: west, Run: south, Use:
// east, Inventory: north); deactivation releases them all. Show and Hide activate and deactivate its
// own object.
class MobileButtonsUIController final : public Engine::Scene::Component {
public:
    enum class Button : std::size_t { Attack, Run, Use, Inventory };
    static constexpr std::size_t BUTTON_COUNT = 4;

    MobileButtonsUIController();
    ~MobileButtonsUIController() override;

    void Show();
    void Hide();

    // A touch going down on (or lifting from) a button; ignored while hidden.
    void SetPressed(Button button, bool down);
    bool IsPressed(Button button) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::array<std::unique_ptr<Engine::Input::VirtualButton>, BUTTON_COUNT> buttons;
};

}  // namespace Ui::Control
