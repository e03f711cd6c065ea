/*
 * Turns platform events into slot writes on input devices and replays them in arrival order once
 * per update. HandleEvent and QueueWrites append to one queue; Update takes that queue, applies
 * each entry to its device and, where a slot changed or a device went away, has the registered
 * assets evaluate again. All state sits in one State object fetched from the current runtime.
 * Queue entries, the current-device table, the gamepad map and the virtual shares refer to devices
 * by id, so an id whose device is gone is looked up to null and skipped.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Runtime.h"
#include "engine/events/EventSource.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/Key.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace Engine::Input {
namespace {

// One queue entry: either a batch of writes for a device or, with removeDevice set, its removal,
// in which case the writes are not looked at. A batch is applied whole before the assets are
// evaluated, so handlers don't see half of it.
struct QueuedEvent {
    int deviceId = 0;
    bool removeDevice = false;
    std::vector<InputDevice::SlotWrite> writes;
};

// The virtual device that on-screen controls of one layout share. With holders at 0 the deviceId
// means nothing.
struct VirtualShare {
    int deviceId = 0;
    int holders = 0;
};

struct State {
    std::vector<std::unique_ptr<InputDevice>> devices;
    // Ids count up from 1, which leaves 0 free to mean "no device" in the current table.
    int nextDeviceId = 1;
    std::vector<QueuedEvent> queue;
    std::uint64_t updateCount = 0;
    std::vector<std::weak_ptr<InputActionAsset>> assets;
    // Device id per layout, indexed by LayoutIndex, 0 when there is none. A further layout needs
    // larger arrays here and in virtualShares.
    std::array<int, 3> current{};
    // Maps the controller id carried by an event's which field to our own device id.
    std::unordered_map<std::int32_t, int> gamepadByPlatformId;
    std::array<VirtualShare, 3> virtualShares{};
    Events::IEventSource* window = nullptr;
    std::size_t listenerId = 0;
};

// The reference belongs to the current runtime, so fetch it again rather than keeping it across a
// change of runtime.
State& S() {
    return Engine::Runtime::Current().Get<State>();
}

std::size_t LayoutIndex(DeviceLayout layout) {
    return static_cast<std::size_t>(layout);
}

// The platform layer's game-controller button numbers, in its order, as gamepad buttons.
constexpr int CONTROLLER_BUTTONS[] = {
    static_cast<int>(GamepadButton::South),
    static_cast<int>(GamepadButton::East),
    static_cast<int>(GamepadButton::West),
    static_cast<int>(GamepadButton::North),
    static_cast<int>(GamepadButton::Select),
    -1,  // the guide button is the system's
    static_cast<int>(GamepadButton::Start),
    static_cast<int>(GamepadButton::LeftStickPress),
    static_cast<int>(GamepadButton::RightStickPress),
    static_cast<int>(GamepadButton::LeftShoulder),
    static_cast<int>(GamepadButton::RightShoulder),
    static_cast<int>(GamepadButton::DpadUp),
    static_cast<int>(GamepadButton::DpadDown),
    static_cast<int>(GamepadButton::DpadLeft),
    static_cast<int>(GamepadButton::DpadRight),
};

// The platform layer's controller axes: left x, left y, right x, right y (y down), left and right
// trigger (0..1).
struct AxisTarget {
    int slot;
    // -1 turns the platform's y down into y up: 0.5 down is stored as -0.5.
    float sign;
};
// Indexed by the event's axis number, so the order matters. HandleEvent tells sticks from triggers
// by slot number, with stick slots starting at LEFT_STICK_X_SLOT.
constexpr AxisTarget CONTROLLER_AXES[] = {
    {Gamepad::LEFT_STICK_X_SLOT, 1.0f},
    {Gamepad::LEFT_STICK_X_SLOT + 1, -1.0f},
    {Gamepad::RIGHT_STICK_X_SLOT, 1.0f},
    {Gamepad::RIGHT_STICK_X_SLOT + 1, -1.0f},
    {static_cast<int>(GamepadButton::LeftTrigger), 1.0f},
    {static_cast<int>(GamepadButton::RightTrigger), 1.0f},
};

// The physical key of a key event: its scancode, or, for events made without one (injected), the key
// that types the key code on a US layout.
Key KeyOf(const Events::Event& event) {
    // The scancode is cast straight to Key, so Key's values must keep the platform's scancode
    // numbering. The range check also keeps the result usable as a slot index.
    if (event.scancode > 0 && event.scancode < KEY_SLOT_COUNT) {
        return static_cast<Key>(event.scancode);
    }
    const auto code = static_cast<std::int32_t>(event.key);
    // A key code with this bit set holds a scancode in its other bits: 0x40000050 yields 0x50,
    // accepted if it is below KEY_SLOT_COUNT.
    constexpr std::int32_t SCANCODE_MASK = 0x40000000;
    if ((code & SCANCODE_MASK) != 0) {
        const std::int32_t scancode = code & ~SCANCODE_MASK;
        return scancode > 0 && scancode < KEY_SLOT_COUNT ? static_cast<Key>(scancode) : Key::None;
    }
    // Relies on the letter keys being numbered consecutively: 'c' gives Key::A + 2.
    if (code >= 'a' && code <= 'z') {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - 'a'));
    }
    // '3' gives Key::Digit1 + 2. Zero is outside this run and is handled in the switch.
    if (code >= '1' && code <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - '1'));
    }
    switch (code) {
        case '0':
            return Key::Digit0;
        case '\r':
            return Key::Enter;
        case 27:
            return Key::Escape;
        case '\b':
            return Key::Backspace;
        case '\t':
            return Key::Tab;
        case ' ':
            return Key::Space;
        case '-':
            return Key::Minus;
        case '=':
            return Key::Equals;
        case '[':
            return Key::LeftBracket;
        case ']':
            return Key::RightBracket;
        case '\\':
            return Key::Backslash;
        case ';':
            return Key::Semicolon;
        case '\'':
            return Key::Quote;
        case '`':
            return Key::Backquote;
        case ',':
            return Key::Comma;
        case '.':
            return Key::Period;
        case '/':
            return Key::Slash;
        case 127:
            return Key::Delete;
        // HandleEvent drops events that map to None, so an unknown key leaves no trace in the
        // queue.
        default:
            return Key::None;
    }
}

// Searches in the order devices were added, so with several matches the oldest wins.
InputDevice* FirstOf(DeviceLayout layout, bool wantVirtual) {
    for (const auto& device : S().devices) {
        if (device->Layout() == layout && device->IsVirtual() == wantVirtual) {
            return device.get();
        }
    }
    return nullptr;
}

// The real keyboard or mouse, added on first need (events handed in without Attach).
int RealDevice(DeviceLayout layout) {
    // An existing device is returned without becoming the current one; a new one becomes current
    // through AddDevice.
    if (InputDevice* device = FirstOf(layout, false)) {
        return device->Id();
    }
    return InputSystem::AddDevice(layout, std::string(InputLayout::Name(layout)), false).Id();
}

// The id is not checked here. Update looks it up when the entry's turn comes and skips entries
// whose device no longer exists.
void Queue(int deviceId, std::vector<InputDevice::SlotWrite> writes) {
    S().queue.push_back(QueuedEvent{deviceId, false, std::move(writes)});
}

// Destroys the device and clears its id from the gamepad map and the current table. An unknown id
// does nothing.
void EraseDevice(int deviceId) {
    State& s = S();
    auto& devices = s.devices;
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [deviceId](const auto& d) { return d->Id() == deviceId; });
    if (found == devices.end()) {
        return;
    }
    // Read the layout before the erase, which destroys the device.
    const DeviceLayout layout = (*found)->Layout();
    devices.erase(found);
    for (auto it = s.gamepadByPlatformId.begin(); it != s.gamepadByPlatformId.end();) {
        // erase returns the following element, so the loop header has no increment of its own.
        it = it->second == deviceId ? s.gamepadByPlatformId.erase(it) : std::next(it);
    }
    // Only the loss of the current device picks a successor: the most recently added one of that
    // layout. With gamepads 3, 5 and 7 and 7 removed, 5 becomes current, even if 3 was used later
    // than 5. With none left the entry stays 0.
    if (s.current[LayoutIndex(layout)] == deviceId) {
        s.current[LayoutIndex(layout)] = 0;
        for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
            if ((*it)->Layout() == layout) {
                s.current[LayoutIndex(layout)] = (*it)->Id();
                break;
            }
        }
    }
}

// Has every live asset evaluate, passing on the layout that changed, or nullopt for the general
// pass at the start of an update. Expired assets are dropped from the list first.
void EvaluateAll(std::optional<DeviceLayout> changed) {
    auto& assets = S().assets;
    assets.erase(
        std::remove_if(assets.begin(), assets.end(), [](const auto& weak) { return weak.expired(); }),
        assets.end());
    // Handlers run inside Evaluate and may register assets or let go of them. The strong
    // references keep each asset alive through the pass, and iterating a copy keeps the loop valid
    // when the list grows; an asset added meanwhile waits for the next pass.
    std::vector<std::shared_ptr<InputActionAsset>> snapshot;
    snapshot.reserve(assets.size());
    for (const auto& weak : assets) {
        if (auto asset = weak.lock()) {
            snapshot.push_back(std::move(asset));
        }
    }
    for (const auto& asset : snapshot) {
        asset->Evaluate(changed);
    }
}

}  // namespace

void InputSystem::Attach(Events::IEventSource& window) {
    Detach();
    State& s = S();
    s.window = &window;
    // The returned id is the only handle for removing the listener, so it is kept for Detach.
    s.listenerId = window.AddEventListener([](const Events::Event& event) { HandleEvent(event); });
    RealDevice(DeviceLayout::Keyboard);
    RealDevice(DeviceLayout::Mouse);
}

// Stops listening but keeps the devices and whatever is already queued. Calling it while detached
// does nothing.
void InputSystem::Detach() {
    State& s = S();
    if (s.window != nullptr) {
        s.window->RemoveEventListener(s.listenerId);
        s.window = nullptr;
        s.listenerId = 0;
    }
}

void InputSystem::HandleEvent(const Events::Event& event) {
    using Events::EventType;
    State& s = S();
    switch (event.type) {
        case EventType::KeyDown:
        case EventType::KeyUp: {
            // Auto-repeat says nothing new about a key that is already down.
            if (event.repeat) {
                return;
            }
            const Key key = KeyOf(event);
            if (key != Key::None) {
                Queue(RealDevice(DeviceLayout::Keyboard),
                      {{static_cast<int>(key), event.type == EventType::KeyDown ? 1.0f : 0.0f}});
            }
            return;
        }
        case EventType::MouseMove:
            // Position is absolute, so the last move stands. The delta writes carry the flag that
            // makes them add up: moves of 3 and 4 in one update leave 7.
            Queue(RealDevice(DeviceLayout::Mouse), {{Mouse::POSITION_X_SLOT, event.x},
                                                    {Mouse::POSITION_X_SLOT + 1, event.y},
                                                    {Mouse::DELTA_X_SLOT, event.dx, true},
                                                    {Mouse::DELTA_X_SLOT + 1, event.dy, true}});
            return;
        case EventType::MouseButtonDown:
        case EventType::MouseButtonUp: {
            // The slot is the button's number in Mouse::Button; a None event returns before
            // anything is queued.
            int slot = -1;
            switch (event.button) {
                case Events::MouseButton::Left:
                    slot = static_cast<int>(Mouse::Button::Left);
                    break;
                case Events::MouseButton::Right:
                    slot = static_cast<int>(Mouse::Button::Right);
                    break;
                case Events::MouseButton::Middle:
                    slot = static_cast<int>(Mouse::Button::Middle);
                    break;
                case Events::MouseButton::None:
                    return;
            }
            const float down = event.type == EventType::MouseButtonDown ? 1.0f : 0.0f;
            // The position travels in the same batch as the button, so a handler reacting to the
            // click reads where it happened.
            Queue(RealDevice(DeviceLayout::Mouse),
                  {{Mouse::POSITION_X_SLOT, event.x}, {Mouse::POSITION_X_SLOT + 1, event.y}, {slot, down}});
            return;
        }
        case EventType::MouseWheel:
            Queue(RealDevice(DeviceLayout::Mouse), {{Mouse::SCROLL_X_SLOT, event.wheelX, true},
                                                    {Mouse::SCROLL_X_SLOT + 1, event.wheelY, true}});
            return;
        case EventType::ControllerAdded: {
            if (s.gamepadByPlatformId.count(event.which) != 0) {
                return;
            }
            // Built here rather than through AddDevice because the gamepad also takes the platform
            // id. It exists at once, so button and axis events that arrive before the next Update
            // already find it in the map.
            const int id = s.nextDeviceId++;
            s.devices.push_back(std::make_unique<Gamepad>(id, "Gamepad", false, event.which));
            s.gamepadByPlatformId[event.which] = id;
            s.current[LayoutIndex(DeviceLayout::Gamepad)] = id;
            return;
        }
        case EventType::ControllerRemoved: {
            const auto found = s.gamepadByPlatformId.find(event.which);
            if (found != s.gamepadByPlatformId.end()) {
                // Removal goes through the queue so that input which arrived before the unplugging
                // is still applied first.
                s.queue.push_back(QueuedEvent{found->second, true, {}});
            }
            return;
        }
        case EventType::ControllerButtonDown:
        case EventType::ControllerButtonUp: {
            const auto found = s.gamepadByPlatformId.find(event.which);
            const int button = event.controllerButton;
            // The range is tested before the table is read; an entry of -1 marks a button that is
            // not passed on.
            if (found == s.gamepadByPlatformId.end() || button < 0 ||
                button >= static_cast<int>(std::size(CONTROLLER_BUTTONS)) || CONTROLLER_BUTTONS[button] < 0) {
                return;
            }
            Queue(found->second, {{CONTROLLER_BUTTONS[button],
                                   event.type == EventType::ControllerButtonDown ? 1.0f : 0.0f}});
            return;
        }
        case EventType::ControllerAxis: {
            const auto found = s.gamepadByPlatformId.find(event.which);
            if (found == s.gamepadByPlatformId.end() || event.axis < 0 ||
                event.axis >= static_cast<int>(std::size(CONTROLLER_AXES))) {
                return;
            }
            const AxisTarget target = CONTROLLER_AXES[event.axis];
            // Sticks keep their sign and triggers do not: a left stick y of 1.2 becomes 1 and is
            // queued as -1, while a trigger at -0.1 becomes 0.
            const float value = target.slot >= Gamepad::LEFT_STICK_X_SLOT
                                    ? std::clamp(event.value, -1.0f, 1.0f)
                                    : std::clamp(event.value, 0.0f, 1.0f);
            Queue(found->second, {{target.slot, target.sign * value}});
            return;
        }
        default:
            return;
    }
}

// The order matters: number the update, zero the per-update mouse slots, evaluate once, then apply
// the queue. Zeroing after the queue would wipe the motion just applied.
void InputSystem::Update() {
    State& s = S();
    // Raised first because every write below is stamped with this number.
    ++s.updateCount;
    // Pointer motion and scroll are per update.
    for (const auto& device : s.devices) {
        if (device->Layout() == DeviceLayout::Mouse) {
            for (const int slot : {Mouse::DELTA_X_SLOT, Mouse::DELTA_X_SLOT + 1, Mouse::SCROLL_X_SLOT,
                                   Mouse::SCROLL_X_SLOT + 1}) {
                // A write without the additive flag sets the slot, so this clears what the last
                // update summed up.
                device->ApplyWrite({slot, 0.0f}, s.updateCount);
            }
        }
    }
    // Initial state checks of newly enabled actions, hidden bindings, removed devices.
    EvaluateAll(std::nullopt);
    // Events queued by handlers of this update wait for the next one.
    std::vector<QueuedEvent> pending;
    // Swapping with an empty vector empties the queue and leaves the loop a list that handlers
    // can't append to.
    pending.swap(s.queue);
    for (const QueuedEvent& event : pending) {
        // Looked up anew for each entry, since handlers run by an earlier entry may have removed
        // the device.
        InputDevice* device = FindDevice(event.deviceId);
        if (device == nullptr) {
            continue;
        }
        // Kept in a local because EraseDevice destroys the device before the layout is needed.
        const DeviceLayout layout = device->Layout();
        if (event.removeDevice) {
            EraseDevice(event.deviceId);
            EvaluateAll(layout);
            continue;
        }
        bool changed = false;
        for (const auto& write : event.writes) {
            // ApplyWrite stands left of the || on purpose: the other way round, the first change
            // would short-circuit the remaining writes away.
            changed = device->ApplyWrite(write, s.updateCount) || changed;
        }
        if (changed) {
            // Set before the evaluation, so handlers asking for the current device get the one
            // that triggered them. Writes that change nothing don't switch devices.
            s.current[LayoutIndex(layout)] = event.deviceId;
            EvaluateAll(layout);
        }
    }
}

std::uint64_t InputSystem::UpdateCount() {
    return S().updateCount;
}

// The new device becomes current at once, before it has any input. The reference stays valid until
// the device is removed, because the list holds pointers and its growth doesn't move the devices.
InputDevice& InputSystem::AddDevice(DeviceLayout layout, std::string name, bool isVirtual) {
    State& s = S();
    const int id = s.nextDeviceId++;
    std::unique_ptr<InputDevice> device;
    switch (layout) {
        case DeviceLayout::Keyboard:
            device = std::make_unique<Keyboard>(id, std::move(name), isVirtual);
            break;
        case DeviceLayout::Mouse:
            device = std::make_unique<Mouse>(id, std::move(name), isVirtual);
            break;
        case DeviceLayout::Gamepad:
            device = std::make_unique<Gamepad>(id, std::move(name), isVirtual);
            break;
    }
    s.devices.push_back(std::move(device));
    s.current[LayoutIndex(layout)] = id;
    return *s.devices.back();
}

// Destroys the device immediately, so the caller's reference is dead afterwards. Writes still
// queued for it are skipped by Update.
void InputSystem::RemoveDevice(InputDevice& device) {
    EraseDevice(device.Id());
}

InputDevice* InputSystem::FindDevice(int deviceId) {
    for (const auto& device : S().devices) {
        if (device->Id() == deviceId) {
            return device.get();
        }
    }
    return nullptr;
}

// The vector is a copy, so it survives changes to the device list, but its pointers die with their
// devices.
std::vector<InputDevice*> InputSystem::Devices() {
    std::vector<InputDevice*> result;
    for (const auto& device : S().devices) {
        result.push_back(device.get());
    }
    return result;
}

// This is the live list: adding or removing a device while iterating it invalidates the iteration.
const std::vector<std::unique_ptr<InputDevice>>& InputSystem::DeviceList() {
    return S().devices;
}

InputDevice* InputSystem::Current(DeviceLayout layout) {
    const int id = S().current[LayoutIndex(layout)];
    return id == 0 ? nullptr : FindDevice(id);
}

void InputSystem::QueueWrites(int deviceId, std::vector<InputDevice::SlotWrite> writes) {
    Queue(deviceId, std::move(writes));
}

void InputSystem::RegisterAsset(const std::weak_ptr<InputActionAsset>& asset) {
    auto& assets = S().assets;
    // Two weak pointers are the same asset when neither orders before the other by owner. This
    // needs no lock, and it keeps an asset registered twice from being evaluated twice per pass.
    const bool known = std::any_of(assets.begin(), assets.end(), [&](const auto& weak) {
        return !weak.owner_before(asset) && !asset.owner_before(weak);
    });
    if (!known) {
        assets.push_back(asset);
    }
}

InputDevice& InputSystem::AcquireVirtualDevice(DeviceLayout layout) {
    VirtualShare& share = S().virtualShares[LayoutIndex(layout)];
    // The first control of a layout creates the device; a second finds it and only raises the
    // count, giving one device with 2 holders.
    InputDevice* device = share.holders > 0 ? FindDevice(share.deviceId) : nullptr;
    if (device == nullptr) {
        device = &AddDevice(layout, "OnScreen" + std::string(InputLayout::Name(layout)), true);
        share = VirtualShare{device->Id(), 0};
    }
    ++share.holders;
    return *device;
}

void InputSystem::ReleaseVirtualDevice(DeviceLayout layout) {
    VirtualShare& share = S().virtualShares[LayoutIndex(layout)];
    // A release without a holder is ignored, so the count can't go negative.
    if (share.holders == 0) {
        return;
    }
    // Going from 2 to 1 keeps the device for the other control; going from 1 to 0 erases it at
    // once and resets the share.
    if (--share.holders == 0) {
        EraseDevice(share.deviceId);
        share = VirtualShare{};
    }
}

}  // namespace Engine::Input
