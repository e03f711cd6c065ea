#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Ui::Control {

// The follow camera of a map scene's camera rig: while it has a follow target, its own object moves
// to the target's position after every frame's updates (z kept), so the pixel-perfect camera on the
// same rig shows the target at the centre. The look-at target is kept for the rig; a 2D orthographic
// view does not turn. Main thread only.
class FollowCamera final : public Engine::Scene::Component {
public:
    Engine::Scene::Transform* Follow() const { return follow.Get(); }
    void SetFollow(Engine::Scene::Ref<Engine::Scene::Transform> target) { follow = target; }
    Engine::Scene::Transform* LookAt() const { return lookAt.Get(); }
    void SetLookAt(Engine::Scene::Ref<Engine::Scene::Transform> target) { lookAt = target; }

protected:
    void LateUpdate() override;

private:
    Engine::Scene::Ref<Engine::Scene::Transform> follow;
    Engine::Scene::Ref<Engine::Scene::Transform> lookAt;
};

}  // namespace Ui::Control
