#pragma once
#include "engine/scene/Component.h"
#include "game/characters/Common/DelayedCalls.h"
#include "game/characters/Player/CharacterParts.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMovableEntity.h"
#include "game/characters/interfaces/IRoutineHost.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Physics {
class Rigidbody2D;
}
namespace Services {
class IConfigService;
}
namespace Interfaces {
class IAttacker;
class IMover;
}  // namespace Interfaces
namespace Characters::LocalNPC::BehaviorsAI::Search {
class IFinder;
}

namespace Characters::LocalNPC {

// A non-player human run by the client: the local player's capabilities (layered animation, inventory,
// state machine, 2D body) driven by a mover, a finder and an attacker instead of input. Inert until
// Initialize, which reads its speeds from the enemy configuration, builds its parts and starts the
// mover; from then on every frame advances the mover by the frame's seconds, then runs the state
// machine (its axes come from the mover's measured motion) and turns the layers to the mover's facing.
// Before Initialize every frame reports an invalid-operation error "isInit". The character owns its
// patterns. Main thread only.
class NpcBaseHuman : public Engine::Scene::Component,
                     public Interfaces::IEntity,
                     public Interfaces::IMovableEntity,
                     public Interfaces::IControllableCharacter,
                     public Interfaces::IRoutineHost {
public:
    using EnemyChecker = std::function<bool(const NpcBaseHuman&)>;

    NpcBaseHuman();
    ~NpcBaseHuman() override;

    // Template settings: the body's layer renderer and the inventory (on this object), the child
    // object whose position shots start from.
    void SetParts(Player::AnimationViewRendererComponent* view,
                  Player::InventoryComponent* inventoryComponent,
                  Engine::Scene::GameObject* bulletSpawnPoint);

    void Inject(Engine::Di::Container& container) override;

    virtual void Initialize(std::unique_ptr<Interfaces::IMover> mover,
                            std::unique_ptr<Interfaces::IAttacker> attacker,
                            std::unique_ptr<BehaviorsAI::Search::IFinder> finder, EnemyChecker enemyChecker);
    virtual void Attack(const std::vector<Interfaces::IControllableCharacter*>& characters) = 0;

    // Stops the current mover, then the new one becomes current and starts.
    void SetMover(std::unique_ptr<Interfaces::IMover> newMover);
    void SetAttacker(std::unique_ptr<Interfaces::IAttacker> newAttacker);
    Interfaces::IMover* GetMover() override { return mover.get(); }
    bool IsInitialized() const { return isInit; }

    Engine::Vector2 Position() const override;
    void SetPosition(Engine::Vector2 position) override;
    Engine::Physics::Rigidbody2D* Rigidbody2D() override { return body; }
    void MoveBody(Engine::Vector2 position) override;
    Common::Animation::AnimationViewRenderer* CharacterView() override;

    float WalkingSpeed() const override { return walkingSpeed; }
    float RunningSpeed() const override { return runningSpeed; }

    ::Inventory::InventoryController* Inventory() override;
    // Never set: a non-player human does not use interactables.
    Interactable::InteractableController* InteractableController() override { return nullptr; }
    Engine::Vector2 BulletSpawnPoint() const override;
    StateMachine::CharacterStateMachine* StateMachine() override { return stateMachine.get(); }

    void StartDelayedCall(float gameSeconds, std::function<void()> call) override;

protected:
    void Update() override;

    // The enemy configuration's speeds for this kind; the base class takes the plain human's.
    Services::IConfigService* ConfigService() const { return configService.get(); }
    float walkingSpeed = 0.0f;
    float runningSpeed = 0.0f;

private:
    Player::AnimationViewRendererComponent* characterView = nullptr;
    Player::InventoryComponent* inventory = nullptr;
    Engine::Scene::GameObject* bulletSpawnPoint = nullptr;
    std::shared_ptr<Services::IConfigService> configService;
    Engine::Physics::Rigidbody2D* body = nullptr;
    Player::GameClock gameClock;
    Characters::DelayedCalls calls{gameClock};
    std::unique_ptr<StateMachine::CharacterStateMachine> stateMachine;
    std::unique_ptr<Interfaces::IMover> mover;
    std::unique_ptr<Interfaces::IAttacker> attacker;
    std::unique_ptr<BehaviorsAI::Search::IFinder> finder;
    EnemyChecker enemyChecker;
    bool isInit = false;
};

}  // namespace Characters::LocalNPC
