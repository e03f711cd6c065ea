/*
 * Loads the action asset, looks up its maps and actions once, and connects receiver objects to the
 * action events. A group's AddCallbacks pairs each action with a receiver method, HandlersOf binds
 * those pairs to the instance, and AddReceiver subscribes them and records the handler ids in that
 * map's list. RemoveReceiver uses the recorded ids to undo exactly those subscriptions. Dispose
 * drops the asset's handlers and the lists together, so no record is left for handlers that are
 * gone.
 */
#include "game/characters/Input/PlayerInput.h"

#include "engine/input/InputErrors.h"
#include "game/characters/Input/PlayerInputAsset.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Characters {
namespace {

using Engine::Input::ActionEvent;
using Engine::Input::CallbackContext;
using Engine::Input::InputAction;

// A pointer to a receiver method. The interface methods are virtual, so calling through it reaches
// the override of the concrete receiver.
template <typename Receiver>
using Method = void (Receiver::*)(const CallbackContext&);

// Binds each method to the instance, keeping the order of the pairs. The handlers capture the raw
// pointer and do not extend the receiver's life, which is why a receiver has to be removed before
// it is destroyed.
template <typename Receiver>
std::vector<std::pair<InputAction*, ActionEvent::Handler>> HandlersOf(
    Receiver* instance, std::initializer_list<std::pair<InputAction*, Method<Receiver>>> methods) {
    std::vector<std::pair<InputAction*, ActionEvent::Handler>> handlers;
    for (const auto& [action, method] : methods) {
        handlers.emplace_back(
            action, [instance, method](const CallbackContext& context) { (instance->*method)(context); });
    }
    return handlers;
}

}  // namespace

PlayerInput::PlayerInput() : PlayerInput(PlayerInputAssetJson()) {}

// The lookups pass true, so a missing name throws here and a finished object holds a pointer for
// each map and action. Members initialise in declaration order, so asset has to stay declared
// before the maps, and each map before its actions. If a lookup throws, the destructor does not
// run, but the asset pointer built by then is still released.
PlayerInput::PlayerInput(std::string_view assetJson)
    : asset(Engine::Input::InputActionAsset::FromJson(assetJson)),
      movement(asset->FindActionMap("Movement", true)),
      movementMove(movement->FindAction("Move", true)),
      movementRun(movement->FindAction("Run", true)),
      combat(asset->FindActionMap("Combat", true)),
      combatAttack(combat->FindAction("Attack", true)),
      combatMeleeWeapon(combat->FindAction("MeleeWeapon", true)),
      combatFirstWeapon(combat->FindAction("FirstWeapon", true)),
      combatSecondWeapon(combat->FindAction("SecondWeapon", true)),
      combatThrowWeapon(combat->FindAction("ThrowWeapon", true)),
      combatKick(combat->FindAction("Kick", true)),
      inventory(asset->FindActionMap("Inventory", true)),
      inventoryInvetory(inventory->FindAction("Invetory", true)),
      environment(asset->FindActionMap("Environment", true)),
      environmentUse(environment->FindAction("Use", true)),
      environmentWork(environment->FindAction("Work", true)),
      ui(asset->FindActionMap("UI", true)),
      uiZoomIn(ui->FindAction("ZoomIn", true)),
      uiZoomOut(ui->FindAction("ZoomOut", true)),
      uiMenu(ui->FindAction("Menu", true)) {}

// Also runs after an explicit Dispose, so asset->Dispose can be called twice on one instance.
PlayerInput::~PlayerInput() {
    Dispose();
}

void PlayerInput::Dispose() {
    asset->Dispose();
    // With the lists emptied, a later RemoveCallbacks finds no entry and does not touch the old
    // handler ids.
    for (CallbackList* list :
         {&movementCallbackInterfaces, &combatCallbackInterfaces, &inventoryCallbackInterfaces,
          &environmentCallbackInterfaces, &uiCallbackInterfaces}) {
        list->clear();  // the asset dropped the handlers themselves
    }
}

