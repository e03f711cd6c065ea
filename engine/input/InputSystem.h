#pragma once
#include "engine/events/Event.h"
#include "engine/input/InputDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Events {
class IEventSource;
}

namespace Engine::Input {

class InputActionAsset;

// The input state of the engine runtime: the devices, the platform events waiting to be applied, and the
// assets whose actions are enabled. Platform events (from the window's listener, or handed in by
// HandleEvent) and values queued on virtual devices wait until Update, which the frame loop calls once
// per frame right after the platform events: it applies them in arrival order and, after each, lets
// every enabled action re-read its bindings and call its handlers. Main thread only.
class InputSystem final {
public:
    // Listens to the window's events and adds the keyboard and the mouse. The window must outlive the
    // attachment: call Detach before destroying it. Attaching again detaches first.
    static void Attach(Events::IEventSource& window);
    static void Detach();

    // Queues what a platform event means for the devices: keys, mouse, game controllers (a connected
    // controller becomes a gamepad at once; one unplugged is removed in order with its events).
    static void HandleEvent(const Events::Event& event);

    // One input update: the frame's queued state, the callbacks, the "this frame" flags.
    static void Update();
    // How many updates have run (0 before the first).
    static std::uint64_t UpdateCount();

    // Adds a device (a virtual one unless stated): tests and code-fed controls.
    static InputDevice& AddDevice(DeviceLayout layout, std::string name, bool isVirtual = true);
    template <typename T>
    static T& AddDevice(std::string name, bool isVirtual = true) {
        return static_cast<T&>(AddDevice(T::LAYOUT, std::move(name), isVirtual));
    }
    // Removes a device at once; actions it was driving are cancelled by the next update.
    static void RemoveDevice(InputDevice& device);
    static InputDevice* FindDevice(int deviceId);
    static std::vector<InputDevice*> Devices();
    static const std::vector<std::unique_ptr<InputDevice>>& DeviceList();
    // The device of that layout used or added last, or null.
    static InputDevice* Current(DeviceLayout layout);

    // For the devices: state writes applied at the next update.
    static void QueueWrites(int deviceId, std::vector<InputDevice::SlotWrite> writes);
    // For the assets: evaluated after every state change while registered (a weak reference).
    static void RegisterAsset(const std::weak_ptr<InputActionAsset>& asset);
    // For on-screen controls: all controls of one layout share one virtual device, which exists while
    // any of them holds it.
    static InputDevice& AcquireVirtualDevice(DeviceLayout layout);
    static void ReleaseVirtualDevice(DeviceLayout layout);
};

}  // namespace Engine::Input
