/*
 * Keeps a registry of player objects in two maps, object by id and local flag by id, which are
 * written and erased together. Both public spawn calls drop a dead entry, refuse an id that is
 * still live, then build, inject, configure and register the object before publishing the spawn
 * event. Controllers follow the map-ready gate: a player spawned earlier waits for OnMapReady, one
 * spawned later is enabled at once. Departures of other players arrive over the event bus and end
 * in DespawnPlayer. Inject has to run before Start, which subscribes only to the services it
 * finds.
 */
#include "game/match/Spawning/PlayerSpawnManager.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Events/LocalPlayerDespawnedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/Spawning/PositionText.h"

#include <exception>

namespace Network {

using Engine::Scene::GameObject;
using Logging::Logger;

void PlayerSpawnManager::Inject(Engine::Di::Container& sceneContainer) {
    networkingManager = sceneContainer.TryResolve<Interfaces::INetworkingManager>();
    eventBus = sceneContainer.TryResolve<Services::IEventBus>();
    matchmakingService = sceneContainer.TryResolve<Interfaces::IMatchmakingService>();
    nakamaService = sceneContainer.TryResolve<Interfaces::INakamaService>();
    mapReadyGate = sceneContainer.TryResolve<Interfaces::IMapReadyGate>();
    // Borrowed, not owned: the container must stay alive for as long as players can be spawned,
    // since each new object is injected from it.
    container = &sceneContainer;
}

void PlayerSpawnManager::Awake() {
    // Only reports the missing bus. Spawning still works without it, but no events go out and
    // departures are not heard.
    if (!eventBus) {
        Logger::Error("eventBus is null", TAG);
    }
}

void PlayerSpawnManager::Start() {
    if (eventBus) {
        eventBus->Subscribe(
            Services::EventHandler<Events::PlayerLeftEvent>::Of(this, &PlayerSpawnManager::OnPlayerLeft));
        subscribedToPlayerLeft = true;
    }
    if (mapReadyGate && !subscribedToMapReady) {
        // The gate holds this callback, so it captures a Ref, which yields null once the component
        // is destroyed, rather than a bare this.
        const Engine::Scene::Ref<PlayerSpawnManager> self(this);
        mapReadyHandler = mapReadyGate->AddOnReady([self] {
            if (PlayerSpawnManager* manager = self.Get()) {
                manager->OnMapReady();
            }
        });
        subscribedToMapReady = true;
    }
}

void PlayerSpawnManager::OnDestroy() {
    if (eventBus && subscribedToPlayerLeft) {
        eventBus->Unsubscribe(
            Services::EventHandler<Events::PlayerLeftEvent>::Of(this, &PlayerSpawnManager::OnPlayerLeft));
        subscribedToPlayerLeft = false;
    }
    // The flag tells whether a callback is registered; the handler id cannot, since 0 is merely
    // its initial value.
    if (subscribedToMapReady && mapReadyGate) {
        mapReadyGate->RemoveOnReady(mapReadyHandler);
        subscribedToMapReady = false;
    }
}

std::string PlayerSpawnManager::GetLocalPlayerId() const {
    if (matchmakingService) {
        std::string id = matchmakingService->GetLocalPlayerId();
        // An empty id counts as no id, so the local player is not registered under an empty key.
        if (!id.empty()) {
            return id;
        }
    }
    return LOCAL_PLAYER_ID;
}

bool PlayerSpawnManager::IsLocalPlayer(const std::string& playerId) const {
    return networkingManager && networkingManager->CurrentMatchId().has_value() &&
           playerId == GetLocalPlayerId();
}

void PlayerSpawnManager::ForgetIfGone(const std::string& playerId) {
    const auto it = spawnedPlayers.find(playerId);
    if (it != spawnedPlayers.end() && !it->second) {
        spawnedPlayers.erase(it);
        playerIsLocal.erase(playerId);
    }
}

void PlayerSpawnManager::SpawnLocalPlayerAt(Engine::Vector2 position) {
    const std::string localId = GetLocalPlayerId();
    // Has to precede the contains test: an entry outlives its object, and a dead one would keep
    // the id from spawning again.
    ForgetIfGone(localId);
    if (spawnedPlayers.contains(localId)) {
        Logger::Warning("Локальный игрок уже заспавнен", TAG);
        return;
    }
    GameObject* player = SpawnPlayer(localId, position, true);
    if (player == nullptr) {
        return;
    }
    // The object is registered by now, so a handler can already find it through GetPlayerById. The
    // event carries a pointer to the live transform, not a copy of it.
    if (eventBus) {
        eventBus->Publish(Events::PlayerSpawnedEvent{localId, position, true, &player->transform()});
    }
    Logger::Info(Utils::Format("Локальный игрок заспавнен в позиции: {0}", PositionText(position)), TAG);
}

void PlayerSpawnManager::SpawnRemotePlayer(const std::string& playerId, Engine::Vector2 position) {
    ForgetIfGone(playerId);
    if (spawnedPlayers.contains(playerId)) {
        Logger::Warning("Игрок " + playerId + " уже заспавнен", TAG);
        return;
    }
    GameObject* player = SpawnPlayer(playerId, position, false);
    if (player == nullptr) {
        return;
    }
    if (eventBus) {
        eventBus->Publish(Events::PlayerSpawnedEvent{playerId, position, false, &player->transform()});
    }
    Logger::Info(
        Utils::Format("Удаленный игрок {0} заспавнен в позиции: {1}", playerId, PositionText(position)), TAG);
}

GameObject* PlayerSpawnManager::SpawnPlayer(const std::string& playerId, Engine::Vector2 position,
                                            bool isLocal) {
    // Dependencies are injected inside this call, before the name, layer, body type and
    // controllers are set.
    GameObject* player = InstantiatePlayer(position);
    if (player == nullptr) {
        return nullptr;
    }
    if (isLocal) {
        player->SetName("LocalPlayer_" + playerId);
        player->SetTag(LOCAL_PLAYER_TAG);
        ApplyLayer(*player, LOCAL_PLAYER_LAYER);
        if (auto* body = player->GetComponent<Engine::Physics::Rigidbody2D>()) {
            body->SetBodyType(Engine::Physics::RigidbodyType2D::Dynamic);
        }
    } else {
        player->SetName("RemotePlayer_" + playerId);
        ApplyLayer(*player, REMOTE_PLAYER_LAYER);
        if (auto* body = player->GetComponent<Engine::Physics::Rigidbody2D>()) {
            // A kinematic body does not react to forces, so physics does not push the remote
            // object around.
            body->SetBodyType(Engine::Physics::RigidbodyType2D::Kinematic);
        }
    }
    // Without a gate the map counts as ready, because no OnMapReady call would come later to
    // enable the controllers.
    const bool ready = mapReadyGate ? mapReadyGate->IsReady() : true;
    ApplyControllerState(*player, isLocal, ready);
    spawnedPlayers[playerId] = player;
    playerIsLocal[playerId] = isLocal;
    return player;
}

GameObject* PlayerSpawnManager::InstantiatePlayer(Engine::Vector2 position) {
    if (playerPrefab.empty()) {
        Logger::Error("PlayerPrefab не назначен", TAG);
        return nullptr;
    }
    // An unknown template name is reported by the scene manager and gives no object.
    GameObject* player = Engine::Scene::SceneManager::Instance().Instantiate(
        playerPrefab, Engine::Vector3(position.x, position.y, 0.0f), playersContainer.Get());
    if (player == nullptr) {
        return nullptr;
    }
    InjectSpawned(*player);
    return player;
}

void PlayerSpawnManager::InjectSpawned(GameObject& player) {
    if (container == nullptr) {
        Logger::Warning("DI контейнер недоступен, зависимости не инжектированы", TAG);
        return;
    }
    for (Engine::Scene::Component* component :
         player.GetComponentsInChildren<Engine::Scene::Component>(true)) {
        // Caught per component, so one failing injection is logged and the remaining components
        // still get theirs.
        try {
            component->Inject(*container);
        } catch (const std::exception& error) {
            Logger::Error(Utils::Format("Ошибка инжекции в {0}: {1}", player.Name(), error.what()), TAG);
        }
    }
}

void PlayerSpawnManager::ApplyLayer(GameObject& player, const char* layerName) {
    const int layer = Engine::Physics::Physics2D::NameToLayer(layerName);
    if (layer < 0) {
        // A project without the layer keeps the template's layer.
        Logger::Warning(Utils::Format("Слой '{0}' не определён в настройках проекта", layerName), TAG);
        return;
    }
    player.SetLayer(layer);
}

void PlayerSpawnManager::ApplyControllerState(GameObject& player, bool isLocal, bool ready) {
    // At most one flag is true. Before the gate opens both kinds of player get (false, false);
    // afterwards a local one gets (true, false) and a remote one (false, true).
    Characters::SetPlayerControllersEnabled(player, isLocal && ready, !isLocal && ready);
}

void PlayerSpawnManager::OnMapReady() {
    for (const auto& [playerId, player] : spawnedPlayers) {
        const auto local = playerIsLocal.find(playerId);
        // Entries of destroyed objects can still be here. They are skipped rather than erased,
        // since erasing the current entry would break the range loop.
        if (player && local != playerIsLocal.end()) {
            ApplyControllerState(*player, local->second, true);
        }
    }
}

GameObject* PlayerSpawnManager::GetPlayerById(std::string_view playerId) const {
    const auto it = spawnedPlayers.find(playerId);
    // A destroyed object gives null although its entry remains in the map.
    return it != spawnedPlayers.end() ? it->second.Get() : nullptr;
}

std::map<std::string, Engine::Scene::Ref<GameObject>, std::less<>> PlayerSpawnManager::GetSpawnedPlayers()
    const {
    return spawnedPlayers;
}

std::vector<std::string> PlayerSpawnManager::GetAllSpawnedPlayerIds() const {
    std::vector<std::string> ids;
    GetAllSpawnedPlayerIds(ids);
    return ids;
}

void PlayerSpawnManager::GetAllSpawnedPlayerIds(std::vector<std::string>& ids) const {
    // Resizing keeps the leading strings, so assign can reuse their buffers: with 5 strings held
    // and 3 players, two are dropped and three overwritten. Ids come out in key order, including
    // those whose object is already gone.
    ids.resize(spawnedPlayers.size());
    auto id = ids.begin();
    for (const auto& entry : spawnedPlayers) {
        (id++)->assign(entry.first);
    }
}

void PlayerSpawnManager::DespawnPlayer(const std::string& playerId) {
    const auto it = spawnedPlayers.find(playerId);
    if (it == spawnedPlayers.end()) {
        return;
    }
    // An object destroyed elsewhere needs no second Destroy, but its entry still has to go.
    if (GameObject* player = it->second.Get()) {
        Engine::Scene::Object::Destroy(*player);
    }
    spawnedPlayers.erase(it);
    playerIsLocal.erase(playerId);
    Logger::Info("Игрок " + playerId + " деспавнен", TAG);
}

void PlayerSpawnManager::DespawnLocalPlayer() {
    const std::string localId = GetLocalPlayerId();
    if (!spawnedPlayers.contains(localId)) {
        return;
    }
    Logger::Info("Деспавним локального игрока", TAG);
    // Published before the destruction, so handlers can still reach the object. If a handler
    // despawns it itself, the call below finds no entry and returns.
    if (eventBus) {
        eventBus->Publish(Events::LocalPlayerDespawnedEvent{localId});
    }
    DespawnPlayer(localId);
}

void PlayerSpawnManager::OnPlayerLeft(const Events::PlayerLeftEvent& evt) {
    Logger::Info("Игрок покинул игру: " + evt.PlayerId, TAG);
    // While a match id is set, the local player's own departure changes nothing here;
    // DespawnLocalPlayer is the call that removes that object with its event.
    if (!IsLocalPlayer(evt.PlayerId) && spawnedPlayers.contains(evt.PlayerId)) {
        DespawnPlayer(evt.PlayerId);
    }
}

}  // namespace Network
