#pragma once
#include "engine/core/Math.h"
#include "engine/input/InputLayout.h"

#include <string>
#include <string_view>

namespace Engine::Input {

// An on-screen stick: writes its value into a 2D control of a virtual device ("<Gamepad>/leftStick" by
// default), so the bindings that read a real gamepad's stick read it too. All on-screen controls of
// one layout share one virtual device, which exists while any of them does. Values apply at the next
// InputSystem::Update. Main thread only.
class VirtualStick final {
public:
    // Throws std::invalid_argument when the path names no 2D control.
    explicit VirtualStick(std::string_view controlPath = "<Gamepad>/leftStick");
    // Lets go of the stick and of its share of the device.
    ~VirtualStick();
    VirtualStick(const VirtualStick&) = delete;
    VirtualStick& operator=(const VirtualStick&) = delete;

    // The stick's deflection; longer than 1 is cut to length 1.
    void SetValue(Vector2 deflection);
    void Release() { SetValue({}); }
    Vector2 Value() const { return value; }

private:
    DeviceLayout layout;
    std::string control;
    int deviceId;
    Vector2 value;
};

}  // namespace Engine::Input
