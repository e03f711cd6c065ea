#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/PlayerLeftEvent.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/match/interfaces/INetworkingManager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Di {
class Container;
}

namespace Network {

// The raid scenes' component that creates, names, configures, registers and destroys the player
// objects of the scene, keyed by player id. It holds both controllers of a player object back until the
// map-ready gate opens, then runs the one that fits (local or remote). The objects go with the scene:
// the manager does not destroy them when it is destroyed. Log lines go through the logger facade.
// Main thread only.
class PlayerSpawnManager final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "PlayerSpawnManager";
    static constexpr const char* LOCAL_PLAYER_ID = "local_player";
    static constexpr const char* LOCAL_PLAYER_TAG = "Player";
    static constexpr const char* LOCAL_PLAYER_LAYER = "LocalPlayer";
    static constexpr const char* REMOTE_PLAYER_LAYER = "RemotePlayer";

    // Designer settings ("Настройки спавна"): the name of the player template registered with the scene
    // manager (empty: none), and the parent of spawned players (none: the scene's top level).
    void SetPlayerPrefab(std::string templateName) { playerPrefab = std::move(templateName); }
    const std::string& PlayerPrefab() const { return playerPrefab; }
    void SetPlayersContainer(Engine::Scene::Transform* parent) { playersContainer = parent; }

    // Takes the services it needs and the scene's container, which injects the spawned objects.
    void Inject(Engine::Di::Container& container) override;

    // Spawns the local player once; announces it with PlayerSpawnedEvent.
    void SpawnLocalPlayerAt(Engine::Vector2 position);
    // Spawns a remote player once per id; announces it with PlayerSpawnedEvent.
    void SpawnRemotePlayer(const std::string& playerId, Engine::Vector2 position);
    // Destroys and forgets one player object; nothing for an id that is not spawned.
    void DespawnPlayer(const std::string& playerId);
    // Announces (LocalPlayerDespawnedEvent) and destroys the local player object.
    void DespawnLocalPlayer();

    // The player object, or null when none lives under that id.
    Engine::Scene::GameObject* GetPlayerById(std::string_view playerId) const;
    // A copy of the id-to-object map.
    std::map<std::string, Engine::Scene::Ref<Engine::Scene::GameObject>, std::less<>> GetSpawnedPlayers()
        const;
    std::vector<std::string> GetAllSpawnedPlayerIds() const;
    // The same ids into ids, replacing what it held and reusing its strings' storage.
    void GetAllSpawnedPlayerIds(std::vector<std::string>& ids) const;

    // The matchmaking service's local id, or "local_player" without one.
    std::string GetLocalPlayerId() const;
    // True only while the networking manager holds a match id and playerId is the local id.
    bool IsLocalPlayer(const std::string& playerId) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Scene::GameObject* SpawnPlayer(const std::string& playerId, Engine::Vector2 position,
                                           bool isLocal);
    Engine::Scene::GameObject* InstantiatePlayer(Engine::Vector2 position);
    void InjectSpawned(Engine::Scene::GameObject& player);
    void ApplyLayer(Engine::Scene::GameObject& player, const char* layerName);
    static void ApplyControllerState(Engine::Scene::GameObject& player, bool isLocal, bool ready);
    // Forgets an entry whose object was destroyed by someone else, so that the id can spawn again.
    void ForgetIfGone(const std::string& playerId);
    void OnMapReady();
    void OnPlayerLeft(const Events::PlayerLeftEvent& evt);

    std::string playerPrefab;
    Engine::Scene::Ref<Engine::Scene::Transform> playersContainer;

    std::shared_ptr<Interfaces::INetworkingManager> networkingManager;
    std::shared_ptr<Services::IEventBus> eventBus;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;  // injected, not used
    std::shared_ptr<Interfaces::IMapReadyGate> mapReadyGate;
    Engine::Di::Container* container = nullptr;

    std::map<std::string, Engine::Scene::Ref<Engine::Scene::GameObject>, std::less<>> spawnedPlayers;
    std::map<std::string, bool> playerIsLocal;
    bool subscribedToMapReady = false;
    Interfaces::IMapReadyGate::HandlerId mapReadyHandler = 0;
    bool subscribedToPlayerLeft = false;
};

}  // namespace Network
