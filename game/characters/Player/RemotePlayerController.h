#pragma once
#include "engine/scene/Component.h"
#include "game/characters/Player/CharacterParts.h"
#include "game/characters/Player/RemotePlayerMover.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMovableEntity.h"
#include "game/characters/interfaces/IRemotePlayerController.h"

#include <memory>
#include <optional>

namespace Engine::Physics {
class Rigidbody2D;
}
namespace Services {
class IConfigService;
}

namespace Characters::Player {

// Makes a player object the copy of another player of the match. Each delta update starts a short
// linear blend from where the copy stands to the server's position; world snapshots correct larger
// drifts through the mover (teleporting when far off); the server's action flags drive the state
// machine. It reads no input. Sits on the player template beside the local controller; the spawner
// enables it on remote players. Updates that arrive before its first frame are kept and applied then.
// Main thread only.
class RemotePlayerController final : public Engine::Scene::Component,
                                     public Interfaces::IEntity,
                                     public Interfaces::IMovableEntity,
                                     public Interfaces::IRemotePlayerController {
public:
    RemotePlayerController();
    ~RemotePlayerController() override;

    // Template settings, as for the local controller.
    void SetParts(AnimationViewRendererComponent* view, InventoryComponent* inventoryComponent,
                  Engine::Scene::GameObject* bulletSpawnPoint);
    void SetRotationSpeed(float speed) { rotationSpeed = speed; }

    void Inject(Engine::Di::Container& container) override;

    Engine::Vector2 Position() const override;
    void SetPosition(Engine::Vector2 position) override;
    Engine::Physics::Rigidbody2D* Rigidbody2D() override { return body; }
    void MoveBody(Engine::Vector2 position) override;
    Common::Animation::AnimationViewRenderer* CharacterView() override;

    float WalkingSpeed() const override { return walkingSpeed; }
    float RunningSpeed() const override { return runningSpeed; }
    Interfaces::IMover* GetMover() override { return mover.get(); }
    RemotePlayerMover* Mover() { return mover.get(); }

    ::Inventory::InventoryController* Inventory() override;
    // Null while inert (before the first frame, or without a configuration service).
    StateMachine::CharacterStateMachine* StateMachine() { return stateMachine.get(); }
    Engine::Vector2 BulletSpawnPoint() const;

    void OnPositionUpdate(const Network::Data::PlayerPositionUpdate& update) override;
    void SyncState(Engine::Vector2 position, float health, Common::Items::WeaponTypes weaponType,
                   bool isRunning, bool isAttacking, bool isUsing, bool isWorking) override;
    void SetTargetPosition(Engine::Vector2 position, float speed) override;
    void SetRunning(bool isRunning) override;
    void SetAttacking(bool isAttacking);
    void SetUsing(bool isUsing);
    void SetWorking(bool isWorking);
    // Buffers the position in the mover and turns the copy toward rotation (degrees).
    void SetTargetTransform(Engine::Vector2 position, float rotation);
    Engine::Vector2 GetInterpolatedVelocity() const { return lastVelocity; }
    bool IsInterpolating() const { return isInterpolating; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void ApplyFlags(bool isRunning, bool isAttacking, bool isUsing, bool isWorking);
    void Blend();
    std::shared_ptr<const Configs::AppConfig> LoadedAppConfig() const;

    struct PendingSync {
        Engine::Vector2 position;
        bool isRunning = false;
        bool isAttacking = false;
        bool isUsing = false;
        bool isWorking = false;
    };

    float rotationSpeed = 10.0f;
    AnimationViewRendererComponent* characterView = nullptr;
    InventoryComponent* inventory = nullptr;
    Engine::Scene::GameObject* bulletSpawnPoint = nullptr;
    float walkingSpeed = 0.0f;
    float runningSpeed = 0.0f;
    Engine::Physics::Rigidbody2D* body = nullptr;
    std::unique_ptr<StateMachine::CharacterStateMachine> stateMachine;
    std::unique_ptr<RemotePlayerMover> mover;
    std::shared_ptr<Services::IConfigService> configService;
    float targetRotation = 0.0f;
    Engine::Vector2 previousPosition;
    Engine::Vector2 targetPosition;
    float interpolationTime = 0.0f;
    bool isInterpolating = false;
    Engine::Vector2 lastVelocity;
    bool started = false;
    // The newest update and snapshot that came before the first frame.
    std::optional<Network::Data::PlayerPositionUpdate> pendingUpdate;
    std::optional<PendingSync> pendingSync;
};

}  // namespace Characters::Player
