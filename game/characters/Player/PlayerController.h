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
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/InputSnapshot.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace Engine::Physics {
class Rigidbody2D;
}
namespace Services {
class IConfigService;
}
namespace Interfaces {
class INakamaService;
class INetworkingManager;
}  // namespace Interfaces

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

    // Sends the current input as CLIENT_INPUT when a match runs and the send interval has passed since
    // the last send; remembers it in the input history. Called first in every physics step.
    void SendInputToServer();
    // Hands one record to the game-server client for the current match without waiting for the send.
    void SendClientInput(const Network::Data::ClientInputData& data);
    // Reconciles the prediction with the server's entry for this player: when the server's position is
    // further than the threshold from the path the acknowledged input produced here, the player is put
    // at the server's position plus the motion predicted since; acknowledged entries leave the history.
    void OnServerUpdate(const Network::Data::PlayerPositionUpdate& update) override;

    std::uint32_t CurrentSequenceNumber() const { return currentSequenceNumber; }
    const std::deque<Network::Data::InputSnapshot>& InputHistory() const { return inputHistory; }
    // How many updates have moved the player since it was created; for tests and diagnostics.
    int CorrectionCount() const { return correctionCount; }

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
    void ReconcileWithServer(const Network::Data::PlayerPositionUpdate& update);

    AnimationViewRendererComponent* characterView = nullptr;
    InventoryComponent* inventory = nullptr;
    Engine::Scene::GameObject* bulletSpawnPoint = nullptr;
    Services::IConfigService* configService = nullptr;
    std::shared_ptr<Services::IConfigService> configHolder;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;
    std::shared_ptr<Interfaces::INetworkingManager> networkingManager;
    // Rises by one before each send: the first input sent carries 1. Kept for the object's life.
    std::uint32_t currentSequenceNumber = 0;
    // Sent inputs the server has not acknowledged yet, oldest first.
    std::deque<Network::Data::InputSnapshot> inputHistory;
    // Game seconds of the last send.
    float lastInputSentTime = 0.0f;
    int correctionCount = 0;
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
