/*
 * Drives the local player: it reads input, moves the character at once and later corrects its
 * position from the server's answers. Update reads the input each frame, while FixedUpdate sends
 * it and then moves, so the history holds the position from which each input started.
 * ReconcileWithServer compares the server's position with that recorded path. Awake creates the
 * helpers around one shared PlayerInput, and Start adds the state machine and waits for the
 * configuration that supplies the speeds.
 */
#include "game/characters/Player/PlayerController.h"

#include "engine/async/Waits.h"
#include "engine/di/Container.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Configs/AppConfig.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"
#include "game/core/Utils/Format.h"
#include "game/match/interfaces/INetworkingManager.h"

#include <cmath>
#include <stdexcept>

namespace Characters::Player {

// Velocity is measured from the change in position since the last call, so a server correction
// counts as movement too. Moving 0.1 units in 0.02 seconds gives 5 units per second. A zero delta
// keeps the previous velocity instead of dividing by zero.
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
    // The callbacks capture this handler and only flip a flag, which Move reads at the next
    // physics step. The returned handles are kept so that the destructor can remove them.
    runStarted = run.Started().Add([this](const auto&) { runningButtonDown = true; });
    runCanceled = run.Canceled().Add([this](const auto&) { runningButtonDown = false; });
}

MovementHandler::~MovementHandler() {
    // Without the removal the input would call into a destroyed handler. The input is used here,
    // so it must outlive the handler.
    auto& run = input->Movement().Run();
    run.Started().Remove(runStarted);
    run.Canceled().Remove(runCanceled);
}

void MovementHandler::HandleInput() {
    // Read once per frame and stored, because Move runs at the physics rate and may use the same
    // value several times or skip one.
    movement = input->Movement().Move().ReadValue<Engine::Vector2>();
}

void MovementHandler::Move() {
    const auto* machine = movable->StateMachine();
    // Only an existing state machine can forbid movement. Before Start has made it, or if that
    // failed, the player may move.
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
    // At a speed of 3 and a physics step of 0.02 seconds, a full push moves the player 0.06 units.
    const float speed = runningButtonDown ? movable->RunningSpeed() : movable->WalkingSpeed();
    // From the object's position, not the body's: a correction that put the player elsewhere since the
    // last step has moved only the transform, and the body follows it at the next step.
    movable->MoveBody(movable->Position() + movement * (speed * Engine::Time::Time::FixedDeltaTime()));
}

PlayerController::PlayerController() = default;
PlayerController::~PlayerController() = default;

// Each part may be null, and the accessors below allow for that. The inventory is bound in
// OnEnable, so the parts should be set before the controller is enabled.
void PlayerController::SetParts(AnimationViewRendererComponent* view, InventoryComponent* inventoryComponent,
                                Engine::Scene::GameObject* spawnPoint) {
    characterView = view;
    inventory = inventoryComponent;
    bulletSpawnPoint = spawnPoint;
}

void PlayerController::Inject(Engine::Di::Container& container) {
    // The holder keeps the service alive while the plain pointer is passed on, for example to the
    // state machine. A service that does not resolve stays null, which the methods using it check
    // for.
    configHolder = container.TryResolve<Services::IConfigService>();
    configService = configHolder.get();
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
    networkingManager = container.TryResolve<Interfaces::INetworkingManager>();
}

Engine::Vector2 PlayerController::Position() const {
    return transform().Position().XY();
}

void PlayerController::SetPosition(Engine::Vector2 position) {
    // Keeps z, since the game moves in x and y only.
    transform().SetPosition(Engine::Vector3(position.x, position.y, transform().Position().z));
}

void PlayerController::MoveBody(Engine::Vector2 position) {
    // Normal movement goes through physics; without a body the transform is written directly, as
    // SetPosition also does for server corrections.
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
    // The call runs inside a later Update, when Tick finds its time has come, and never from
    // within this method.
    calls.Start(gameSeconds, std::move(call));
}

