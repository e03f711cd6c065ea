/*
 * Turns the state of the input devices into started, performed and cancelled callbacks for one
 * action. Evaluate reads the active sources, keeps the most actuated reading, runs the processors
 * and stores the result; the pressed flag and then the phase logic for the action's type work from
 * those stored values. Phase changes during evaluation go through Fire, whose handlers may disable
 * or re-enable the action, so a caller with more to do checks its result first. The serial
 * counter, raised by Enable, Disable and Fire, is what reveals such a nested change.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Console.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"

#include <cmath>
#include <utility>

namespace Engine::Input {
namespace {

// Gives each layout its own bit, so a layout of value 2 gives 4. InputActionAsset::BuildBindings
// fills layoutMask with the same shift, and the two must agree.
unsigned LayoutBit(DeviceLayout layout) {
    return 1u << static_cast<unsigned>(layout);
}

}  // namespace

InputAction::InputAction(InputActionMap& owner, std::string actionName, std::string actionId,
                         InputActionType actionType, std::string controlType, bool checkInitialState,
                         std::vector<InputProcessor> actionProcessors)
    : map(&owner),
      name(std::move(actionName)),
      id(std::move(actionId)),
      type(actionType),
      expectedControlType(std::move(controlType)),
      // A value action always starts from the controls' current state.
      initialStateCheck(checkInitialState || actionType == InputActionType::Value),
      processors(std::move(actionProcessors)) {}

// Calls no handlers: it only records where the controls stand. A value action whose control is
// already held starts at the next Evaluate that reads it.
void InputAction::Enable() {
    if (enabled) {
        return;
    }
    InputActionAsset& asset = map->Asset();
    if (asset.IsDisposed()) {
        Console::Warning("Input: action \"" + map->Name() + "/" + name +
                         "\" of a disposed asset cannot be enabled");
        return;
    }
    enabled = true;
    phase = InputActionPhase::Waiting;
    // A handler that disables and then enables the action leaves enabled true again; only the
    // changed serial tells the Fire still on the stack to stop.
    ++serial;
    const Reading reading = Read();
    Store(reading);
    // Set without touching pressedUpdate, so a control held since before enabling counts as
    // pressed, but not as pressed this frame.
    pressed = reading.magnitude >= PRESS_POINT;
    awaitingZero = type == InputActionType::Button && !initialStateCheck && reading.magnitude > 0.0f;
    lastReportedValue = {};
    asset.RegisterWithSystem();
}

void InputAction::Disable() {
    if (!enabled) {
        return;
    }
    const bool inProgress = phase == InputActionPhase::Started || phase == InputActionPhase::Performed;
    enabled = false;
    // Zeroed before the cancelled handlers run, so they read zero from both the action and the
    // context.
    Store({});
    if (pressed) {
        pressed = false;
        releasedUpdate = InputSystem::UpdateCount();
    }
    awaitingZero = false;
    if (inProgress) {
        phase = InputActionPhase::Canceled;
        // If a handler enables the action again, the phase belongs to that new run and must not be
        // overwritten with Disabled below.
        const std::uint64_t mySerial = ++serial;
        canceled.Invoke(CallbackContext(*this, InputActionPhase::Canceled, value, scalar, magnitude));
        if (serial != mySerial) {
            return;  // a handler enabled the action again
        }
    }
    phase = InputActionPhase::Disabled;
    ++serial;
}

void InputAction::DisposeQuietly() {
    // The handlers go first, since Disable calls the cancelled ones for an action in progress.
    started.Clear();
    performed.Clear();
    canceled.Clear();
    Disable();
}

bool InputAction::WasPressedThisFrame() const {
    // Zero is ruled out because pressedUpdate also starts at 0: with a count of 0 the two would
    // match although nothing was pressed. The next two methods do the same.
    const std::uint64_t update = InputSystem::UpdateCount();
    return update != 0 && pressedUpdate == update;
}

bool InputAction::WasReleasedThisFrame() const {
    const std::uint64_t update = InputSystem::UpdateCount();
    return update != 0 && releasedUpdate == update;
}

bool InputAction::WasPerformedThisFrame() const {
    const std::uint64_t update = InputSystem::UpdateCount();
    return update != 0 && performedUpdate == update;
}

std::vector<InputBinding> InputAction::Bindings() const {
    std::vector<InputBinding> result;
    result.reserve(bindingIndices.size());
    for (const int index : bindingIndices) {
        result.push_back(map->Bindings()[static_cast<std::size_t>(index)]);
    }
    return result;
}

// Re-tests the bindings against the asset's mask; without a mask all of them pass. Parts are
// tested one by one, so a composite can stay active while some of its directions are muted.
void InputAction::RefreshBindingMask() {
    const std::optional<InputBinding>& mask = map->Asset().BindingMask();
    const auto passes = [&](int bindingIndex) {
        return !mask || map->Bindings()[static_cast<std::size_t>(bindingIndex)].Matches(*mask);
    };
    for (Source& source : sources) {
        if (!source.composite) {
            source.control.active = passes(source.control.bindingIndex);
            source.active = source.control.active;
            continue;
        }
        // A composite head carries no groups; the composite is active while any of its parts is.
        source.active = false;
        for (auto& part : source.parts) {
            for (ResolvedControl& control : part) {
                control.active = passes(control.bindingIndex);
                source.active = source.active || control.active;
            }
        }
    }
}

// Picks the strongest reading among the allowed devices of the control's layout. Magnitude
// decides, so -0.8 on one gamepad beats 0.5 on another and keeps its sign in scalar. The earlier
// device wins a tie, and with nothing actuated the result is a default, all-zero reading.
InputAction::Reading InputAction::ReadControl(const ResolvedControl& control) const {
    Reading best;
    const InputActionAsset& asset = map->Asset();
    const bool vector = InputLayout::IsVector(InputLayout::Of(control.layout).Control(control.control).kind);
    for (const auto& device : InputSystem::DeviceList()) {
        if (device->Layout() != control.layout || !asset.AllowsDevice(device->Id())) {
            continue;
        }
        Reading reading;
        reading.isVector = vector;
        if (vector) {
            reading.value = device->ReadVector2(control.control);
            reading.scalar = reading.value.Magnitude();
            reading.magnitude = reading.scalar;
        } else {
            reading.scalar = device->ReadFloat(control.control);
            reading.value = {reading.scalar, 0.0f};
            reading.magnitude = std::fabs(reading.scalar);
        }
        if (reading.magnitude > best.magnitude) {
            best = reading;
        }
    }
    return best;
}

InputAction::Reading InputAction::ReadSource(const Source& source) const {
    Reading reading;
    if (!source.composite) {
        reading = ReadControl(source.control);
        // ReadControl hands back a default reading, with isVector false, when nothing is actuated,
        // so the kind is set again here for Processed.
        reading.isVector = InputLayout::IsVector(
            InputLayout::Of(source.control.layout).Control(source.control.control).kind);
    } else {
        reading.isVector = true;
        std::array<float, 4> part{};
        for (std::size_t i = 0; i < part.size(); ++i) {
            for (const ResolvedControl& control : source.parts[i]) {
                if (control.active) {
                    part[i] = std::max(part[i], ReadControl(control).magnitude);
                }
            }
            // The digital modes reduce each part to 0 or 1 at PRESS_POINT; mode 2 keeps its analog
            // strength.
            if (source.mode != 2) {
                part[i] = part[i] >= PRESS_POINT ? 1.0f : 0.0f;
            }
        }
        // Up and right held digitally give (1, 1): mode 0 normalises that to about (0.71, 0.71),
        // magnitude 1, while mode 1 leaves a magnitude of about 1.41. Opposite parts of equal
        // strength cancel out.
        reading.value = {part[3] - part[2], part[0] - part[1]};
        if (source.mode == 0) {
            reading.value = reading.value.Normalized();
        }
        reading.magnitude = reading.value.Magnitude();
        reading.scalar = reading.magnitude;
    }
    return Processed(reading, source.processors);
}

InputAction::Reading InputAction::Read() const {
    // Of several bound controls the most actuated one drives the action; the first wins a tie.
    Reading best;
    for (const Source& source : sources) {
        if (!source.active) {
            continue;
        }
        // Sources are compared after their own processors have run, so a processor can change
        // which one wins. The action's processors then run on the winner only.
        const Reading reading = ReadSource(source);
        if (reading.magnitude > best.magnitude) {
            best = reading;
        }
    }
    return Processed(best, processors);
}

// Processors work on a Vector2, so a scalar travels in x. Scalar and magnitude are derived again
// afterwards: if x goes from -0.4 to -0.8, scalar becomes -0.8 and magnitude 0.8.
InputAction::Reading InputAction::Processed(Reading reading, const std::vector<InputProcessor>& list) {
    if (list.empty()) {
        return reading;
    }
    for (const InputProcessor& processor : list) {
        reading.value = processor.Apply(reading.value);
    }
    if (reading.isVector) {
        reading.magnitude = reading.value.Magnitude();
        reading.scalar = reading.magnitude;
    } else {
        reading.scalar = reading.value.x;
        reading.magnitude = std::fabs(reading.value.x);
    }
    return reading;
}

void InputAction::Store(const Reading& reading) {
    value = reading.value;
    scalar = reading.scalar;
    magnitude = reading.magnitude;
}

void InputAction::Evaluate(std::optional<DeviceLayout> changed) {
    if (!enabled || (changed && (layoutMask & LayoutBit(*changed)) == 0)) {
        return;
    }
    Store(Read());
    const std::uint64_t update = InputSystem::UpdateCount();
    // Between the release and press points neither branch runs, so a magnitude wavering there
    // keeps the last state.
    if (!pressed && magnitude >= PRESS_POINT) {
        pressed = true;
        pressedUpdate = update;
    } else if (pressed && magnitude < RELEASE_POINT) {
        pressed = false;
        releasedUpdate = update;
    }
    if (type == InputActionType::Value) {
        EvaluateValue();
    } else {
        EvaluateButton();
    }
}

// Leaving zero fires Started and Performed in one evaluation. After that, Performed fires only
// when the value differs from the last one reported.
void InputAction::EvaluateValue() {
    const bool inProgress = phase == InputActionPhase::Started || phase == InputActionPhase::Performed;
    if (magnitude > 0.0f) {
        if (phase == InputActionPhase::Waiting) {
            if (!Fire(InputActionPhase::Started)) {
                return;
            }
            // Recorded before Fire, because a handler that re-enables the action resets this field
            // in Enable and a later write would undo that.
            lastReportedValue = value;
            Fire(InputActionPhase::Performed);
        } else if (inProgress && !(value == lastReportedValue)) {
            lastReportedValue = value;
            Fire(InputActionPhase::Performed);
        }
    } else if (inProgress) {
        lastReportedValue = {};
        Fire(InputActionPhase::Canceled);
    }
}

// A jump from zero to PRESS_POINT or beyond fires Started and Performed together; a slow pull
// fires Started first and Performed once it gets there. A performed action then holds until the
// magnitude falls below RELEASE_POINT.
void InputAction::EvaluateButton() {
    if (awaitingZero) {
        // The evaluation that sees zero only clears the flag; a press can start from the next one.
        awaitingZero = magnitude > 0.0f;
        return;
    }
    switch (phase) {
        case InputActionPhase::Waiting:
            if (magnitude >= PRESS_POINT) {
                if (Fire(InputActionPhase::Started)) {
                    Fire(InputActionPhase::Performed);
                }
            } else if (magnitude > 0.0f) {
                Fire(InputActionPhase::Started);
            }
            break;
        case InputActionPhase::Started:
            if (magnitude >= PRESS_POINT) {
                Fire(InputActionPhase::Performed);
            } else if (magnitude == 0.0f) {
                Fire(InputActionPhase::Canceled);
            }
            break;
        case InputActionPhase::Performed:
            if (magnitude < RELEASE_POINT) {
                // A trigger still partly held would fire Started again from Waiting at the next
                // evaluation, which awaitingZero prevents.
                const bool stillActuated = magnitude > 0.0f;
                if (Fire(InputActionPhase::Canceled) && stillActuated) {
                    awaitingZero = true;  // starts again only from a fresh press
                }
            }
            break;
        default:
            break;
    }
}

bool InputAction::Fire(InputActionPhase newPhase) {
    // Set before the handlers run, so they see the new phase through Phase().
    phase = newPhase;
    const std::uint64_t mySerial = ++serial;
    ActionEvent* handlers = &canceled;
    if (newPhase == InputActionPhase::Started) {
        handlers = &started;
    } else if (newPhase == InputActionPhase::Performed) {
        handlers = &performed;
        performedUpdate = InputSystem::UpdateCount();
    }
    handlers->Invoke(CallbackContext(*this, newPhase, value, scalar, magnitude));
    if (serial != mySerial || !enabled) {
        return false;
    }
    // Canceled lasts only while its handlers run; from Waiting the action can start again.
    if (newPhase == InputActionPhase::Canceled) {
        phase = InputActionPhase::Waiting;
    }
    return true;
}

}  // namespace Engine::Input
