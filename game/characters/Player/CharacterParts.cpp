/*
 * Ties the animation, weapon, inventory and pickup logic to scene objects, feeding it frame time,
 * sprites and trigger events. CreateLayer hangs layer objects under the character, and each layer
 * advances its animator and cuts the current cell from its sheet in LateUpdate. Inventory requests
 * become weapon objects below the inventory or shots in the scene. Pickups forward the players
 * that enter and leave their trigger and destroy their own object through a callback.
 */
#include "game/characters/Player/CharacterParts.h"

#include "engine/core/Console.h"
#include "engine/render/Sprite.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Player/CharacterContent.h"
#include "game/characters/Player/PlayerController.h"

namespace Characters::Player {

double GameClock::Now() const {
    return Engine::Time::Time::GameTime();
}

void AnimationViewComponent::SetClips(std::shared_ptr<const Engine::Anim::ClipTable> clips) {
    animator = Engine::Anim::Animator(std::move(clips));
}

void AnimationViewComponent::SetSheet(std::shared_ptr<Engine::Render::Sprite> sprite, int rows) {
    sheet = std::move(sprite);
    // The row count is later a divisor, so anything below 1 becomes 1. Resetting shownCell makes
    // the next LateUpdate cut a frame from the new sheet even if the cell number has not changed.
    sheetRows = rows > 0 ? rows : 1;
    shownCell = -1;
}

void AnimationViewComponent::Awake() {
    view.Initialize(animator, nullptr);
}

void AnimationViewComponent::LateUpdate() {
    // The animator advances first, so the facing and the cell read below belong to this frame.
    animator.Update(Engine::Time::Time::DeltaTime());
    auto* sprites = GetComponent<Engine::Render::SpriteRenderer>();
    const Engine::Anim::Facing facing = animator.CurrentFacing();
    if (sprites != nullptr && !layerName.empty() && orderedFacing != facing) {
        if (const auto order = LayerOrder::BuiltIn().SortingOrder(layerName, facing)) {
            sprites->SetSortingOrder(*order);
        }
        // Recorded even when the table does not name the layer, so the lookup is not repeated
        // until the facing changes.
        orderedFacing = facing;
    }
    const auto* clips = animator.Clips();
    const int cell = animator.CurrentFrame();
    if (sprites == nullptr || sheet == nullptr || clips == nullptr || cell < 0 || cell == shownCell) {
        return;
    }
    const int columns = clips->Columns();
    const float width = sheet->rect.width / static_cast<float>(columns);
    const float height = sheet->rect.height / static_cast<float>(sheetRows);
    // The frame is a copy, which leaves the sheet's full rectangle intact for the next cut. With a
    // 256 by 128 sheet, 8 columns and 4 rows, a cell is 32 by 32, and cell 10 lies in column 2,
    // row 1, at offset (64, 32).
    frame = std::make_shared<Engine::Render::Sprite>(*sheet);
    frame->rect = {sheet->rect.x + static_cast<float>(cell % columns) * width,
                   sheet->rect.y + static_cast<float>(cell / columns) * height, width, height};
    sprites->SetSprite(frame);
    shownCell = cell;
}

// Replaces the renderer and destroys the previous one, so a pointer taken from Renderer() earlier
// must not be used afterwards.
void AnimationViewRendererComponent::SetDefinitions(
    std::vector<Common::Animation::AnimationViewSo> definitions) {
    renderer = std::make_unique<Common::Animation::AnimationViewRenderer>(std::move(definitions), *this);
}

Common::Animation::AnimationView* AnimationViewRendererComponent::CreateLayer(
    const Common::Animation::AnimationViewSo& definition, Interfaces::IEntity& character) {
    // The entity interface gives no way to the scene object, hence the cast across to Component;
    // an entity that is not a component gets no layer.
    auto* characterComponent = dynamic_cast<Engine::Scene::Component*>(&character);
    if (characterComponent == nullptr) {
        return nullptr;
    }
    auto& characterObject = characterComponent->gameObject();
    auto* layer = Engine::Scene::SceneManager::Instance().Instantiate(
        definition.view, characterObject.transform().Position(), &characterObject.transform());
    if (layer == nullptr) {
        Engine::Console::Error("[AnimationViewRenderer] no layer template \"" + definition.view + "\"");
        return nullptr;
    }
    auto* view = layer->GetComponent<AnimationViewComponent>();
    // The view belongs to the component on the layer object, so the returned pointer is good only
    // while that object lives.
    return view != nullptr ? &view->View() : nullptr;
}

void WeaponComponent::Awake() {
    if (auto* renderer = GetComponent<AnimationViewRendererComponent>()) {
        weapon.SetView(&renderer->Renderer());
    }
    if (auto* inventory = gameObject().GetComponentInParent<InventoryComponent>()) {
        weapon.spawner = inventory;
    }
}

// Builds a new weapon object as a child of the inventory and copies the definition and the bullet
// template name from the prefab. Layer definitions are set before the weapon takes the renderer's
// address, because SetDefinitions would replace that renderer. The new component owns the returned
// weapon.
Inventory::Items::Weapon* InventoryComponent::CreateWeapon(const Inventory::Items::Weapon& prefab,
                                                           Interfaces::IControllableCharacter&) {
    auto& object = Engine::Scene::GameObject::Create(
        prefab.properties != nullptr ? prefab.properties->name : "Weapon", &transform());
    auto& renderer = object.AddComponent<AnimationViewRendererComponent>();
    if (prefab.properties != nullptr) {
        renderer.SetDefinitions(prefab.properties->view);
    }
    auto& made = object.AddComponent<WeaponComponent>().Weapon();
    made.properties = prefab.properties;
    made.bulletPrefab = prefab.bulletPrefab;
    made.spawner = this;
    made.SetView(&renderer.Renderer());
    return &made;
}

void InventoryComponent::SpawnShot(const std::string& bulletPrefab, Engine::Vector2 position) {
    if (Engine::Scene::SceneManager::Instance().Instantiate(bulletPrefab, Engine::Vector3(position)) ==
        nullptr) {
        Engine::Console::Error("[InventoryController] no shot template \"" + bulletPrefab + "\"");
    }
}

void InventoryComponent::FixedUpdate() {
    controller.FixedUpdate();
}

void BulletComponent::Update() {
    const float delta = Engine::Time::Time::DeltaTime();
    transform().Translate(Engine::Vector3(speed * delta, 0.0f));
    age += delta;
    // Age adds up frame seconds after the move, so with a lifetime of 1.0 and frames of 0.25 the
    // bullet moves four times and is destroyed in the fourth Update.
    if (age >= lifetime) {
        Engine::Scene::Object::Destroy(gameObject());
    }
}

void PickupItemComponent::Configure(Inventory::PickUpType pickUpType,
                                    std::shared_ptr<const Inventory::WeaponSo> definition,
                                    std::string bulletPrefab) {
    type = pickUpType;
    prefab.properties = std::move(definition);
    prefab.bulletPrefab = std::move(bulletPrefab);
    // The pickup receives the address of the prefab member and a callback that captures this, so
    // it must not outlive the component. The prefab is filled in beforehand.
    pickup = std::make_unique<Inventory::PickupItem>(
        type, &prefab, [this] { Engine::Scene::Object::Destroy(gameObject()); });
}

void PickupItemComponent::Awake() {
    // A pickup configured before Awake is kept; otherwise one without a weapon definition is made,
    // so the trigger handlers have something to work with.
    if (pickup == nullptr) {
        Configure(type, nullptr, {});
    }
}

void PickupItemComponent::OnDestroy() {
    // Interact has already let go; a pickup destroyed otherwise lets go while its player lives.
    if (lastPlayer && pickup != nullptr) {
        pickup->Release();
    }
}

void PickupItemComponent::OnTriggerEnter2D(Engine::Scene::GameObject& other) {
    // Only the local player's enabled controller: a remote copy's inventory is never initialized.
    auto* player = other.GetComponent<PlayerController>();
    if (player == nullptr || !player->enabled() || pickup == nullptr) {
        return;
    }
    // Stored before the pickup is told, so OnDestroy knows there is a player to let go of.
    lastPlayer = player;
    pickup->OnPlayerEnter(*player);
}

void PickupItemComponent::OnTriggerExit2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<PlayerController>();
    // Unlike on entry, the controller need not be enabled: a player disabled while inside the
    // trigger is still reported as leaving.
    if (player == nullptr || pickup == nullptr) {
        return;
    }
    lastPlayer = player;
    pickup->OnPlayerExit(*player);
}

}  // namespace Characters::Player
