#pragma once
#include "engine/input/InputDevice.h"
#include "engine/input/Key.h"

namespace Engine::Input {

// A keyboard by physical keys. For direct polling outside the action maps:
//   if (auto* keyboard = Keyboard::Current(); keyboard && keyboard->WasPressedThisFrame(Key::Tab)) ...
class Keyboard final : public InputDevice {
public:
    static constexpr DeviceLayout LAYOUT = DeviceLayout::Keyboard;

    Keyboard(int deviceId, std::string deviceName, bool isVirtual);

    // The keyboard used or added last, or null when there is none.
    static Keyboard* Current();

    bool IsPressed(Key key) const { return Valid(key) && SlotPressed(static_cast<int>(key)); }
    bool WasPressedThisFrame(Key key) const {
        return Valid(key) && SlotPressedThisFrame(static_cast<int>(key));
    }
    bool WasReleasedThisFrame(Key key) const {
        return Valid(key) && SlotReleasedThisFrame(static_cast<int>(key));
    }
    using InputDevice::IsPressed;
    using InputDevice::WasPressedThisFrame;
    using InputDevice::WasReleasedThisFrame;

    // Hands a key press or release to the next InputSystem::Update (virtual keyboards, tests).
    void QueueKey(Key key, bool down);

private:
    static bool Valid(Key key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < KEY_SLOT_COUNT; }
};

}  // namespace Engine::Input
