#pragma once
#include "game/characters/Animation/IAnimatedView.h"
#include "game/characters/Inventory/ItemSo.h"

#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace Interfaces {
class IControllableCharacter;
}

namespace Inventory {

class Item;

namespace Items {
class Weapon;
}

// Where new item copies and shots come from: the scene (templates instantiated on the carrier, shot
// objects in the world) or a test.
class IItemSpawner {
public:
    virtual ~IItemSpawner() = default;
    // A copy of a weapon template, owned by the carrier's object (it lives as long as the carrier).
    // Null when the copy cannot be made.
    virtual Items::Weapon* CreateWeapon(const Items::Weapon& prefab,
                                        Interfaces::IControllableCharacter& owner) = 0;
    // A shot object from its template, at a world position, with no rotation.
    virtual void SpawnShot(const std::string& bulletPrefab, Engine::Vector2 position) = 0;
};

// Something that holds items (the lists are created empty and nothing in the game fills them yet).
class IContainer {
public:
    virtual ~IContainer() = default;
    virtual std::vector<Item*>& Items() = 0;
    virtual bool IsWearable() const = 0;
    virtual void AddItem(Item& item) { Items().push_back(&item); }
    // Removes the first entry that is this very object; nothing when absent.
    virtual void RemoveItem(Item& item);
};

// Base of every carried thing: its definition. Items belong to their carrier's object.
class Item {
public:
    virtual ~Item() = default;
    std::shared_ptr<const ItemSo> properties;
};

namespace Items {

// A visible item: its own layer renderer, owned by the item's object.
class ViewedItem : public Item, public Common::Animation::IAnimatedView {
public:
    Common::Animation::AnimationViewRenderer* View() const override { return view; }
    void SetView(Common::Animation::AnimationViewRenderer* renderer) override { view = renderer; }

private:
    Common::Animation::AnimationViewRenderer* view = nullptr;
};

class Weapon : public ViewedItem {
public:
    std::string bulletPrefab;         // template name of the shot
    IItemSpawner* spawner = nullptr;  // set by whoever made the weapon; outlives it
    virtual void Attack() = 0;
    // The kind from the definition; None without a weapon definition.
    Common::Items::WeaponTypes WeaponType() const;
    float Cooldown() const;
};

// Every weapon fires so: one shot at the owner's bullet spawn point.
class G36RifleWeapon final : public Weapon {
public:
    void Attack() override;
};

class Container : public Item, public IContainer {
public:
    std::vector<Item*>& Items() override { return items; }
    bool IsWearable() const override { return false; }

private:
    std::vector<Item*> items;
};

class SafeContainer final : public Container {};

class Backpack final : public Container, public Common::Animation::IAnimatedView {
public:
    // A backpack is worn; read through IContainer it answers the container's false.
    bool IsWearableBackpack = true;
    Common::Animation::AnimationViewRenderer* View() const override { return view; }
    void SetView(Common::Animation::AnimationViewRenderer* renderer) override { view = renderer; }

private:
    Common::Animation::AnimationViewRenderer* view = nullptr;
};

class Consumable final : public Item {
public:
    void Use() {}
};

class Clothing : public ViewedItem, public IContainer {
public:
    std::vector<Item*>& Items() override { return items; }
    bool IsWearable() const override { return false; }

private:
    std::vector<Item*> items;
};
class ClothingTop final : public Clothing {};
class ClothingDown final : public Clothing {};

class Armor : public ViewedItem {};
class Helmet final : public Armor {};
class BodyArmor final : public Armor, public IContainer {
public:
    std::vector<Item*>& Items() override { return items; }
    bool IsWearable() const override { return false; }

private:
    std::vector<Item*> items;
};

}  // namespace Items
}  // namespace Inventory