const Engine::Input::InputControlScheme& PlayerInput::KeyboardMouseScheme() {
    return Scheme(keyboardMouseSchemeIndex, "Keyboard&Mouse");
}

const Engine::Input::InputControlScheme& PlayerInput::GamepadScheme() {
    return Scheme(gamepadSchemeIndex, "Gamepad");
}

// Caches the position rather than a reference, so the scheme is read from the asset's current list
// on each call. If "Gamepad" is found at 1, for example, gamepadSchemeIndex stays 1 and later
// calls skip the search. A failed search leaves -1, so the next call searches and throws again.
const Engine::Input::InputControlScheme& PlayerInput::Scheme(int& cachedIndex, std::string_view name) {
    if (cachedIndex == -1) {
        cachedIndex = asset->FindControlSchemeIndex(name);
        if (cachedIndex == -1) {
            throw Engine::Input::InputNotFoundError("Cannot find control scheme \"" + std::string(name) +
                                                    "\" in asset \"" + asset->Name() + "\"");
        }
    }
    return asset->ControlSchemes()[static_cast<std::size_t>(cachedIndex)];
}

void PlayerInput::AddReceiver(CallbackList& list, const void* receiver,
                              const std::vector<std::pair<InputAction*, Handler>>& handlers) {
    // A second entry for the same receiver would make each event call it twice.
    if (receiver == nullptr || std::any_of(list.begin(), list.end(), [receiver](const auto& entry) {
            return entry.receiver == receiver;
        })) {
        return;
    }
    CallbackRegistration registration{receiver, {}};
    for (const auto& [action, handler] : handlers) {
        // Braced initialisers are evaluated left to right, so the ids are stored as started,
        // performed, canceled, the order RemoveReceiver relies on. A receiver of the two Movement
        // actions thus takes 2 x 3 = 6 subscriptions.
        registration.subscriptions.push_back(
            {action,
             {action->Started().Add(handler), action->Performed().Add(handler),
              action->Canceled().Add(handler)}});
    }
    list.push_back(std::move(registration));
}

// A receiver that is not in the list is ignored, and so is null, as AddReceiver stores no null
// entry.
void PlayerInput::RemoveReceiver(CallbackList& list, const void* receiver) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [receiver](const auto& entry) { return entry.receiver == receiver; });
    if (found == list.end()) {
        return;
    }
    for (const auto& [action, ids] : found->subscriptions) {
        action->Started().Remove(ids[0]);
        action->Performed().Remove(ids[1]);
        action->Canceled().Remove(ids[2]);
    }
    // Erased last, because found still supplies the ids for the loop above.
    list.erase(found);
}

void PlayerInput::RemoveAllReceivers(CallbackList& list) {
    // The front entry is certain to be found, so each pass shortens the list by one and the loop
    // ends. The receiver pointer is passed by value and stays usable while its entry is erased.
    while (!list.empty()) {
        RemoveReceiver(list, list.front().receiver);
    }
}

// The instance is registered under its IMovementActions address. RemoveCallbacks takes the same
// type, so the addresses match even for a class that implements several of these interfaces.
void PlayerInput::MovementActions::AddCallbacks(IMovementActions* instance) const {
    if (instance == nullptr) {
        return;
    }
    AddReceiver(wrapper->movementCallbackInterfaces, instance,
                HandlersOf<IMovementActions>(
                    instance, {{&Move(), &IMovementActions::OnMove}, {&Run(), &IMovementActions::OnRun}}));
}
void PlayerInput::MovementActions::RemoveCallbacks(IMovementActions* instance) const {
    RemoveReceiver(wrapper->movementCallbackInterfaces, instance);
}
// Null just leaves the map without receivers. An instance that was already added is removed and
// added again, ending with one registration.
void PlayerInput::MovementActions::SetCallbacks(IMovementActions* instance) const {
    RemoveAllReceivers(wrapper->movementCallbackInterfaces);
    AddCallbacks(instance);
}

