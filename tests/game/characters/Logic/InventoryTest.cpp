/*
 * Drives the inventory, weapons and pickups through a fake character, simulated key presses and a
 * manual clock. A press selects a slot, holds the attack or uses the current pickup; equipping
 * asks the spawner for a weapon copy, and firing reports back to the same spawner, so its lists
 * show what happened. The inventory has to be initialized before it answers presses or equips
 * anything. Tests that fire a template weapon directly must give it the spawner themselves.
 */
#include "game/characters/Inventory/InventoryController.h"

#include "engine/core/Console.h"
#include "game/characters/Inventory/PickupItem.h"
#include "game/characters/Inventory/WeaponController.h"
#include "tests/game/characters/Logic/CharacterFixture.h"

#include <gtest/gtest.h>

#include <deque>

namespace CharactersTest {
namespace {

using Common::Items::WeaponTypes;
using Inventory::Items::G36RifleWeapon;

// Weapon copies with a renderer of their own definition's layers; shots recorded by position.
class FakeSpawner final : public Inventory::IItemSpawner {
public:
    // The copy shares the prefab's properties but has its own renderer, so it can be drawn on a
    // character without touching the prefab's. The character argument is ignored and the renderer
    // is left without an owner; the test of picked up weapons checks that equipping sets one. A
    // prefab without properties gets a renderer with no layers.
    Inventory::Items::Weapon* CreateWeapon(const Inventory::Items::Weapon& prefab,
                                           Interfaces::IControllableCharacter&) override {
        auto& made = copies.emplace_back();
        made.renderer = std::make_unique<Common::Animation::AnimationViewRenderer>(
            prefab.properties != nullptr ? prefab.properties->view
                                         : std::vector<Common::Animation::AnimationViewSo>{},
            layers);
        made.weapon.properties = prefab.properties;
        made.weapon.bulletPrefab = prefab.bulletPrefab;
        // Shots from the copy come back to this spawner's list.
        made.weapon.spawner = this;
        made.weapon.SetView(made.renderer.get());
        return &made.weapon;
    }
    void SpawnShot(const std::string& bulletPrefab, Vector2 position) override {
        shots.push_back({bulletPrefab, position});
    }
    struct Copy {
        G36RifleWeapon weapon;
        std::unique_ptr<Common::Animation::AnimationViewRenderer> renderer;
    };
    struct Shot {
        std::string prefab;
        Vector2 position;
    };
    FakeLayerFactory layers;
    // A deque keeps earlier copies in place as it grows, so the weapon pointers already handed to
    // the inventory stay valid.
    std::deque<Copy> copies;
    std::vector<Shot> shots;
};

// A weapon template with one layer and its own renderer.
struct WeaponTemplate {
    explicit WeaponTemplate(WeaponTypes type, float cooldown = 0.0f) {
        auto definition = std::make_shared<Inventory::WeaponSo>();
        definition->weaponType = type;
        definition->cooldown = cooldown;
        definition->view = {LayerDef("WeaponLayer")};
        weapon.properties = definition;
        weapon.bulletPrefab = "Bullet";
        weapon.SetView(&renderer);
    }
    // Declared before renderer because members are built in this order and the renderer is given
    // the factory.
    FakeLayerFactory layers;
    Common::Animation::AnimationViewRenderer renderer{{LayerDef("WeaponLayer")}, layers};
    G36RifleWeapon weapon;
};

class InventoryFixture : public ::testing::Test {
protected:
    InventoryFixture() : character(clock, &input, &spawner) {
        // Repeated types are kept, so a test can count events as well as check their order.
        character.inventory.ChangeWeaponEvent().Add([this](WeaponTypes type) { events.push_back(type); });
    }
    Inventory::InventoryController& Inv() { return character.inventory; }

