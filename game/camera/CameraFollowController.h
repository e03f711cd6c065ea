#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/camera/FollowCamera.h"

#include <memory>

namespace Events {
struct PlayerSpawnedEvent;
struct LocalPlayerDespawnedEvent;
}  // namespace Events

namespace Services {
class IEventBus;
}

namespace Ui::Control {

// Points the follow camera at the local player's object when one is spawned and releases it when the
// local player goes away, learning of both from the event bus. Subscribed while enabled (a bus missing
// at enable time is looked for again before the first frame); each handler is on the bus at most once.
// Main thread only; the handlers run inside the publisher's call.
class CameraFollowController final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "CameraFollow";

    void Inject(Engine::Di::Container& container) override;

    FollowCamera* VirtualCamera() const { return virtualCamera.Get(); }
    void SetVirtualCamera(FollowCamera* camera) { virtualCamera = camera; }
    bool IsSubscribed() const { return subscribed; }

    void OnPlayerSpawned(const Events::PlayerSpawnedEvent& evt);
    void OnLocalPlayerDespawned(const Events::LocalPlayerDespawnedEvent& evt);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Subscribe();

    Engine::Scene::Ref<FollowCamera> virtualCamera;
    std::shared_ptr<Services::IEventBus> eventBus;
    bool subscribed = false;
};

}  // namespace Ui::Control
