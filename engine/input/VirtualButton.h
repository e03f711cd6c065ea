#pragma once
#include "engine/input/InputLayout.h"

#include <string>
#include <string_view>

namespace Engine::Input {

// An on-screen button: presses a button control of a virtual device ("<Gamepad>/buttonSouth"),
// shared as a VirtualStick's is (one virtual device per layout).
class VirtualButton final {
public:
    // Throws std::invalid_argument when the path names no scalar control.
    explicit VirtualButton(std::string_view controlPath);
    ~VirtualButton();
    VirtualButton(const VirtualButton&) = delete;
    VirtualButton& operator=(const VirtualButton&) = delete;

    void SetPressed(bool down);
    void Press() { SetPressed(true); }
    void Release() { SetPressed(false); }
    bool IsPressed() const { return pressed; }

private:
    DeviceLayout layout;
    std::string control;
    int deviceId;
    bool pressed = false;
};

}  // namespace Engine::Input