    // Clock, input and spawner stand before character, whose constructor receives them, and so
    // they also outlive it.
    Engine::Time::ManualClock clock;
    Characters::PlayerInput input;
    FakeSpawner spawner;
    FakeCharacter character;
    std::vector<WeaponTypes> events;
};

TEST_F(InventoryFixture, TemplateFirstWeaponIsCurrentButUnarmedUntilSelectedAndReselectRaisesAgain) {
    WeaponTemplate rifle(WeaponTypes::Rifle);
    Inv().FirstWeapon = &rifle.weapon;
    Inv().Initialize(character, &input);
    // The current weapon and its type are separate state: initialization sets the pointer, but the
    // type stays None until a slot is selected.
    EXPECT_EQ(Inv().CurrentWeapon, &rifle.weapon);
    EXPECT_EQ(Inv().CurrentWeaponType(), WeaponTypes::None);
    // A template weapon is used as it is, without a copy: its own renderer is initialized with the
    // character as owner.
    EXPECT_TRUE(rifle.renderer.IsInitialized());
    EXPECT_EQ(rifle.renderer.GetCharacter(), &character);

    Press(input.Combat().FirstWeapon());
    Press(input.Combat().FirstWeapon());
    EXPECT_EQ(Inv().CurrentWeaponType(), WeaponTypes::Rifle);
    EXPECT_EQ(events, (std::vector<WeaponTypes>{WeaponTypes::Rifle, WeaponTypes::Rifle}));

    Press(input.Combat().SecondWeapon());  // empty slot: nothing, no event
    EXPECT_EQ(Inv().CurrentWeapon, &rifle.weapon);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(InventoryFixture, ProcessingListAndContainerTableFollowTheTemplateSlots) {
    Inventory::Items::Backpack backpack;
    Inventory::Items::Consumable water;
    Inventory::Items::Consumable bread;
    backpack.Items() = {&water, &bread, &water};
    Inv().Backpack = &backpack;
    Inv().Initialize(character, &input);
    EXPECT_EQ(Inv().ViewsForProcessing(), std::vector<Common::Animation::IAnimatedView*>{&backpack});
    // The table has a fixed place for each slot and keeps null where a slot holds no container, so
    // the backpack is found at index 3 even when it is alone.
    const std::array<Inventory::IContainer*, 5> table{nullptr, nullptr, nullptr, &backpack, nullptr};
    EXPECT_EQ(Inv().SlotsWithContainers(), table);

    EXPECT_EQ(Inv().GetItemsOfType<Inventory::Items::Consumable>().size(), 3u);
    // Removes only the first match: water, bread, water becomes bread, water.
    Inv().RemoveItem(water);
    EXPECT_EQ(backpack.Items(), (std::vector<Inventory::Item*>{&bread, &water}));
    Inv().UseItem(&bread);  // a consumable is used up
    EXPECT_EQ(backpack.Items(), std::vector<Inventory::Item*>{&water});
    EXPECT_FALSE(Inv().HasItemsOfType<Inventory::Items::Weapon>());
}

TEST_F(InventoryFixture, PickedUpWeaponsFillFirstThenSecondSlotThenNothing) {
    Inv().Initialize(character, &input);
    WeaponTemplate pistol(WeaponTypes::Pistol);
    WeaponTemplate rifle(WeaponTypes::Rifle);
    Inv().EquipWeapon(pistol.weapon);
    ASSERT_NE(Inv().FirstWeapon, nullptr);
    EXPECT_NE(Inv().FirstWeapon, &pistol.weapon);  // a copy, drawn on the character
    EXPECT_EQ(Inv().CurrentWeapon, Inv().FirstWeapon);
    EXPECT_EQ(Inv().FirstWeapon->View()->GetCharacter(), &character);
    Inv().EquipWeapon(rifle.weapon);
    EXPECT_EQ(Inv().CurrentWeapon, Inv().SecondWeapon);
    // Both slots are taken, so no copy is requested and no event is raised; the counts below stay
    // at two.
    Inv().EquipWeapon(rifle.weapon);
    EXPECT_EQ(spawner.copies.size(), 2u);
    EXPECT_EQ(events, (std::vector<WeaponTypes>{WeaponTypes::Pistol, WeaponTypes::Rifle}));
    EXPECT_EQ(Inv().ViewsForProcessing().size(), 2u);
}

TEST(InventoryOfNonPlayer, EquipmentLayersTurnWithTheMoverDirection) {
    Engine::Time::ManualClock clock;
    FakeCharacter npc(clock);
    WeaponTemplate rifle(WeaponTypes::Rifle);
    npc.inventory.FirstWeapon = &rifle.weapon;
    // A non-player is initialized with its mover in place of the input.
    npc.inventory.Initialize(npc, &npc.mover);
    // The fake mover normalizes its velocity, so (0, -3) gives the direction (0, -1) and the layer
    // shows -1, not -3.
    npc.mover.velocity = {0.0f, -3.0f};
    npc.inventory.FixedUpdate();
    EXPECT_FLOAT_EQ(rifle.layers.layers.front().animator.GetFloat("MovementY"), -1.0f);
}

TEST_F(InventoryFixture, HeldAttackFiresAtTheWeaponRateWhateverTheFrameRate) {
    WeaponTemplate rifle(WeaponTypes::Rifle, 0.25f);
    Inv().FirstWeapon = &rifle.weapon;
    Inv().Initialize(character, &input);
    // This template is fired directly and did not come from CreateWeapon, which would have set the
    // spawner.
    rifle.weapon.spawner = &spawner;
    // No slot press is needed before firing, since initialization already made the rifle current.
    Inventory::WeaponController weapon(&character, &input, clock);
    for (const double frame : {1.0 / 144.0, 1.0 / 60.0, 1.0 / 20.0}) {
        spawner.shots.clear();
        Press(input.Combat().Attack());
        // The small margin absorbs rounding in the summed frame times. Without it an extra frame
        // could run at about 1 s, when the cooldown is over again, and fire a fifth shot.
        for (double t = 0.0; t < 1.0 - 1e-9; t += frame) {
            weapon.Attack();
            clock.Advance(frame);
        }
        Release(input.Combat().Attack());
        // The last shot was at 0.75 s and the cooldown is 0.25 s, so at 1 s only the release keeps
        // this call from firing.
        weapon.Attack();
        EXPECT_EQ(spawner.shots.size(), 4u) << "frame " << frame;  // at 0, 0.25, 0.5 and 0.75 s
        // Moves well past the cooldown, so the next frame rate starts with a shot at its own time
        // zero.
        clock.Advance(1.0);
    }
    ASSERT_FALSE(spawner.shots.empty());
    EXPECT_EQ(spawner.shots.front().position, character.BulletSpawnPoint());
    EXPECT_EQ(spawner.shots.front().prefab, "Bullet");
}

TEST_F(InventoryFixture, AttackWithoutWeaponOrOwnerFiresNothing) {
    Inv().Initialize(character, &input);
    Inventory::WeaponController weapon(&character, &input, clock);
    // The attack is held, so the missing weapon is the only reason that nothing is fired.
    Press(input.Combat().Attack());
    weapon.Attack();
    EXPECT_TRUE(spawner.shots.empty());

    G36RifleWeapon loose;  // its renderer has no owner
    Engine::ConsoleCapture console;
    loose.Attack();
    EXPECT_TRUE(console.Contains("[G36RifleWeapon] Character is not IControllableCharacter"));
}

class PickupFixture : public InventoryFixture {
protected:
    PickupFixture() { Inv().Initialize(character, &input); }
    Inventory::PickupItem MakePickup(Inventory::PickUpType type) {
        // The callback only counts. The pickup itself lives on, which lets a test use it again
        // between the request to destroy it and the actual end.
        return Inventory::PickupItem(type, &prefab.weapon, [this] { ++destroyed; });
    }
    // What the scene side does when the pickup's object goes at the end of the frame.
    static void Destroyed(Inventory::PickupItem& pickup) { pickup.Release(); }
    WeaponTemplate prefab{WeaponTypes::Rifle};
    int destroyed = 0;
};

TEST_F(PickupFixture, UseEquipsTheWeaponAndThePickupIsNoLongerCurrent) {
    auto pickup = MakePickup(Inventory::PickUpType::Weapon);
    pickup.OnPlayerEnter(character);
    EXPECT_EQ(character.interaction.CurrentInteractable(), &pickup);
    Press(input.Environment().Use());
    EXPECT_EQ(destroyed, 1);
    ASSERT_NE(Inv().FirstWeapon, nullptr);
    EXPECT_EQ(Inv().CurrentWeaponType(), WeaponTypes::Rifle);
    Press(input.Environment().Use());  // used up before its object is gone: nothing more
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(spawner.copies.size(), 1u);
    // Release takes the pickup out of the character's controller, which must not keep a pointer to
    // it once its object is gone.
    Destroyed(pickup);
    EXPECT_EQ(character.interaction.CurrentInteractable(), nullptr);
}

TEST_F(PickupFixture, FullSlotsAndAmmoDestroyThePickupAndEquipNothing) {
    WeaponTemplate other(WeaponTypes::Pistol);
    // The slots are filled directly after initialization, which raises no event, so an empty
    // events list shows that neither pickup selected a weapon.
    Inv().FirstWeapon = &other.weapon;
    Inv().SecondWeapon = &other.weapon;
    auto weaponPickup = MakePickup(Inventory::PickUpType::Weapon);
    weaponPickup.OnPlayerEnter(character);
    Press(input.Environment().Use());
    auto ammo = MakePickup(Inventory::PickUpType::Ammo);
    ammo.OnPlayerEnter(character);
    Press(input.Environment().Use());
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(spawner.copies.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(PickupFixture, LeavingOneAreaKeepsTheInteractableAnotherAreaMadeCurrent) {
    auto first = MakePickup(Inventory::PickUpType::Weapon);
    auto second = MakePickup(Inventory::PickUpType::Weapon);
    first.OnPlayerEnter(character);
    second.OnPlayerEnter(character);
    // Leaving clears the controller only if this pickup is still the current one; here the second
    // has replaced it.
    first.OnPlayerExit(character);
    EXPECT_EQ(character.interaction.CurrentInteractable(), &second);
    second.OnPlayerExit(character);
    EXPECT_EQ(character.interaction.CurrentInteractable(), nullptr);
}

TEST_F(PickupFixture, AnotherPlayersControllerKeepsItsInteractable) {
    FakeCharacter other(clock);
    auto pickup = MakePickup(Inventory::PickUpType::Weapon);
    pickup.OnPlayerEnter(other);
    pickup.OnPlayerEnter(character);
    // The exit concerns only the character passed in, although both controllers point at the same
    // pickup.
    pickup.OnPlayerExit(character);
    EXPECT_EQ(other.interaction.CurrentInteractable(), &pickup);
    pickup.OnPlayerExit(other);
}

TEST_F(PickupFixture, AnUninitializedInventoryIsNotEquippedAndNothingFails) {
    FakeCharacter remote(clock);  // a remote copy's inventory is never initialized
    auto pickup = MakePickup(Inventory::PickUpType::Weapon);
    pickup.OnPlayerEnter(remote);
    // Called directly because this character was built without an input, so there is no press to
    // send.
    remote.interaction.UseCurrentInteractable();
    EXPECT_EQ(remote.inventory.FirstWeapon, nullptr);
    // The pickup is used up even though nothing was equipped.
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace CharactersTest
