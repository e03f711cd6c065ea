/*
 * Drives a remote player's copy from server messages: Start reads the configuration and builds the
 * mover and state machine, and messages then set targets and flags that the frame callbacks
 * consume. Update blends the position, advances the mover, feeds the state machine and turns the
 * object; FixedUpdate steps the state machine and then the view. The mover doubles as the sign
 * that setup succeeded, so both callbacks do nothing without it. A missing state machine only
 * costs the action states, because each use of it is guarded.
 */
#include "game/characters/Player/RemotePlayerController.h"

#include "engine/di/Container.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"
#include "game/core/Utils/Format.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Characters::Player {

namespace {

constexpr const char* TAG = "RemotePlayerController";

}  // namespace

RemotePlayerController::RemotePlayerController() = default;

RemotePlayerController::~RemotePlayerController() = default;

void RemotePlayerController::SetParts(AnimationViewRendererComponent* view,
                                      InventoryComponent* inventoryComponent,
                                      Engine::Scene::GameObject* spawnPoint) {
    characterView = view;
    inventory = inventoryComponent;
    bulletSpawnPoint = spawnPoint;
}

void RemotePlayerController::Inject(Engine::Di::Container& container) {
    configService = container.TryResolve<Services::IConfigService>();
}

Engine::Vector2 RemotePlayerController::Position() const {
    return transform().Position().XY();
}

void RemotePlayerController::SetPosition(Engine::Vector2 position) {
    transform().SetPosition(Engine::Vector3(position.x, position.y, 0.0f));
}

// Goes through the physics body when Awake found one; without a body the transform is written
// directly, so callers need not know which kind of object they move.
void RemotePlayerController::MoveBody(Engine::Vector2 position) {
    if (body != nullptr) {
        body->MovePosition(position);
    } else {
        SetPosition(position);
    }
}

Common::Animation::AnimationViewRenderer* RemotePlayerController::CharacterView() {
    return characterView != nullptr ? &characterView->Renderer() : nullptr;
}

::Inventory::InventoryController* RemotePlayerController::Inventory() {
    return inventory != nullptr ? &inventory->Controller() : nullptr;
}

Engine::Vector2 RemotePlayerController::BulletSpawnPoint() const {
    // Without a spawn point object, shots start from the character's own position.
    return bulletSpawnPoint != nullptr ? bulletSpawnPoint->transform().Position().XY() : Position();
}

// Folds a missing service into the same null as a missing configuration, so callers have a single
// case to test.
std::shared_ptr<const Configs::AppConfig> RemotePlayerController::LoadedAppConfig() const {
    return configService ? configService->AppConfig() : nullptr;
}

void RemotePlayerController::Awake() {
    body = GetComponent<Engine::Physics::Rigidbody2D>();
}

void RemotePlayerController::Start() {
    // Set before anything else because the replay at the end calls SyncState and OnPositionUpdate,
    // which would otherwise just store their arguments again.
    started = true;
    if (!configService) {
        Logging::Logger::Error("[RemotePlayerController] configService не инжектирован.", TAG);
        // Leaves mover and state machine null, so the copy stays inert and later updates move
        // nothing.
        return;
    }
    // Failing to get the player settings is not fatal: both speeds keep their initial 0 and the
    // rest of the setup still runs.
    if (!configService->IsConfigLoaded()) {
        Logging::Logger::Error("[RemotePlayerController] Config не загружен", TAG);
    } else if (const auto player = configService->PlayerConfig()) {
        walkingSpeed = player->playerWalkingSpeed;
        runningSpeed = player->playerRunningSpeed;
    } else {
        Logging::Logger::Error("[RemotePlayerController] PlayerConfig == null", TAG);
    }
    const auto app = LoadedAppConfig();
    // Stays empty when the configuration has no interpolation section; the mover is built either
    // way.
    std::optional<Configs::ClientInterpolationConfig> interpolation;
    if (app != nullptr && app->ClientInterpolation() != nullptr) {
        interpolation = *app->ClientInterpolation();
    }
    mover = std::make_unique<RemotePlayerMover>(*this, interpolation);
    if (characterView != nullptr) {
        characterView->Renderer().Initialize(*this, nullptr);
    }
    // An exception from the constructor is logged here, and the copy goes on moving without a
    // state machine.
    try {
        stateMachine = std::make_unique<StateMachine::CharacterStateMachine>(this, configService.get());
    } catch (const std::exception& error) {
        Logging::Logger::Error(std::string("CharacterStateMachine: ") + error.what(), TAG);
    }
    // The snapshot is replayed before the update, so the update's blend starts from the position
    // the snapshot left and its flags are the ones that remain. Both need the mover and state
    // machine built above.
    if (pendingSync) {
        const PendingSync sync = *pendingSync;
        pendingSync.reset();
        SyncState(sync.position, 0.0f, Common::Items::WeaponTypes::None, sync.isRunning, sync.isAttacking,
                  sync.isUsing, sync.isWorking);
    }
    if (pendingUpdate) {
        const Network::Data::PlayerPositionUpdate update = *pendingUpdate;
        pendingUpdate.reset();
        OnPositionUpdate(update);
    }
}

