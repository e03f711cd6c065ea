/*
 * Builds the characters' objects in code and registers each builder with the scene manager under a
 * template name. RegisterCharacterTemplates first names the physics and sorting layers the
 * builders rely on, then registers the player, the bullet, the sprite layers and the weapon
 * pickups, taking the last two from the item catalog. Objects find one another by name: the view
 * of a layer definition must equal the name its layer template is registered under.
 */
#include "game/characters/Player/CharacterTemplates.h"

#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/SortingLayers.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/Player/CharacterContent.h"
#include "game/characters/Player/CharacterParts.h"
#include "game/characters/Player/CharacterSheets.h"
#include "game/characters/Player/PlayerController.h"
#include "game/characters/Player/RemotePlayerController.h"
#include "game/characters/interfaces/PlayerTemplate.h"

#include <set>
#include <string>

namespace Characters::Player {

namespace {

using Engine::Scene::GameObject;

// A carried item object under the character, drawn with its definition's layers.
WeaponComponent& AddWeapon(GameObject& character, const std::string& name) {
    auto& object = GameObject::Create(name, &character.transform());
    auto& renderer = object.AddComponent<AnimationViewRendererComponent>();
    // The object's name is also the catalog key. For a name the catalog lacks, the object is still
    // made, but without layers and with null properties.
    const auto definition = ItemCatalog::BuiltIn().Weapon(name);
    if (definition != nullptr) {
        renderer.SetDefinitions(definition->view);
    }
    auto& weapon = object.AddComponent<WeaponComponent>();
    weapon.Weapon().properties = definition;
    weapon.Weapon().bulletPrefab = BULLET_TEMPLATE_NAME;
    return weapon;
}

void BuildPlayer(GameObject& root) {
    root.SetLayer(LOCAL_PLAYER_LAYER);
    // PlayerController looks this body up in its Awake, and its MovementHandler throws when there
    // is none, so the player template cannot do without it.
    root.AddComponent<Engine::Physics::Rigidbody2D>();
    root.AddComponent<Engine::Physics::CircleCollider2D>().SetRadius(0.3f);

    auto& body = root.AddComponent<AnimationViewRendererComponent>();
    Common::Animation::AnimationViewSo bodyLayer;
    bodyLayer.name = "Body";
    // Must match the template name registered for the body below, or the renderer would ask for a
    // layer template that does not exist.
    bodyLayer.view = "CharacterLayer:Body";
    bodyLayer.viewType = Common::Animation::AnimationViewTypes::Body;
    body.SetDefinitions({bodyLayer});

    auto& inventory = root.AddComponent<InventoryComponent>();
    auto& slots = inventory.Controller();
    // The slots store the addresses of weapons that live inside components of child objects, so
    // those children have to stay alive as long as the slots refer to them.
    slots.MeleeWeapon = &AddWeapon(root, "Knife").Weapon();
    slots.SecondWeapon = &AddWeapon(root, "Makarov").Weapon();
    slots.ThrowWeapon = &AddWeapon(root, "Grenade").Weapon();

    auto& spawnPoint = GameObject::Create("BulletSpawnPoint", &root.transform());
    // As a child, the point follows the character. At 0.45 to the side it lies outside the
    // character's own collider, whose radius is 0.3.
    spawnPoint.transform().SetLocalPosition({0.45f, 0.1f, 0.0f});

    // Whoever spawns the object enables the controller of its role.
    auto& controller = root.AddComponent<PlayerController>();
    controller.SetParts(&body, &inventory, &spawnPoint);
    controller.SetEnabled(false);
    // Both controllers get the same body, inventory and spawn point, so enabling both at once
    // would have two drivers working on one character.
    auto& remote = root.AddComponent<RemotePlayerController>();
    remote.SetParts(&body, &inventory, &spawnPoint);
    remote.SetEnabled(false);
}

void BuildLayer(GameObject& root, const std::string& layerName, int sortingOrder) {
    auto& sprites = root.AddComponent<Engine::Render::SpriteRenderer>();
    sprites.SetSortingLayerName(CHARACTERS_SORTING_LAYER);
    sprites.SetSortingOrder(sortingOrder);
    auto& view = root.AddComponent<AnimationViewComponent>();
    view.SetClips(CharacterClips());
    view.SetSheet(CharacterSheets::Sheet(layerName), CharacterSheets::ROWS);
    view.SetLayerName(layerName);
}

}  // namespace

void RegisterCharacterTemplates(Engine::Scene::SceneManager& scenes) {
    Engine::Physics::Physics2D::SetLayerName(LOCAL_PLAYER_LAYER, "LocalPlayer");
    Engine::Physics::Physics2D::SetLayerName(REMOTE_PLAYER_LAYER, "RemotePlayer");
    Engine::Physics::Physics2D::SetLayerName(WALLS_LAYER, "Walls");
    Engine::Render::SortingLayers::Set(
        {std::string(Engine::Render::SortingLayers::DEFAULT), CHARACTERS_SORTING_LAYER});

    scenes.RegisterTemplate(PLAYER_TEMPLATE_NAME, BuildPlayer);
    scenes.RegisterTemplate(BULLET_TEMPLATE_NAME,
                            [](GameObject& root) { root.AddComponent<BulletComponent>(); });
    // The body draws first, the items' layers over it in the order of the item definitions, until a
    // layer's first frame puts it in the content's draw order for its facing.
    scenes.RegisterTemplate("CharacterLayer:Body", [](GameObject& root) { BuildLayer(root, "Body", 0); });
    // The body has order 0, so items start at 1. The counter runs on across all items: two items
    // with two layers each get 1, 2, 3 and 4, and no two item layers tie.
    int order = 1;
    for (const auto& item : ItemCatalog::BuiltIn().Items()) {
        for (const auto& layer : item->view) {
            // Name and order are captured by value because the builder is kept and run after this
            // loop has moved on.
            scenes.RegisterTemplate(layer.view, [name = layer.name, sortingOrder = order](GameObject& root) {
                BuildLayer(root, name, sortingOrder);
            });
            ++order;
        }
        // The cast gives null for an item that is not a weapon; such an item has its layers
        // registered but no pickup. The captured pointer shares ownership, so the definition lives
        // as long as the template.
        if (const auto weapon = std::dynamic_pointer_cast<const Inventory::WeaponSo>(item)) {
            scenes.RegisterTemplate("WeaponPickup:" + weapon->name, [weapon](GameObject& root) {
                root.AddComponent<Engine::Physics::CircleCollider2D>().SetRadius(0.4f);
                // A trigger reports overlaps without blocking movement. With the player's radius
                // of 0.3, the two circles meet when their centres are about 0.7 units apart.
                root.GetComponent<Engine::Physics::CircleCollider2D>()->SetIsTrigger(true);
                root.AddComponent<PickupItemComponent>().Configure(Inventory::PickUpType::Weapon, weapon,
                                                                   BULLET_TEMPLATE_NAME);
            });
        }
    }
}

}  // namespace Characters::Player
