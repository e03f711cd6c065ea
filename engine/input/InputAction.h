#pragma once
#include "engine/core/Math.h"
#include "engine/input/ActionEvent.h"
#include "engine/input/CallbackContext.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputLayout.h"
#include "engine/input/InputProcessor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::Input {

class InputActionMap;

enum class InputActionType {
    // A continuous value (a stick, a 2D composite): started when it leaves zero, performed on every
    // change, cancelled when it is back at zero. Checks the controls' state when enabled.
    Value,
    // Started when a bound control is actuated, performed when it reaches the press point, cancelled
    // when it drops below the release point (or back to zero before reaching the press point). A
    // control already held when the action is enabled counts only after it has been let go, unless
    // the action asks for an initial state check.
    Button,
};

// One action of an action map: its bindings read the input system's devices; the input system
// evaluates it after every state change while it is enabled and calls the started, performed and
// cancelled handlers from InputSystem::Update (or from Disable: an action in progress is cancelled).
// Owned by its map, which its asset owns. Main thread only.
class InputAction final {
public:
    const std::string& Name() const { return name; }
    const std::string& Id() const { return id; }
    InputActionType Type() const { return type; }
    const std::string& ExpectedControlType() const { return expectedControlType; }
    bool InitialStateCheck() const { return initialStateCheck; }
    InputActionMap& ActionMap() const { return *map; }

    ActionEvent& Started() { return started; }
    ActionEvent& Performed() { return performed; }
    ActionEvent& Canceled() { return canceled; }

    void Enable();
    void Disable();
    bool Enabled() const { return enabled; }
    InputActionPhase Phase() const { return phase; }

    // The current value (zero while disabled). ReadValue<Vector2>() or ReadValue<float>(), read as
    // CallbackContext::ReadValue does.
    template <typename T>
    T ReadValue() const {
        static_assert(std::is_same_v<T, Vector2> || std::is_same_v<T, float>, "Vector2 or float");
        if constexpr (std::is_same_v<T, Vector2>) {
            return value;
        } else {
            return scalar;
        }
    }
    float Magnitude() const { return magnitude; }
    // Actuated at or above the press point (with the release point's hysteresis).
    bool IsPressed() const { return pressed; }
    // Pressed, released or performed during the last InputSystem::Update.
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;

    // This action's bindings, composite heads and parts included, in asset order.
    std::vector<InputBinding> Bindings() const;

    // Called by the input system: re-reads the bindings and moves through the phases. With a layout,
    // only when the action has a binding of that layout.
    void Evaluate(std::optional<DeviceLayout> changed);
    // Called by the asset when its binding mask changes.
    void RefreshBindingMask();
    // Called by the asset when it is disposed: drops every handler and disables without callbacks.
    void DisposeQuietly();

private:
    friend class InputActionAsset;

    struct ResolvedControl {
        DeviceLayout layout = DeviceLayout::Keyboard;
        int control = 0;
        int bindingIndex = 0;
        bool active = true;
    };
    struct Source {
        bool composite = false;
        int bindingIndex = 0;
        ResolvedControl control;
        std::array<std::vector<ResolvedControl>, 4> parts;  // up, down, left, right
        int mode = 0;  // 2D composite: 0 digital normalised, 1 digital, 2 analog
        std::vector<InputProcessor> processors;
        bool active = true;
    };
    struct Reading {
        Vector2 value;
        float scalar = 0.0f;
        float magnitude = 0.0f;
        bool isVector = false;
    };

    InputAction(InputActionMap& owner, std::string actionName, std::string actionId,
                InputActionType actionType, std::string controlType, bool checkInitialState,
                std::vector<InputProcessor> actionProcessors);

    Reading ReadControl(const ResolvedControl& control) const;
    Reading ReadSource(const Source& source) const;
    Reading Read() const;
    static Reading Processed(Reading reading, const std::vector<InputProcessor>& list);
    void Store(const Reading& reading);
    void EvaluateValue();
    void EvaluateButton();
    // Sets the phase and calls its handlers; false when a handler disabled, re-enabled or otherwise
    // moved the action on, so the caller must stop.
    bool Fire(InputActionPhase newPhase);

    InputActionMap* map;
    std::string name;
    std::string id;
    InputActionType type;
    std::string expectedControlType;
    bool initialStateCheck;
    std::vector<InputProcessor> processors;
    std::vector<Source> sources;
    std::vector<int> bindingIndices;  // into the map's bindings
    unsigned layoutMask = 0;

    ActionEvent started;
    ActionEvent performed;
    ActionEvent canceled;

    bool enabled = false;
    InputActionPhase phase = InputActionPhase::Disabled;
    Vector2 value;
    float scalar = 0.0f;
    float magnitude = 0.0f;
    Vector2 lastReportedValue;
    bool pressed = false;
    bool awaitingZero = false;
    std::uint64_t pressedUpdate = 0;
    std::uint64_t releasedUpdate = 0;
    std::uint64_t performedUpdate = 0;
    std::uint64_t serial = 0;
};

}  // namespace Engine::Input
