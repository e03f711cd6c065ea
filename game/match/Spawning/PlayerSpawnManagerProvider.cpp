/*
 * Looks up the active scene's spawn manager, using a scene hash to decide when the cached
 * reference has to be dropped.
 */
#include "game/match/Spawning/PlayerSpawnManagerProvider.h"

#include "engine/core/Console.h"
#include "engine/scene/SceneManager.h"
#include "game/match/Spawning/PlayerSpawnManager.h"

#include <functional>
#include <string>

namespace Services {

namespace {

// Identifies the loaded scene instance: its holder and its name.
std::int32_t SceneHash(const Engine::Scene::Scene& scene) {
    const std::size_t hash =
        std::hash<const void*>{}(&scene) ^ (std::hash<std::string>{}(scene.Name()) * 31u + 1u);
    // Folds the upper half into the lower, so the cast keeps something of both: 0x0000000100000002
    // becomes 3. The shift needs a 64-bit size_t.
    return static_cast<std::int32_t>(hash ^ (hash >> 32));
}

}  // namespace

Network::PlayerSpawnManager* PlayerSpawnManagerProvider::Get() {
    Engine::Scene::Scene& scene = Engine::Scene::SceneManager::Instance().ActiveScene();
    const std::int32_t sceneHash = SceneHash(scene);
    // Checked before the cache, because a live manager may belong to a scene that is no longer
    // active.
    if (sceneHash != lastSceneHash) {
        cachedInstance.Reset();
        lastSceneHash = sceneHash;
    }
    if (Network::PlayerSpawnManager* cached = cachedInstance.Get()) {
        return cached;
    }
    Network::PlayerSpawnManager* found =
        Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>();
    // A failed search stores null, so the next call searches again and finds a manager added
    // since.
    cachedInstance = found;
    if (found != nullptr) {
        Engine::Console::Log("[PlayerSpawnManagerProvider] PlayerSpawnManager найден в сцене " +
                             scene.Name());
    } else {
        Engine::Console::Warning("[PlayerSpawnManagerProvider] PlayerSpawnManager не найден в сцене " +
                                 scene.Name());
    }
    return found;
}

}  // namespace Services
