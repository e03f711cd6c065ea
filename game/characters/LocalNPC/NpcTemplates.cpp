/*
 * Assembles a trooper on a given root object and registers that assembly under the template name.
 * The builder adds the parts first and the character last, because the character is handed
 * pointers to them.
 */
#include "game/characters/LocalNPC/NpcTemplates.h"

#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/LocalNPC/NpcTrooper.h"
#include "game/characters/Player/CharacterParts.h"

namespace Characters::LocalNPC {

namespace {

using Engine::Scene::GameObject;

void BuildTrooper(GameObject& root) {
    auto& body = root.AddComponent<Engine::Physics::Rigidbody2D>();
    body.SetBodyType(Engine::Physics::RigidbodyType2D::Kinematic);
    root.AddComponent<Engine::Physics::CircleCollider2D>().SetRadius(0.3f);

    auto& view = root.AddComponent<Player::AnimationViewRendererComponent>();
    Common::Animation::AnimationViewSo bodyLayer;
    bodyLayer.name = "Body";
    // This is the template name that CreateLayer instantiates when the layer is made; if it is not
    // registered, the layer is reported as an error and left out.
    bodyLayer.view = "CharacterLayer:Body";
    bodyLayer.viewType = Common::Animation::AnimationViewTypes::Body;
    view.SetDefinitions({bodyLayer});
    auto& inventory = root.AddComponent<Player::InventoryComponent>();
    auto& spawnPoint = GameObject::Create("BulletSpawnPoint", &root.transform());
    // The offset is relative to the root: with an unrotated, unscaled root at (2, 3), shots start
    // at (2.45, 3.1).
    spawnPoint.transform().SetLocalPosition({0.45f, 0.1f, 0.0f});
    root.AddComponent<NpcTrooper>().SetParts(&view, &inventory, &spawnPoint);
}

}  // namespace

void RegisterNpcTemplates(Engine::Scene::SceneManager& scenes) {
    scenes.RegisterTemplate(TROOPER_TEMPLATE_NAME, BuildTrooper);
}

}  // namespace Characters::LocalNPC