namespace {

constexpr float DEFAULT_TICK_RATE = 20.0f;
// Must stay equal to the limit in MovementHandler::Move. If they differed, the server could move a
// player who stands still here, or the reverse.
constexpr float DEAD_ZONE_SQUARED = 0.01f;
// World units a standing player may differ from the server's position.
constexpr float REST_TOLERANCE = 0.05f;

float DistanceToSegment(Engine::Vector2 point, Engine::Vector2 from, Engine::Vector2 to) {
    const Engine::Vector2 along = to - from;
    const float lengthSquared = along.SqrMagnitude();
    // A player who did not move has a path of zero length; the plain distance avoids dividing by
    // zero.
    if (lengthSquared <= 0.0f) {
        return (point - from).Magnitude();
    }
    // The clamp keeps the nearest point between the ends. For point (3, 1) and a path from (0, 0)
    // to (2, 0), t is 6 / 4 = 1.5, cut to 1, so the distance is taken from (2, 0) and is about
    // 1.41.
    const float t = std::clamp(Engine::Vector2::Dot(point - from, along) / lengthSquared, 0.0f, 1.0f);
    return (point - (from + along * t)).Magnitude();
}

// The configured tick rate, or the default for a missing section or a rate that is not a positive number.
float TickRateOf(const Configs::AppConfig& config) {
    const float rate = config.TickRate();
    return std::isfinite(rate) && rate > 0.0f ? rate : DEFAULT_TICK_RATE;
}

float SendIntervalOf(const Configs::AppConfig& config) {
    // An interpolation section takes priority over the tick rate. An interval of zero, or one that
    // is not finite, means sending at every physics step; without the section the default rate of
    // 20 gives 0.05 seconds.
    if (const auto* interpolation = config.ClientInterpolation()) {
        return std::isfinite(interpolation->sendInterval) ? interpolation->sendInterval : 0.0f;
    }
    return 1.0f / TickRateOf(config);
}

}  // namespace

// Runs at each physics step and returns early until there are services, a match, a usable speed
// and a configuration. No sequence number is used up by a skipped call.
void PlayerController::SendInputToServer() {
    if (!nakamaService || !networkingManager) {
        return;
    }
    const auto& matchId = networkingManager->CurrentMatchId();
    if (!matchId || matchId->empty() || (walkingSpeed <= 0.0f && runningSpeed <= 0.0f)) {
        return;
    }
    const auto appConfig = configService != nullptr ? configService->AppConfig() : nullptr;
    if (appConfig == nullptr) {
        return;
    }
    const float now = Engine::Time::Time::GameTime();
    // Sending happens only on physics steps, so the interval is rounded up to them: with 0.02
    // second steps, an interval of 0.05 sends every 0.06 seconds.
    if (now - lastInputSentTime < SendIntervalOf(*appConfig)) {
        return;
    }

    Engine::Vector2 move;
    bool running = false;
    if (input != nullptr) {
        move = input->Movement().Move().ReadValue<Engine::Vector2>();
        running = input->Movement().Run().IsPressed();
    }
    const StateMachine::StateMachineData* data = stateMachine != nullptr ? &stateMachine->Data() : nullptr;
    // The server moves by the unit direction of what it receives: a push inside the dead zone, which
    // leaves the player standing here, is sent as no direction at all.
    const Engine::Vector2 direction =
        move.SqrMagnitude() <= DEAD_ZONE_SQUARED ? Engine::Vector2{} : move.Normalized();

    ++currentSequenceNumber;
    // FixedUpdate calls this before Move, so the position stored is where the player stood before
    // this input took effect. ReconcileWithServer uses it as the start of the input's path.
    inputHistory.emplace_back(currentSequenceNumber, direction, running, Position(), now);
    // At least one entry is kept even if the configured size is zero or negative. The oldest go
    // first, and a server answer to a dropped input is then ignored.
    const auto maxQueue = static_cast<std::size_t>(std::max(1, appConfig->MaxInputQueueSize()));
    while (inputHistory.size() > maxQueue) {
        inputHistory.pop_front();
    }

    Network::Data::ClientInputData record;
    record.sequence_number = currentSequenceNumber;
    record.input = direction;
    record.is_running = running;
    record.is_attacking = data != nullptr && data->IsAttacking;
    record.is_using = data != nullptr && data->IsUsing;
    record.is_working = data != nullptr && data->IsWorking;
    SendClientInput(record);
    lastInputSentTime = now;

    if (appConfig->EnableNetworkDebugLogs()) {
        Logging::Logger::Debug(
            Utils::Format("Отправлен CLIENT_INPUT seq={0}, input=({1}, {2}), running={3}, attacking={4}, "
                          "using={5}, working={6}",
                          record.sequence_number, record.input.x, record.input.y, record.is_running,
                          record.is_attacking, record.is_using, record.is_working),
            "PlayerController");
    }
}

void PlayerController::SendClientInput(const Network::Data::ClientInputData& data) {
    const auto appConfig = configService != nullptr ? configService->AppConfig() : nullptr;
    if (appConfig == nullptr || !nakamaService || !networkingManager ||
        !networkingManager->CurrentMatchId()) {
        return;
    }
    // The send is not awaited, so a slow connection does not hold up the physics step.
    Engine::Async::Forget(nakamaService->SendClientInputAsync(*networkingManager->CurrentMatchId(), data,
                                                              appConfig->UseBinaryProtocol()),
                          "PlayerController.SendClientInput");
}

void PlayerController::OnServerUpdate(const Network::Data::PlayerPositionUpdate& update) {
    // ReconcileWithServer uses the configuration without checking it, so the check has to be made
    // here.
    if (configService == nullptr || configService->AppConfig() == nullptr) {
        return;
    }
    ReconcileWithServer(update);
}