// Six actions with three phases each give 18 subscriptions per receiver. The pairs decide which
// method hears which action, so a new combat action needs a pair here as well as its lookup in the
// constructor.
void PlayerInput::CombatActions::AddCallbacks(ICombatActions* instance) const {
    if (instance == nullptr) {
        return;
    }
    AddReceiver(wrapper->combatCallbackInterfaces, instance,
                HandlersOf<ICombatActions>(instance, {{&Attack(), &ICombatActions::OnAttack},
                                                      {&MeleeWeapon(), &ICombatActions::OnMeleeWeapon},
                                                      {&FirstWeapon(), &ICombatActions::OnFirstWeapon},
                                                      {&SecondWeapon(), &ICombatActions::OnSecondWeapon},
                                                      {&ThrowWeapon(), &ICombatActions::OnThrowWeapon},
                                                      {&Kick(), &ICombatActions::OnKick}}));
}
void PlayerInput::CombatActions::RemoveCallbacks(ICombatActions* instance) const {
    RemoveReceiver(wrapper->combatCallbackInterfaces, instance);
}
void PlayerInput::CombatActions::SetCallbacks(ICombatActions* instance) const {
    RemoveAllReceivers(wrapper->combatCallbackInterfaces);
    AddCallbacks(instance);
}

void PlayerInput::InventoryActions::AddCallbacks(IInventoryActions* instance) const {
    if (instance == nullptr) {
        return;
    }
    AddReceiver(wrapper->inventoryCallbackInterfaces, instance,
                HandlersOf<IInventoryActions>(instance, {{&Invetory(), &IInventoryActions::OnInvetory}}));
}
void PlayerInput::InventoryActions::RemoveCallbacks(IInventoryActions* instance) const {
    RemoveReceiver(wrapper->inventoryCallbackInterfaces, instance);
}
void PlayerInput::InventoryActions::SetCallbacks(IInventoryActions* instance) const {
    RemoveAllReceivers(wrapper->inventoryCallbackInterfaces);
    AddCallbacks(instance);
}

void PlayerInput::EnvironmentActions::AddCallbacks(IEnvironmentActions* instance) const {
    if (instance == nullptr) {
        return;
    }
    AddReceiver(wrapper->environmentCallbackInterfaces, instance,
                HandlersOf<IEnvironmentActions>(instance, {{&Use(), &IEnvironmentActions::OnUse},
                                                           {&Work(), &IEnvironmentActions::OnWork}}));
}
void PlayerInput::EnvironmentActions::RemoveCallbacks(IEnvironmentActions* instance) const {
    RemoveReceiver(wrapper->environmentCallbackInterfaces, instance);
}
void PlayerInput::EnvironmentActions::SetCallbacks(IEnvironmentActions* instance) const {
    RemoveAllReceivers(wrapper->environmentCallbackInterfaces);
    AddCallbacks(instance);
}

// Registers in a list of its own, so an object that also receives another map is added and removed
// there independently.
void PlayerInput::UIActions::AddCallbacks(IUIActions* instance) const {
    if (instance == nullptr) {
        return;
    }
    AddReceiver(wrapper->uiCallbackInterfaces, instance,
                HandlersOf<IUIActions>(instance, {{&ZoomIn(), &IUIActions::OnZoomIn},
                                                  {&ZoomOut(), &IUIActions::OnZoomOut},
                                                  {&Menu(), &IUIActions::OnMenu}}));
}
void PlayerInput::UIActions::RemoveCallbacks(IUIActions* instance) const {
    RemoveReceiver(wrapper->uiCallbackInterfaces, instance);
}
void PlayerInput::UIActions::SetCallbacks(IUIActions* instance) const {
    RemoveAllReceivers(wrapper->uiCallbackInterfaces);
    AddCallbacks(instance);
}

}  // namespace Characters
