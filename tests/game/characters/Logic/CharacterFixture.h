#pragma once
#include "engine/anim/Animator.h"
#include "engine/time/Clock.h"
#include "game/characters/Animation/AnimationView.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/Common/DelayedCalls.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IInteractable.h"
#include "game/characters/interfaces/IMovableEntity.h"
#include "game/characters/interfaces/IMover.h"
#include "game/characters/interfaces/IRoutineHost.h"
#include "game/core/Services/ConfigService.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace CharactersTest {

using Engine::Vector2;

// A layer definition by name.
inline Common::Animation::AnimationViewSo LayerDef(std::string name) {
    Common::Animation::AnimationViewSo definition;
    definition.name = std::move(name);
    definition.view = definition.name + "Layer";
    return definition;
}

// Makes layers with their own animators, kept for the test's life; records which definitions it made.
class FakeLayerFactory final : public Common::Animation::ILayerFactory {
public:
    Common::Animation::AnimationView* CreateLayer(const Common::Animation::AnimationViewSo& definition,
                                                  Interfaces::IEntity&) override {
        auto& layer = layers.emplace_back();
        layer.view.Initialize(layer.animator, nullptr);
        made.push_back(definition.name);
        return &layer.view;
    }
    struct Layer {
        Engine::Anim::Animator animator;
        Common::Animation::AnimationView view;
    };
    std::deque<Layer> layers;  // stable addresses
    std::vector<std::string> made;
};

// A mover whose report the test sets; with resetOnRead it reports once and then zero, as a mover
// that measures on read does.
class FakeMover final : public Interfaces::IMover {
public:
    void StartMove() override { started = true; }
    void StopMove() override { started = false; }
    void Update(float) override {}
    Vector2 GetDirection() override { return velocity.Normalized(); }
    Vector2 GetTransformVelocity() override {
        const Vector2 reported = velocity;
        if (resetOnRead) {
            velocity = {};
        }
        return reported;
    }
    void OnDrawGizmos() override {}

    Vector2 velocity;
    bool resetOnRead = false;
    bool started = false;
};

// A character with everything the characters' logic asks of one: a position, a body renderer with one
// "Body" layer, an inventory, an interaction controller, delayed calls on a manual game clock.
class FakeCharacter final : public Interfaces::IEntity,
                            public Interfaces::IMovableEntity,
                            public Interfaces::IControllableCharacter,
                            public Interfaces::IRoutineHost {
public:
    explicit FakeCharacter(Engine::Time::ManualClock& clock, Characters::PlayerInput* input = nullptr,
                           Inventory::IItemSpawner* spawner = nullptr)
        : body({LayerDef("Body")}, layers), inventory(spawner), interaction(this, input), calls(clock) {}

    Vector2 Position() const override { return position; }
    void SetPosition(Vector2 value) override { position = value; }
    Engine::Physics::Rigidbody2D* Rigidbody2D() override { return nullptr; }
    void MoveBody(Vector2 value) override { position = value; }
    Common::Animation::AnimationViewRenderer* CharacterView() override { return &body; }

    float WalkingSpeed() const override { return walking; }
    float RunningSpeed() const override { return running; }
    Interfaces::IMover* GetMover() override { return &mover; }

    Inventory::InventoryController* Inventory() override { return &inventory; }
    Interactable::InteractableController* InteractableController() override { return &interaction; }
    Vector2 BulletSpawnPoint() const override { return position + Vector2{0.5f, 0.0f}; }
    Characters::StateMachine::CharacterStateMachine* StateMachine() override { return machine.get(); }

    void StartDelayedCall(float seconds, std::function<void()> call) override {
        calls.Start(seconds, std::move(call));
    }

    // The first body layer's animator.
    Engine::Anim::Animator& BodyAnimator() { return layers.layers.front().animator; }

    Vector2 position;
    float walking = 2.0f;
    float running = 4.0f;
    FakeLayerFactory layers;
    Common::Animation::AnimationViewRenderer body;
    FakeMover mover;
    Inventory::InventoryController inventory;
    Interactable::InteractableController interaction;
    Characters::DelayedCalls calls;
    std::unique_ptr<Characters::StateMachine::CharacterStateMachine> machine;
};

// Runs the started (or cancelled) handlers of an action as the input system does on a press (release).
inline void Press(Engine::Input::InputAction& action) {
    action.Started().Invoke(
        Engine::Input::CallbackContext(action, Engine::Input::InputActionPhase::Started, {}, 1, 1));
}
inline void Release(Engine::Input::InputAction& action) {
    action.Canceled().Invoke(
        Engine::Input::CallbackContext(action, Engine::Input::InputActionPhase::Canceled, {}, 0, 0));
}

// A player configuration with the given timed durations.
inline std::shared_ptr<Services::ConfigService> ConfigWithDurations(float working, float using_) {
    auto config = std::make_shared<Services::ConfigService>();
    config->LoadPlayerConfig(
        R"({"playerWalkingSpeed": 2, "playerRunningSpeed": 4, "workingOnGroundAnimationDuration": )" +
        std::to_string(working) + R"(, "usingAnimationDuration": )" + std::to_string(using_) + "}");
    return config;
}

}  // namespace CharactersTest
