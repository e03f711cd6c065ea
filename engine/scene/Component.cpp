/*
 * Forwards enabling to the SceneManager, reads activity from the flags and the owner, and gives
 * some optional callbacks empty defaults.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace Engine::Scene {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner->transform();
}

void Component::SetEnabled(bool value) {
    SceneManager::Instance().SetEnabled(*this, value);
}

bool Component::IsActiveAndEnabled() const {
    // A component marked for destruction already counts as inactive, though it still exists until
    // the destruction point.
    return enabledFlag && !destroyRequested && owner->ActiveInHierarchy();
}

void Component::Inject(Engine::Di::Container&) {}
void Component::OnApplicationPause(bool) {}
void Component::OnTriggerEnter2D(GameObject&) {}
void Component::OnTriggerExit2D(GameObject&) {}

}  // namespace Engine::Scene
