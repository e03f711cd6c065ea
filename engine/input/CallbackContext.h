#pragma once
#include "engine/core/Math.h"
#include "engine/input/InputDevice.h"

#include <type_traits>

namespace Engine::Input {

class InputAction;

// Where an action stands. Disabled until enabled; Waiting while enabled and not actuated; Started and
// Performed while in progress; Canceled only during the cancelled callbacks, Waiting right after.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// What a started, performed or cancelled callback is told: the action, the phase and the action's value
// at that moment. Valid only during the callback.
class CallbackContext final {
public:
    CallbackContext(InputAction& inputAction, InputActionPhase actionPhase, Vector2 actionValue,
                    float actionScalar, float actionMagnitude)
        : action(&inputAction),
          phase(actionPhase),
          value(actionValue),
          scalar(actionScalar),
          magnitude(actionMagnitude) {}

    InputAction& Action() const { return *action; }
    InputActionPhase Phase() const { return phase; }
    bool Started() const { return phase == InputActionPhase::Started; }
    bool Performed() const { return phase == InputActionPhase::Performed; }
    bool Canceled() const { return phase == InputActionPhase::Canceled; }

    // ReadValue<Vector2>() or ReadValue<float>(). A 2D value read as float gives its length; a scalar
    // read as Vector2 gives (value, 0).
    template <typename T>
    T ReadValue() const {
        static_assert(std::is_same_v<T, Vector2> || std::is_same_v<T, float>, "Vector2 or float");
        if constexpr (std::is_same_v<T, Vector2>) {
            return value;
        } else {
            return scalar;
        }
    }
    bool ReadValueAsButton() const { return magnitude >= PRESS_POINT; }

private:
    InputAction* action;
    InputActionPhase phase;
    Vector2 value;
    float scalar;
    float magnitude;
};

}  // namespace Engine::Input