void PlayerController::ReconcileWithServer(const Network::Data::PlayerPositionUpdate& update) {
    const auto appConfig = configService->AppConfig();
    const auto acknowledged = std::find_if(inputHistory.begin(), inputHistory.end(),
                                           [&](const Network::Data::InputSnapshot& entry) {
                                               return entry.sequenceNumber == update.sequence_number;
                                           });
    // The number is absent when its input was already acknowledged or pushed out of the history. A
    // repeated update for the same input therefore changes nothing.
    if (acknowledged == inputHistory.end()) {
        return;
    }
    // The server applies an input from its first tick after the input arrives until the next one
    // arrives, so its position for the acknowledged input lies on the path that input produced here:
    // from where it was sent to where the next one was sent (or to here for the newest).
    const auto next = std::next(acknowledged);
    const Engine::Vector2 pathEnd = next != inputHistory.end() ? next->position : Position();
    // Example: sent from (0, 0) with the next input sent from (0.3, 0), a server position of (0.2,
    // 0.1) gives an error of 0.1, although it is further from both ends.
    const float error = DistanceToSegment(update.position, acknowledged->position, pathEnd);
    // While nothing is predicted (no direction acknowledged or sent since) the server's position is
    // where the player stands; a small difference left by the send interval's rounding is mended too.
    const bool atRest =
        std::all_of(acknowledged, inputHistory.end(), [](const Network::Data::InputSnapshot& entry) {
            return entry.input.SqrMagnitude() < DEAD_ZONE_SQUARED;
        });
    const float configured = appConfig->PositionErrorThreshold();
    // With a configured threshold of 0.5, a moving player may be off by 0.5 but a resting one by
    // only 0.05. A configured value below 0.05 applies to both.
    const float threshold = atRest ? std::min(configured, REST_TOLERANCE) : configured;
    if (error > threshold) {
        if (appConfig->EnableNetworkDebugLogs()) {
            Logging::Logger::Warning(
                Utils::Format("Position error: {0:F3}m (threshold: {1:F3}m), correcting...", error,
                              threshold),
                "PlayerController");
        }
        // The server's position plus the motion predicted since the acknowledged input's interval
        // ended: the whole prediction moves by the difference, the history with it.
        const Engine::Vector2 offset = update.position - pathEnd;
        int replayed = 0;
        // Inputs are not simulated again; their recorded positions only shift. Left unshifted,
        // they would make the next updates find the same error and correct it again. The
        // acknowledged entry can stay as it is because it is removed below.
        for (auto entry = next; entry != inputHistory.end(); ++entry, ++replayed) {
            entry->position += offset;
        }
        SetPosition(Position() + offset);
        ++correctionCount;
        if (appConfig->EnableNetworkDebugLogs()) {
            Logging::Logger::Debug(Utils::Format("Replayed {0} inputs after correction", replayed),
                                   "PlayerController");
        }
    }
    // Numbers rise from front to back, so this drops the acknowledged input and all older ones,
    // whether or not a correction was made.
    while (!inputHistory.empty() && inputHistory.front().sequenceNumber <= update.sequence_number) {
        inputHistory.pop_front();
    }
}

void PlayerController::Awake() {
    // Created first because the helpers below keep a plain pointer to it.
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
    // Binding happens once, however often the controller is enabled. The flag stays unset while
    // there is no inventory, so a later enable can still bind one.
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
    // A failure here is logged and leaves the state machine null. The other methods check for
    // that, so the player can still move and send input.
    try {
        stateMachine =
            std::make_unique<StateMachine::CharacterStateMachine>(this, configService, input.get());
    } catch (const std::exception& error) {
        Logging::Logger::Error(std::string("CharacterStateMachine: ") + error.what(), "PlayerController");
    }
    Engine::Async::Forget(InitializeFromConfig(), "PlayerController.InitializeFromConfig");
}

Engine::Async::Task<void> PlayerController::InitializeFromConfig() {
    // Checked once per frame, covering both a service not yet injected and a configuration still
    // loading. The speeds are copied once, so later changes to the configuration do not reach this
    // player.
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
    // Comes before the check, so delayed calls run even when the movement helper is missing.
    calls.Tick();
    if (movementController == nullptr) {
        return;
    }
    // Movement input is read first, then the state machine handles its own, and the weapon acts
    // last, after any change of state made in this frame.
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
    // Has to stay ahead of Move so that the history gets the position before this step's movement.
    SendInputToServer();
    movementController->Move();
    playerMover->Update(Engine::Time::Time::FixedDeltaTime());
    if (stateMachine != nullptr) {
        stateMachine->Update();
    }
    // The renderer is initialized in Start, and a step that finds it not ready skips the view. It
    // is updated last, so it shows the state chosen in this step.
    if (characterView != nullptr && characterView->Renderer().IsInitialized()) {
        characterView->Renderer().UpdateView(std::nullopt);
    }
}

}  // namespace Characters::Player
