/*
 * Keeps the rig's camera aimed at the local player by translating two bus events into follow and
 * look-at targets. The bus comes from injection and the camera from the setter or a child search,
 * while the subscribed flag ties enabling, starting and disabling together so that a repeated call
 * adds no second handler. Targets set by a spawn stay until a despawn event clears them or another
 * local spawn replaces them; disabling leaves them as they are.
 */
#include "game/camera/CameraFollowController.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "game/camera/FollowCamera.h"
#include "game/core/Events/EventHandler.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/LocalPlayerDespawnedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Logging/Logger.h"

namespace Ui::Control {

using Services::EventHandler;

void CameraFollowController::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<Services::IEventBus>();
}

void CameraFollowController::Awake() {
    if (!virtualCamera) {
        virtualCamera = GetComponentInChildren<FollowCamera>(true);
    }
}

void CameraFollowController::OnEnable() {
    Subscribe();
}

void CameraFollowController::Start() {
    // Covers a bus that was injected after enabling; when OnEnable has already subscribed, the
    // flag turns this call into a no-op.
    Subscribe();
}

void CameraFollowController::OnDisable() {
    if (subscribed && eventBus) {
        // Built from the same object and method pairs as in Subscribe, since no handler is stored
        // between the two.
        eventBus->Unsubscribe(
            EventHandler<Events::PlayerSpawnedEvent>::Of(this, &CameraFollowController::OnPlayerSpawned));
        eventBus->Unsubscribe(EventHandler<Events::LocalPlayerDespawnedEvent>::Of(
            this, &CameraFollowController::OnLocalPlayerDespawned));
        subscribed = false;
    }
}

void CameraFollowController::Subscribe() {
    if (subscribed || !eventBus) {
        return;
    }
    eventBus->Subscribe(
        EventHandler<Events::PlayerSpawnedEvent>::Of(this, &CameraFollowController::OnPlayerSpawned));
    eventBus->Subscribe(EventHandler<Events::LocalPlayerDespawnedEvent>::Of(
        this, &CameraFollowController::OnLocalPlayerDespawned));
    subscribed = true;
}

void CameraFollowController::OnPlayerSpawned(const Events::PlayerSpawnedEvent& evt) {
    Engine::Scene::Transform* player = evt.PlayerTransform.Get();
    // Other players' spawns arrive as the same event and must not take the camera; a transform
    // already gone leaves the previous target in place.
    if (!evt.IsLocalPlayer || player == nullptr) {
        return;
    }
    FollowCamera* camera = virtualCamera.Get();
    if (camera == nullptr) {
        Logging::Logger::Warning("VirtualCamera не привязана — Follow не выставлен", TAG);
        return;
    }
    camera->SetFollow(player);
    camera->SetLookAt(player);
    Logging::Logger::Debug("Follow → " + player->gameObject().Name(), TAG);
}

void CameraFollowController::OnLocalPlayerDespawned(const Events::LocalPlayerDespawnedEvent& /*evt*/) {
    FollowCamera* camera = virtualCamera.Get();
    if (camera == nullptr) {
        return;
    }
    camera->SetFollow(nullptr);
    camera->SetLookAt(nullptr);
    Logging::Logger::Debug("Follow очищен", TAG);
}

}  // namespace Ui::Control
