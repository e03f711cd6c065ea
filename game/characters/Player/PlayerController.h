#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "game/characters/Common/DelayedCalls.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Inventory/WeaponController.h"
#include "game/characters/Player/CharacterParts.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/ILocalPlayerController.h"
#include "game/characters/interfaces/IMovableEntity.h"
#include "game/characters/interfaces/IMovementController.h"
#include "game/characters/interfaces/IMover.h"
#include "game/characters/interfaces/IRoutineHost.h"

#include <memory>

namespace Engine::Physics {
class Rigidbody2D;
}
namespace Services {
class IConfigService;
}

namespace Characters::Player {

class PlayerController;

// The measured motion of the local player: velocity over the last physics step.
class PlayerMover final : public Interfaces::IMover {
public:
    explicit PlayerMover(Interfaces::IEntity& owner) : character(&owner), lastPosition(owner.Position()) {}
    void StartMove() override {}
    void StopMove() override {}
    void Update(float deltaTime) override;
    Engine::Vector2 GetDirection() override { return currentVelocity.Normalized(); }
    Engine::Vector2 GetTransformVelocity() override { return currentVelocity; }
    void OnDrawGizmos() override {}

private:
    Interfaces::IEntity* character;
    Engine::Vector2 lastPosition;
    Engine::Vector2 currentVelocity;
};

// Turns the Move and Run actions into body moves that the physics step carries out.
class MovementHandler final : public Interfaces::IMovementController {
public:
    // std::invalid_argument naming "movable", "input" or "Rigidbody2D" when one is missing.
    MovementHandler(PlayerController* movable, Characters::PlayerInput* input,
                    Engine::Physics::Rigidbody2D* rb);
    ~MovementHandler() override;
    MovementHandler(const MovementHandler&) = delete;
    MovementHandler& operator=(const MovementHandler&) = delete;

    void HandleInput() override;
    void Move() override;
    void StartRunning() { runningButtonDown = true; }
    void StopRunning() { runningButtonDown = false; }
    Engine::Vector2 Movement() const { return movement; }

private:
    PlayerController* movable;
    Characters::PlayerInput* input;
    Engine::Vector2 movement;
    bool runningButtonDown = false;
    Engine::Physics::Rigidbody2D* rb;
    Engine::Input::ActionEvent::HandlerId runStarted = 0;
    Engine::Input::ActionEvent::HandlerId runCanceled = 0;
};

// Makes a player object the local, human-controlled player: its own input, movement, inventory
// binding, weapon, interaction, layer renderer and state machine. Sits on the player template beside
// the remote controller; whoever spawns the object enables at most one. Its inventory binds to the
// input only when the component is first enabled, so a remote copy (always disabled) never
// initializes its inventory. Main thread only.
class PlayerController final : public Engine::Scene::Component,
                               public Interfaces::IEntity,
                               public Interfaces::IMovableEntity,
                               public Interfaces::IControllableCharacter,
                               public Interfaces::IRoutineHost,
                               public Interfaces::ILocalPlayerController {
public:
    PlayerController();
    ~PlayerController() override;

    // Template settings: the body's layer renderer and the inventory (on this object), the child
    // object whose position shots start from.
    void SetParts(AnimationViewRendererComponent* view, InventoryComponent* inventoryComponent,
                  Engine::Scene::GameObject* bulletSpawnPoint);

    void Inject(Engine::Di::Container& container) override;

    Engine::Vector2 Position() const override;
    void SetPosition(Engine::Vector2 position) override;
    Engine::Physics::Rigidbody2D* Rigidbody2D() override { return body; }
    void MoveBody(Engine::Vector2 position) override;
    Common::Animation::AnimationViewRenderer* CharacterView() override;

    float WalkingSpeed() const override { return walkingSpeed; }
    float RunningSpeed() const override { return runningSpeed; }
    Interfaces::IMover* GetMover() override { return playerMover.get(); }

    ::Inventory::InventoryController* Inventory() override;
    Interactable::InteractableController* InteractableController() override { return interaction.get(); }
    Engine::Vector2 BulletSpawnPoint() const override;
    StateMachine::CharacterStateMachine* StateMachine() override { return stateMachine.get(); }

    void StartDelayedCall(float gameSeconds, std::function<void()> call) override;
    // Prediction against the server is not built yet: the update is not used.
    void OnServerUpdate(const Network::Data::PlayerPositionUpdate& update) override;

    Characters::PlayerInput* Input() { return input.get(); }
    MovementHandler* Movement() { return movementController.get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Engine::Async::Task<void> InitializeFromConfig();

    AnimationViewRendererComponent* characterView = nullptr;
    InventoryComponent* inventory = nullptr;
    Engine::Scene::GameObject* bulletSpawnPoint = nullptr;
    Services::IConfigService* configService = nullptr;
    std::shared_ptr<Services::IConfigService> configHolder;
    float walkingSpeed = 0.0f;
    float runningSpeed = 0.0f;
    Engine::Physics::Rigidbody2D* body = nullptr;
    GameClock gameClock;
    Characters::DelayedCalls calls{gameClock};
    std::unique_ptr<Characters::PlayerInput> input;
    std::unique_ptr<Interactable::InteractableController> interaction;
    std::unique_ptr<::Inventory::WeaponController> weapon;
    std::unique_ptr<MovementHandler> movementController;
    std::unique_ptr<PlayerMover> playerMover;
    std::unique_ptr<StateMachine::CharacterStateMachine> stateMachine;
    bool inventoryBound = false;
};

}  // namespace Characters::Player
