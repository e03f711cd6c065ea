#pragma once
#include "engine/input/InputSystem.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/Player/PlayerController.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Services/ConfigService.h"
#include "tests/support/FrameHarness.h"

#include <memory>
#include <string_view>

namespace CharactersTest {

// Frame hooks with the physics step and the input system (the harness's runtime gives both fresh).
inline Engine::Scene::FrameHooks PlayerSceneHooks() {
    Engine::Scene::FrameHooks hooks;
    Engine::Physics::Physics2D::InstallHooks(hooks);
    hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
    return hooks;
}

// A configuration store with all five documents loaded, the player's as given.
inline std::shared_ptr<Services::ConfigService> LoadedConfig(std::string_view playerConfig) {
    auto config = std::make_shared<Services::ConfigService>();
    config->LoadGameConfig("{}");
    config->LoadAppConfig("{}");
    config->LoadEnemyConfig("{}");
    config->LoadMapsConfig("{}");
    config->LoadPlayerConfig(playerConfig);
    return config;
}

// Binds the configuration in the harness's container and registers the character templates.
inline void PreparePlayerScene(TestSupport::FrameHarness& harness,
                               std::shared_ptr<Services::ConfigService> config) {
    harness.Project().BindInstance<Services::IConfigService>(std::move(config));
    Characters::Player::RegisterCharacterTemplates(harness.Scenes());
}

// The "Player" template as the spawner makes a local player: instantiated, injected, its controller
// enabled. Null when the template is missing.
inline Characters::Player::PlayerController* SpawnLocalPlayer(TestSupport::FrameHarness& harness,
                                                              Engine::Vector3 position) {
    auto* object = harness.Scenes().Instantiate(Characters::PLAYER_TEMPLATE_NAME, position);
    if (object == nullptr) {
        return nullptr;
    }
    for (auto* component : object->GetComponentsInChildren<Engine::Scene::Component>(true)) {
        component->Inject(harness.Project());
    }
    auto* player = object->GetComponent<Characters::Player::PlayerController>();
    player->SetEnabled(true);
    return player;
}

// Tears the harness's world down (its runtime takes the physics and input state with it).
inline void TearDownPlayerScene(TestSupport::FrameHarness& harness) {
    harness.Teardown();
}

}  // namespace CharactersTest
