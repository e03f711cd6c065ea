#pragma once
#include <algorithm>

namespace Characters::StateMachine {

// The axes and action flags one state machine decides from; shared by all its states.
class StateMachineData {
public:
    float XInput() const { return xInput; }
    float YInput() const { return yInput; }
    // Both clamp to [-1, 1].
    void SetXInput(float value) { xInput = std::clamp(value, -1.0f, 1.0f); }
    void SetYInput(float value) { yInput = std::clamp(value, -1.0f, 1.0f); }

    bool IsRunning = false;
    bool IsKicking = false;
    bool IsWorking = false;
    bool IsUsing = false;
    bool IsOpening = false;
    bool IsAttacking = false;

    // The character may walk: it is not kicking, using, working, opening or attacking.
    bool IsCanMove() const { return !IsKicking && !IsUsing && !IsWorking && !IsOpening && !IsAttacking; }

private:
    float xInput = 0.0f;
    float yInput = 0.0f;
};

}  // namespace Characters::StateMachine
