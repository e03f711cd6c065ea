/*
 * Binds a non-player human's view, inventory, body and patterns together and advances them frame
 * by frame. SetParts and Inject only store what they are given; Initialize then takes ownership of
 * the patterns, connects the parts and opens the gate that Update checks. Configuration, view,
 * inventory, body, mover and state machine may each be absent, and the code here tests for that
 * before using them.
 */
#include "game/characters/LocalNPC/NpcBaseHuman.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/LocalNPC/IAttacker.h"
#include "game/characters/LocalNPC/IFinder.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/characters/interfaces/IMover.h"
#include "game/core/Configs/EnemyConfig.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"

#include <exception>
#include <string>
#include <utility>

namespace Characters::LocalNPC {

namespace {

constexpr const char* TAG = "NpcBaseHuman";

}  // namespace

NpcBaseHuman::NpcBaseHuman() = default;
NpcBaseHuman::~NpcBaseHuman() = default;

void NpcBaseHuman::SetParts(Player::AnimationViewRendererComponent* view,
                            Player::InventoryComponent* inventoryComponent,
                            Engine::Scene::GameObject* spawnPoint) {
    characterView = view;
    inventory = inventoryComponent;
    bulletSpawnPoint = spawnPoint;
}

void NpcBaseHuman::Inject(Engine::Di::Container& container) {
    configService = container.TryResolve<Services::IConfigService>();
}

void NpcBaseHuman::Initialize(std::unique_ptr<Interfaces::IMover> newMover,
                              std::unique_ptr<Interfaces::IAttacker> newAttacker,
                              std::unique_ptr<BehaviorsAI::Search::IFinder> newFinder, EnemyChecker checker) {
    // Without a configuration service or an enemy configuration both speeds keep the 0.0f they
    // were declared with.
    if (const auto enemy = configService ? configService->EnemyConfig() : nullptr) {
        walkingSpeed = enemy->enemyHumanWalkingSpeed;
        runningSpeed = enemy->enemyHumanRunningSpeed;
    }
    finder = std::move(newFinder);
    // The patterns move into the members before anything is wired, because the parameters are
    // empty afterwards: the inventory below must get mover.get() from the member.
    mover = std::move(newMover);
    attacker = std::move(newAttacker);
    enemyChecker = std::move(checker);
    if (characterView != nullptr) {
        characterView->Renderer().Initialize(*this, nullptr);
    }
    body = GetComponent<Engine::Physics::Rigidbody2D>();
    if (inventory != nullptr) {
        inventory->Controller().Initialize(*this, mover.get());
    }
    // A state machine that fails to build is logged and left null. The character still counts as
    // initialized, and Update goes on with the mover and the view alone.
    try {
        stateMachine = std::make_unique<StateMachine::CharacterStateMachine>(this, configService.get());
    } catch (const std::exception& error) {
        Logging::Logger::Error(std::string("CharacterStateMachine: ") + error.what(), TAG);
    }
    isInit = true;
    if (mover) {
        mover->StartMove();
    }
}

void NpcBaseHuman::SetMover(std::unique_ptr<Interfaces::IMover> newMover) {
    // The old mover is stopped while it still exists, since the assignment below destroys it.
    // Passing null leaves the character without a mover.
    if (mover) {
        mover->StopMove();
    }
    mover = std::move(newMover);
    if (mover) {
        mover->StartMove();
    }
}

void NpcBaseHuman::SetAttacker(std::unique_ptr<Interfaces::IAttacker> newAttacker) {
    attacker = std::move(newAttacker);
}

Engine::Vector2 NpcBaseHuman::Position() const {
    return transform().Position().XY();
}

void NpcBaseHuman::SetPosition(Engine::Vector2 position) {
    // Only x and y change: at (1, 2, 5), a call with (3, 4) gives (3, 4, 5), so the depth is kept.
    transform().SetPosition(Engine::Vector3(position.x, position.y, transform().Position().z));
}

void NpcBaseHuman::MoveBody(Engine::Vector2 position) {
    // The body is looked up in Initialize. Before that, or on an object without one, the transform
    // is written directly.
    if (body != nullptr) {
        body->MovePosition(position);
    } else {
        SetPosition(position);
    }
}

Common::Animation::AnimationViewRenderer* NpcBaseHuman::CharacterView() {
    return characterView != nullptr ? &characterView->Renderer() : nullptr;
}

::Inventory::InventoryController* NpcBaseHuman::Inventory() {
    return inventory != nullptr ? &inventory->Controller() : nullptr;
}

Engine::Vector2 NpcBaseHuman::BulletSpawnPoint() const {
    return bulletSpawnPoint != nullptr ? bulletSpawnPoint->transform().Position().XY() : Position();
}

void NpcBaseHuman::StartDelayedCall(float gameSeconds, std::function<void()> call) {
    calls.Start(gameSeconds, std::move(call));
}

void NpcBaseHuman::Update() {
    if (!isInit) {
        Engine::Console::Error("InvalidOperationException: isInit");
        return;
    }
    // Delayed calls are ticked only here, behind the isInit test, so a call queued before
    // Initialize gets no tick until then.
    calls.Tick();
    // The mover is advanced here, once per frame, before the state machine reads its motion.
    if (mover) {
        mover->Update(Engine::Time::Time::DeltaTime());
    }
    if (stateMachine) {
        stateMachine->HandleInput();
        stateMachine->Update();
    }
    if (auto* view = CharacterView()) {
        // Having no mover is passed on as an empty optional, which stays distinct from a mover
        // whose direction is zero.
        view->UpdateView(mover ? std::optional<Engine::Vector2>(mover->GetDirection()) : std::nullopt);
    }
}

}  // namespace Characters::LocalNPC
