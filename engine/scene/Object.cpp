/*
 * Static entry points for game code that hand each request to the one SceneManager instance. The
 * target's dynamic type picks the overload, game object first and component second; a target that
 * is neither is ignored without a message.
 */
#include "engine/scene/Object.h"

#include "engine/core/Console.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Engine::Scene {

void Object::Destroy(Object& target) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        SceneManager::Instance().Destroy(*object);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        SceneManager::Instance().Destroy(*component);
    }
}

void Object::DestroyImmediate(Object& target) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        SceneManager::Instance().DestroyImmediate(*object);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        SceneManager::Instance().DestroyImmediate(*component);
    }
}

void Object::DontDestroyOnLoad(Object& target) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        SceneManager::Instance().DontDestroyOnLoad(*object);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        // A component stands for its game object here, so the manager is given a whole object in
        // both branches.
        SceneManager::Instance().DontDestroyOnLoad(component->gameObject());
    }
}

void Object::VisitComponents(bool includeInactive, const std::function<bool(Component&)>& visit) {
    SceneManager::Instance().VisitComponents(includeInactive, visit);
}

}  // namespace Engine::Scene
