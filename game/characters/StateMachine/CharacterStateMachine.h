#pragma once
#include "game/characters/StateMachine/BaseAnimationState.h"
#include "game/characters/StateMachine/StateMachineData.h"

#include <memory>
#include <string>
#include <vector>

namespace Characters::StateMachine {

// The animation state machine of one character: a fixed table of eleven states, exactly one current.
// Built by the owner once its body renderer and inventory exist (the first state's Enter runs in the
// constructor); lives as long as the owner. Main thread only.
class CharacterStateMachine final {
public:
    // std::invalid_argument naming "character" or "configService" when absent. humanInput is given by
    // the local player only (its own input map): the states then follow its actions.
    CharacterStateMachine(Interfaces::IMovableEntity* character, Services::IConfigService* configService,
                          Characters::PlayerInput* humanInput = nullptr);
    CharacterStateMachine(const CharacterStateMachine&) = delete;
    CharacterStateMachine& operator=(const CharacterStateMachine&) = delete;

    StateMachineData& Data() { return data; }
    const StateMachineData& Data() const { return data; }
    void HandleInput() { current->HandleInput(); }
    void Update() { current->Update(); }

    // Exits the current state and enters the first registered state of class T, even when it is the
    // current one. A class that is not registered writes an error line and changes nothing.
    template <typename T>
    void SwitchState() {
        for (const auto& state : states) {
            if (auto* found = dynamic_cast<T*>(state.get())) {
                Switch(*found);
                return;
            }
        }
        ReportMissing(T::NAME);
    }

    BaseAnimationState& CurrentState() const { return *current; }
    template <typename T>
    bool IsIn() const {
        return dynamic_cast<const T*>(current) != nullptr;
    }

    // Every enter and exit in order ("Enter Idling", "Exit Idling", ...), kept while a trace is on;
    // for tests and diagnostics.
    void SetTracing(bool on) {
        tracing = on;
        trace.clear();
    }
    const std::vector<std::string>& Trace() const { return trace; }

private:
    void Switch(BaseAnimationState& next);
    static void ReportMissing(const char* name);

    StateMachineData data;
    std::vector<std::unique_ptr<BaseAnimationState>> states;
    BaseAnimationState* current = nullptr;
    Interfaces::IMovableEntity* character;
    Services::IConfigService* configService;
    bool tracing = false;
    std::vector<std::string> trace;
};

}  // namespace Characters::StateMachine
