/*
 * Copies only x and y from the target; once it is cleared or gone, the camera stays where it last
 * was.
 */
#include "game/camera/FollowCamera.h"

namespace Ui::Control {

void FollowCamera::LateUpdate() {
    Engine::Scene::Transform* target = follow.Get();
    if (target == nullptr) {
        return;
    }
    const Engine::Vector3 at = target->Position();
    Engine::Scene::Transform& own = transform();
    own.SetPosition({at.x, at.y, own.Position().z});
}

}  // namespace Ui::Control
