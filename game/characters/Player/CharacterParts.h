#pragma once
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/time/Clock.h"
#include "game/characters/Animation/AnimationView.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/Inventory/Items.h"
#include "game/characters/Inventory/PickupItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Render {
class SpriteRenderer;
struct Sprite;
}  // namespace Engine::Render

namespace Characters::Player {

// The game clock (scaled time) as a clock that delayed calls and the weapon read.
class GameClock final : public Engine::Time::IClock {
public:
    double Now() const override;
};

// One sprite layer object: its animator (with the layer's clip table) and its view. When the object
// carries a sprite renderer and a sheet is set, the renderer shows the animator's frame.
class AnimationViewComponent final : public Engine::Scene::Component {
public:
    void SetClips(std::shared_ptr<const Engine::Anim::ClipTable> clips);
    // The sheet's sprite (its whole texture); frames are cells of Clips().Columns() across.
    void SetSheet(std::shared_ptr<Engine::Render::Sprite> sheet, int rows);
    // The layer's name in the draw order of the character content (LayerOrder); empty keeps the
    // sprite renderer's own sorting order whatever the facing.
    void SetLayerName(std::string name) { layerName = std::move(name); }

    Engine::Anim::Animator& Animator() { return animator; }
    Common::Animation::AnimationView& View() { return view; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Anim::Animator animator;
    Common::Animation::AnimationView view;
    std::shared_ptr<Engine::Render::Sprite> sheet;
    int sheetRows = 1;
    std::shared_ptr<Engine::Render::Sprite> frame;
    int shownCell = -1;
    std::string layerName;
    std::optional<Engine::Anim::Facing> orderedFacing;
};

// A layer renderer on a character or an item: its layers are copies of the definitions' templates,
// made children of the character.
class AnimationViewRendererComponent final : public Engine::Scene::Component,
                                             public Common::Animation::ILayerFactory {
public:
    void SetDefinitions(std::vector<Common::Animation::AnimationViewSo> definitions);
    Common::Animation::AnimationViewRenderer& Renderer() { return *renderer; }
    Common::Animation::AnimationView* CreateLayer(const Common::Animation::AnimationViewSo& definition,
                                                  Interfaces::IEntity& character) override;

private:
    std::unique_ptr<Common::Animation::AnimationViewRenderer> renderer =
        std::make_unique<Common::Animation::AnimationViewRenderer>(
            std::vector<Common::Animation::AnimationViewSo>{}, *this);
};

// A carried weapon: an item object of the character's template, or a copy made on pickup.
class WeaponComponent final : public Engine::Scene::Component {
public:
    Inventory::Items::G36RifleWeapon& Weapon() { return weapon; }

protected:
    void Awake() override;

private:
    Inventory::Items::G36RifleWeapon weapon;
};

// The character's inventory component: the slots point at item objects of the same character; the
// equipment layers turn every physics step. Copies of picked-up weapons and shots come from templates.
class InventoryComponent final : public Engine::Scene::Component, public Inventory::IItemSpawner {
public:
    Inventory::InventoryController& Controller() { return controller; }
    Inventory::Items::Weapon* CreateWeapon(const Inventory::Items::Weapon& prefab,
                                           Interfaces::IControllableCharacter& owner) override;
    void SpawnShot(const std::string& bulletPrefab, Engine::Vector2 position) override;

protected:
    void FixedUpdate() override;

private:
    Inventory::InventoryController controller{this};
};

// A shot: flies along +x at speed and is destroyed after its lifetime (seconds of game time).
class BulletComponent final : public Engine::Scene::Component {
public:
    float speed = 12.0f;
    float lifetime = 1.5f;

protected:
    void Update() override;

private:
    float age = 0.0f;
};

class PlayerController;

// A pickup lying on the map: the enabled local player that enters its trigger area may use it.
class PickupItemComponent final : public Engine::Scene::Component {
public:
    // What lies here: for a weapon, its definition and the template of its shots.
    void Configure(Inventory::PickUpType type, std::shared_ptr<const Inventory::WeaponSo> definition,
                   std::string bulletPrefab);
    Inventory::PickupItem* Pickup() { return pickup.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override;
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override;

private:
    Inventory::PickUpType type = Inventory::PickUpType::Weapon;
    Inventory::Items::G36RifleWeapon prefab;  // the weapon a pickup copies into the inventory
    std::unique_ptr<Inventory::PickupItem> pickup;
    Engine::Scene::Ref<PlayerController> lastPlayer;
};

}  // namespace Characters::Player
