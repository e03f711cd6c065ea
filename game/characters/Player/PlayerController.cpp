#include "game/characters/Player/PlayerController.h"

#include "engine/async/Waits.h"
#include "engine/di/Container.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"

#include <stdexcept>

namespace Characters::Player {

void PlayerMover::Update(float deltaTime) {
    const Engine::Vector2 position = character->Position();
    if (deltaTime > 0.0f) {
        currentVelocity = (position - lastPosition) / deltaTime;
    }
    lastPosition = position;
}

MovementHandler::MovementHandler(PlayerController* owner, Characters::PlayerInput* ownerInput,
                                 Engine::Physics::Rigidbody2D* ownerBody)
    : movable(owner), input(ownerInput), rb(ownerBody) {
    if (rb == nullptr) {
        throw std::invalid_argument("Rigidbody2D");
    }
    if (movable == nullptr) {
        throw std::invalid_argument("movable");
    }
    if (input == nullptr) {
        throw std::invalid_argument("input");
    }
    auto& run = input->Movement().Run();
    runStarted = run.Started().Add([this](const auto&) { runningButtonDown = true; });
    runCanceled = run.Canceled().Add([this](const auto&) { runningButtonDown = false; });
}

MovementHandler::~MovementHandler() {
    auto& run = input->Movement().Run();
    run.Started().Remove(runStarted);
    run.Canceled().Remove(runCanceled);
}

void MovementHandler::HandleInput() {
    movement = input->Movement().Move().ReadValue<Engine::Vector2>();
}

void MovementHandler::Move() {
    const auto* machine = movable->StateMachine();
    if (machine != nullptr && !machine->Data().IsCanMove()) {
        return;
    }
    if (movable->WalkingSpeed() <= 0.0f && movable->RunningSpeed() <= 0.0f) {
        return;
    }
    // A stick pushed less than a tenth of its travel does not move the player.
    if (movement.SqrMagnitude() <= 0.01f) {
        return;
    }
    const float speed = runningButtonDown ? movable->RunningSpeed() : movable->WalkingSpeed();
    rb->MovePosition(rb->Position() + movement * (speed * Engine::Time::Time::FixedDeltaTime()));
}

PlayerController::PlayerController() = default;
PlayerController::~PlayerController() = default;

void PlayerController::SetParts(AnimationViewRendererComponent* view, InventoryComponent* inventoryComponent,
                                Engine::Scene::GameObject* spawnPoint) {
    characterView = view;
    inventory = inventoryComponent;
    bulletSpawnPoint = spawnPoint;
}

void PlayerController::Inject(Engine::Di::Container& container) {
    configHolder = container.TryResolve<Services::IConfigService>();
    configService = configHolder.get();
}

Engine::Vector2 PlayerController::Position() const {
    return transform().Position().XY();
}

void PlayerController::SetPosition(Engine::Vector2 position) {
    transform().SetPosition(Engine::Vector3(position.x, position.y, transform().Position().z));
}

void PlayerController::MoveBody(Engine::Vector2 position) {
    if (body != nullptr) {
        body->MovePosition(position);
    } else {
        SetPosition(position);
    }
}

Common::Animation::AnimationViewRenderer* PlayerController::CharacterView() {
    return characterView != nullptr ? &characterView->Renderer() : nullptr;
}

::Inventory::InventoryController* PlayerController::Inventory() {
    return inventory != nullptr ? &inventory->Controller() : nullptr;
}

Engine::Vector2 PlayerController::BulletSpawnPoint() const {
    return bulletSpawnPoint != nullptr ? bulletSpawnPoint->transform().Position().XY() : Position();
}

void PlayerController::StartDelayedCall(float gameSeconds, std::function<void()> call) {
    calls.Start(gameSeconds, std::move(call));
}

void PlayerController::OnServerUpdate(const Network::Data::PlayerPositionUpdate& /*update*/) {}

void PlayerController::Awake() {
    input = std::make_unique<Characters::PlayerInput>();
    body = GetComponent<Engine::Physics::Rigidbody2D>();
    movementController = std::make_unique<MovementHandler>(this, input.get(), body);
    playerMover = std::make_unique<PlayerMover>(*this);
    weapon = std::make_unique<::Inventory::WeaponController>(this, input.get(), gameClock);
    interaction = std::make_unique<Interactable::InteractableController>(this, input.get());
}

void PlayerController::OnEnable() {
    if (input == nullptr) {
        return;
    }
    if (!inventoryBound && inventory != nullptr) {
        inventoryBound = true;
        inventory->Controller().Initialize(*this, input.get());
    }
    input->Enable();
}

void PlayerController::OnDisable() {
    if (input != nullptr) {
        input->Disable();
    }
}

void PlayerController::Start() {
    if (characterView != nullptr) {
        characterView->Renderer().Initialize(*this, input.get());
    }
    try {
        stateMachine =
            std::make_unique<StateMachine::CharacterStateMachine>(this, configService, input.get());
    } catch (const std::exception& error) {
        Logging::Logger::Error(std::string("CharacterStateMachine: ") + error.what(), "PlayerController");
    }
    Engine::Async::Forget(InitializeFromConfig(), "PlayerController.InitializeFromConfig");
}

Engine::Async::Task<void> PlayerController::InitializeFromConfig() {
    while (configService == nullptr || !configService->IsConfigLoaded()) {
        co_await Engine::Async::NextFrame();
    }
    const auto config = configService->PlayerConfig();
    if (config == nullptr) {
        Logging::Logger::Error("PlayerConfig == null после загрузки конфигов", "PlayerController");
        co_return;
    }
    walkingSpeed = config->playerWalkingSpeed;
    runningSpeed = config->playerRunningSpeed;
}

void PlayerController::Update() {
    calls.Tick();
    if (movementController == nullptr) {
        return;
    }
    movementController->HandleInput();
    if (stateMachine != nullptr) {
        stateMachine->HandleInput();
    }
    weapon->Attack();
}

void PlayerController::FixedUpdate() {
    if (movementController == nullptr) {
        return;
    }
    movementController->Move();
    playerMover->Update(Engine::Time::Time::FixedDeltaTime());
    if (stateMachine != nullptr) {
        stateMachine->Update();
    }
    if (characterView != nullptr && characterView->Renderer().IsInitialized()) {
        characterView->Renderer().UpdateView(std::nullopt);
    }
}

}  // namespace Characters::Player