void RemotePlayerController::OnPositionUpdate(const Network::Data::PlayerPositionUpdate& update) {
    if (!started) {
        // Overwrites an earlier stored update, so only the latest one is replayed by Start.
        pendingUpdate = update;
        return;
    }
    const auto app = LoadedAppConfig();
    if (app != nullptr) {
        // The blend restarts from where the copy stands now, even in the middle of an earlier
        // blend, so a new update causes no jump back to the old start or target.
        previousPosition = Position();
        targetPosition = update.position;
        lastVelocity = update.velocity;
        if (mover) {
            mover->SetServerVelocity(update.velocity);
        }
        interpolationTime = 0.0f;
        isInterpolating = true;
    } else if (mover) {
        // Blend takes its duration from the configuration and cannot run without it, so the target
        // goes to the mover instead.
        mover->SetTargetPosition(update.position, 0.0f);
    }
    ApplyFlags(update.is_running, update.is_attacking, update.is_using, update.is_working);
    if (app != nullptr && app->EnableNetworkDebugLogs()) {
        Logging::Logger::Debug(Utils::Format("[RemotePlayerController] Получен DELTA_UPDATE: pos=({0}, {1}), "
                                             "vel=({2}, {3}), running={4}",
                                             update.position.x, update.position.y, update.velocity.x,
                                             update.velocity.y, update.is_running),
                               TAG);
    }
}

void RemotePlayerController::SyncState(Engine::Vector2 position, float /*health*/,
                                       Common::Items::WeaponTypes /*weaponType*/, bool isRunning,
                                       bool isAttacking, bool isUsing, bool isWorking) {
    if (!started) {
        // Health and weapon type are not used by this class, so they are not stored; Start passes
        // placeholders for them.
        pendingSync = PendingSync{position, isRunning, isAttacking, isUsing, isWorking};
        return;
    }
    if (mover) {
        mover->SyncPosition(position);
    }
    ApplyFlags(isRunning, isAttacking, isUsing, isWorking);
}

void RemotePlayerController::ApplyFlags(bool isRunning, bool isAttacking, bool isUsing, bool isWorking) {
    SetRunning(isRunning);
    SetAttacking(isAttacking);
    SetUsing(isUsing);
    SetWorking(isWorking);
}

void RemotePlayerController::SetTargetPosition(Engine::Vector2 position, float speed) {
    if (mover) {
        mover->SetTargetPosition(position, speed);
    }
}

// Running goes to the mover as well as the state machine, unlike the other three flags, which only
// the state machine receives.
void RemotePlayerController::SetRunning(bool isRunning) {
    if (stateMachine) {
        stateMachine->Data().IsRunning = isRunning;
    }
    if (mover) {
        mover->SetRunning(isRunning);
    }
}

void RemotePlayerController::SetAttacking(bool isAttacking) {
    if (stateMachine) {
        stateMachine->Data().IsAttacking = isAttacking;
    }
}

void RemotePlayerController::SetUsing(bool isUsing) {
    if (stateMachine) {
        stateMachine->Data().IsUsing = isUsing;
    }
}

void RemotePlayerController::SetWorking(bool isWorking) {
    if (stateMachine) {
        stateMachine->Data().IsWorking = isWorking;
    }
}

void RemotePlayerController::SetTargetTransform(Engine::Vector2 position, float rotation) {
    if (mover) {
        mover->SetTargetPosition(position, 0.0f);
    }
    // Only stored here; Update turns the object toward it over the following frames.
    targetRotation = rotation;
}

void RemotePlayerController::Blend() {
    if (!isInterpolating) {
        return;
    }
    const auto app = LoadedAppConfig();
    if (app == nullptr) {
        return;
    }
    const float duration = app->InterpolationDelay();
    // A blend without a positive duration would divide by zero: the copy goes straight to the target.
    if (!std::isfinite(duration) || duration <= 0.0f) {
        SetPosition(targetPosition);
        isInterpolating = false;
        return;
    }
    // Tested before the time advances, so the frame that passes the end still places the copy
    // exactly on the target and the next call ends the blend. With a duration of 0.1 and frames of
    // 0.04, t runs 0.4, 0.8, 1.0, and the fourth call clears the flag.
    if (interpolationTime >= duration) {
        isInterpolating = false;
        return;
    }
    interpolationTime += Engine::Time::Time::DeltaTime();
    const float t = std::clamp(interpolationTime / duration, 0.0f, 1.0f);
    SetPosition(previousPosition + (targetPosition - previousPosition) * t);
}

void RemotePlayerController::Update() {
    if (!mover) {
        return;
    }
    Blend();
    mover->Update(Engine::Time::Time::DeltaTime());
    if (stateMachine) {
        stateMachine->HandleInput();
    }
    // The share of the remaining angle covered this frame. At the default speed of 10, a 0.02 s
    // frame covers 0.2 of it, so 90 degrees left become 72; the cap at 1 keeps frames longer than
    // 0.1 s from overshooting.
    const float factor = std::min(1.0f, rotationSpeed * Engine::Time::Time::DeltaTime());
    const float rotation = transform().Rotation();
    transform().SetRotation(rotation + (targetRotation - rotation) * factor);
}

void RemotePlayerController::FixedUpdate() {
    if (!mover) {
        return;
    }
    if (stateMachine) {
        stateMachine->Update();
    }
    // The view is skipped until its renderer is initialized, and is fed the mover's velocity after
    // the state machine has stepped.
    if (characterView != nullptr && characterView->Renderer().IsInitialized()) {
        characterView->Renderer().UpdateView(mover->GetTransformVelocity());
    }
}

void RemotePlayerController::OnDestroy() {
    if (mover) {
        mover->Dispose();
        // Callbacks and setters that run after this find a null mover and skip it.
        mover.reset();
    }
}

}  // namespace Characters::Player
