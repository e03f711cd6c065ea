/*
 * Gives typed access to one instance's input actions, grouped by map. Movement(), Combat() and the
 * other group accessors return small handles that hold just a pointer to the PlayerInput, while
 * the maps, actions and receiver lists stay in it. A receiver implements a map's callback
 * interface and registers through the handle; the private static helpers then keep one
 * registration per receiver in that map's list. Maps and actions are found once at construction
 * and reused as raw pointers into the asset. Methods such as Enable and FindAction pass straight
 * to the asset and so are not limited to one map.
 */
#pragma once
#include "engine/input/ActionEvent.h"
#include "engine/input/CallbackContext.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputControlScheme.h"
#include "engine/input/InputDevice.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Characters {

// The game's input actions: its own copy of the "PlayerInput" asset with the maps Movement, Combat,
// Inventory, Environment and UI and the control schemes "Keyboard&Mouse" and "Gamepad". Every consumer
// (the local player, the camera zoom, the in-game menu) creates its own instance and enables, disables
// and disposes only that. Main thread only; not copyable, as the per-map groups point back at it.
class PlayerInput final {
public:
    using CallbackContext = Engine::Input::CallbackContext;
    using InputAction = Engine::Input::InputAction;
    using InputActionMap = Engine::Input::InputActionMap;

    // Receiver of the Movement map. Each method is called for started, performed and canceled
    // alike, so an implementation must not take a call to mean that the action was performed.
    class IMovementActions {
    public:
        virtual ~IMovementActions() = default;
        virtual void OnMove(const CallbackContext& context) = 0;
        virtual void OnRun(const CallbackContext& context) = 0;
    };
    // Receiver of the Combat map. The methods are pure virtual, so a receiver interested in just
    // one action still has to implement all six.
    class ICombatActions {
    public:
        virtual ~ICombatActions() = default;
        virtual void OnAttack(const CallbackContext& context) = 0;
        virtual void OnMeleeWeapon(const CallbackContext& context) = 0;
        virtual void OnFirstWeapon(const CallbackContext& context) = 0;
        virtual void OnSecondWeapon(const CallbackContext& context) = 0;
        virtual void OnThrowWeapon(const CallbackContext& context) = 0;
        virtual void OnKick(const CallbackContext& context) = 0;
    };
    class IInventoryActions {
    public:
        virtual ~IInventoryActions() = default;
        virtual void OnInvetory(const CallbackContext& context) = 0;
    };
    class IEnvironmentActions {
    public:
        virtual ~IEnvironmentActions() = default;
        virtual void OnUse(const CallbackContext& context) = 0;
        virtual void OnWork(const CallbackContext& context) = 0;
    };
    class IUIActions {
    public:
        virtual ~IUIActions() = default;
        virtual void OnZoomIn(const CallbackContext& context) = 0;
        virtual void OnZoomOut(const CallbackContext& context) = 0;
        virtual void OnMenu(const CallbackContext& context) = 0;
    };

    // The actions of one map. A receiver added with AddCallbacks hears started, performed and cancelled
    // of each action of the map; it must be removed (or the instance disposed) before it is destroyed.
    // AddCallbacks ignores null and a receiver already added; SetCallbacks drops every receiver first.
    class MovementActions {
    public:
        // Keeps a pointer, not a copy, so the handle must not outlive its PlayerInput.
        explicit MovementActions(PlayerInput& owner) : wrapper(&owner) {}
        // The const covers the handle alone; the returned action can still be changed and
        // subscribed to.
        InputAction& Move() const { return *wrapper->movementMove; }
        InputAction& Run() const { return *wrapper->movementRun; }
        InputActionMap& Get() const { return *wrapper->movement; }
        // Enables this map alone, unlike PlayerInput::Enable, which goes through the whole asset.
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        // Lets the handle be passed where an InputActionMap& is expected, without calling Get.
        operator InputActionMap&() const { return Get(); }
        void AddCallbacks(IMovementActions* instance) const;
        void RemoveCallbacks(IMovementActions* instance) const;
        void SetCallbacks(IMovementActions* instance) const;

    private:
        PlayerInput* wrapper;
    };
    // Works like MovementActions, on the Combat map and its separate receiver list.
    class CombatActions {
    public:
        explicit CombatActions(PlayerInput& owner) : wrapper(&owner) {}
        InputAction& Attack() const { return *wrapper->combatAttack; }
        InputAction& MeleeWeapon() const { return *wrapper->combatMeleeWeapon; }
        InputAction& FirstWeapon() const { return *wrapper->combatFirstWeapon; }
        InputAction& SecondWeapon() const { return *wrapper->combatSecondWeapon; }
        InputAction& ThrowWeapon() const { return *wrapper->combatThrowWeapon; }
        InputAction& Kick() const { return *wrapper->combatKick; }
        InputActionMap& Get() const { return *wrapper->combat; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        operator InputActionMap&() const { return Get(); }
        void AddCallbacks(ICombatActions* instance) const;
        void RemoveCallbacks(ICombatActions* instance) const;
        void SetCallbacks(ICombatActions* instance) const;

    private:
        PlayerInput* wrapper;
    };
    // Handle for the Inventory map. It has a single action, so a receiver takes 1 x 3 = 3
    // subscriptions.
    class InventoryActions {
    public:
        explicit InventoryActions(PlayerInput& owner) : wrapper(&owner) {}
        InputAction& Invetory() const { return *wrapper->inventoryInvetory; }
        InputActionMap& Get() const { return *wrapper->inventory; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        operator InputActionMap&() const { return Get(); }
        void AddCallbacks(IInventoryActions* instance) const;
        void RemoveCallbacks(IInventoryActions* instance) const;
        void SetCallbacks(IInventoryActions* instance) const;

    private:
        PlayerInput* wrapper;
    };
    // Handle for the Environment map. Use can also be subscribed directly through Use().Started(),
    // as InteractableController does; such a handler is not in the receiver list, so SetCallbacks
    // and RemoveCallbacks leave it in place.
    class EnvironmentActions {
    public:
        explicit EnvironmentActions(PlayerInput& owner) : wrapper(&owner) {}
        InputAction& Use() const { return *wrapper->environmentUse; }
        InputAction& Work() const { return *wrapper->environmentWork; }
        InputActionMap& Get() const { return *wrapper->environment; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        operator InputActionMap&() const { return Get(); }
        void AddCallbacks(IEnvironmentActions* instance) const;
        void RemoveCallbacks(IEnvironmentActions* instance) const;
        void SetCallbacks(IEnvironmentActions* instance) const;

    private:
        PlayerInput* wrapper;
    };
    // Handle for the UI map. Its receivers are kept apart from those of the other maps, so
    // SetCallbacks here leaves the others subscribed.
    class UIActions {
    public:
        explicit UIActions(PlayerInput& owner) : wrapper(&owner) {}
        InputAction& ZoomIn() const { return *wrapper->uiZoomIn; }
        InputAction& ZoomOut() const { return *wrapper->uiZoomOut; }
        InputAction& Menu() const { return *wrapper->uiMenu; }
        InputActionMap& Get() const { return *wrapper->ui; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        operator InputActionMap&() const { return Get(); }
        void AddCallbacks(IUIActions* instance) const;
        void RemoveCallbacks(IUIActions* instance) const;
        void SetCallbacks(IUIActions* instance) const;

    private:
        PlayerInput* wrapper;
    };

    // Reads the built-in "PlayerInput" asset.
    PlayerInput();
    // Reads the given asset text. Throws Engine::Input::InputAssetError for a malformed text and
    // Engine::Input::InputNotFoundError when a map or action of the five maps is missing.
    explicit PlayerInput(std::string_view assetJson);
    // Disposes the asset, so map and action pointers taken from this instance must not be used
    // afterwards.
    ~PlayerInput();
    PlayerInput(const PlayerInput&) = delete;
    PlayerInput& operator=(const PlayerInput&) = delete;

    // Disables every map without calling any handler and for good. The actions stay readable until
    // the instance is destroyed.
    void Dispose();
    void Enable() { asset->Enable(); }
    void Disable() { asset->Disable(); }

    // Returned by value and cheap to make for each call. The receiver lists live in this object,
    // so Movement().AddCallbacks(r) and a later Movement().RemoveCallbacks(r) work on the same
    // list although they use two separate handles.
    MovementActions Movement() { return MovementActions(*this); }
    CombatActions Combat() { return CombatActions(*this); }
    InventoryActions Inventory() { return InventoryActions(*this); }
    EnvironmentActions Environment() { return EnvironmentActions(*this); }
    UIActions UI() { return UIActions(*this); }

    // Found by name on first use; InputNotFoundError when the asset has no such scheme.
    const Engine::Input::InputControlScheme& KeyboardMouseScheme();
    const Engine::Input::InputControlScheme& GamepadScheme();

    // Hands out the mutable asset even from a const PlayerInput. Disposing the asset directly
    // would leave the receiver lists filled; PlayerInput::Dispose keeps the two in step.
    Engine::Input::InputActionAsset& Asset() const { return *asset; }
    const std::optional<Engine::Input::InputBinding>& BindingMask() const { return asset->BindingMask(); }
    void SetBindingMask(std::optional<Engine::Input::InputBinding> mask) {
        asset->SetBindingMask(std::move(mask));
    }
    // Returned by value, unlike BindingMask, so the caller holds a snapshot that later SetDevices
    // calls do not change.
    std::optional<std::vector<Engine::Input::InputDevice*>> Devices() const { return asset->Devices(); }
    void SetDevices(std::optional<std::vector<Engine::Input::InputDevice*>> list) {
        asset->SetDevices(std::move(list));
    }
    // A reference into the asset; copy what has to outlive this instance.
    const std::vector<Engine::Input::InputControlScheme>& ControlSchemes() const {
        return asset->ControlSchemes();
    }
    bool Contains(const InputAction& action) const { return asset->Contains(action); }
    std::vector<InputAction*> Actions() const { return asset->Actions(); }
    std::vector<Engine::Input::InputBinding> Bindings() const { return asset->Bindings(); }
    // Searches the asset by text on each call, while the typed accessors reuse the pointers found
    // at construction. Throwing is off by default here, whereas the constructor turns it on for
    // its own lookups.
    InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
        return asset->FindAction(actionNameOrId, throwIfNotFound);
    }
    int FindBinding(const Engine::Input::InputBinding& bindingMask, InputAction*& action) const {
        return asset->FindBinding(bindingMask, action);
    }

private:
    using Handler = Engine::Input::ActionEvent::Handler;
    // What one receiver has subscribed in one map. The ids are kept because an event's Remove
    // takes an id, not a handler.
    struct CallbackRegistration {
        // Used as an identity to compare and not dereferenced. It is void so that one entry type
        // serves five unrelated interfaces.
        const void* receiver = nullptr;
        // For each action the ids of started, performed and canceled, at 0, 1 and 2.
        std::vector<std::pair<InputAction*, std::array<Engine::Input::ActionEvent::HandlerId, 3>>>
            subscriptions;
    };
    using CallbackList = std::vector<CallbackRegistration>;

    // Static, as the helpers work on whichever list they are given; the caller must pass the list
    // of the map whose actions the handlers name.
    static void AddReceiver(CallbackList& list, const void* receiver,
                            const std::vector<std::pair<InputAction*, Handler>>& handlers);
    static void RemoveReceiver(CallbackList& list, const void* receiver);
    static void RemoveAllReceivers(CallbackList& list);
    // cachedIndex is one of the two index members below, passed by reference so that a found
    // position is kept.
    const Engine::Input::InputControlScheme& Scheme(int& cachedIndex, std::string_view name);

    // Declared first because the pointers below are initialised from it. It also keeps alive the
    // maps and actions they point to.
    std::shared_ptr<Engine::Input::InputActionAsset> asset;
    InputActionMap* movement;
    InputAction* movementMove;
    InputAction* movementRun;
    // Emptied by Dispose together with the other four lists; the list of a further map would have
    // to be added there too.
    CallbackList movementCallbackInterfaces;
    InputActionMap* combat;
    InputAction* combatAttack;
    InputAction* combatMeleeWeapon;
    InputAction* combatFirstWeapon;
    InputAction* combatSecondWeapon;
    InputAction* combatThrowWeapon;
    InputAction* combatKick;
    CallbackList combatCallbackInterfaces;
    InputActionMap* inventory;
    // Looked up as "Invetory", so that string has to match the action's name in the asset exactly.
    InputAction* inventoryInvetory;
    CallbackList inventoryCallbackInterfaces;
    InputActionMap* environment;
    InputAction* environmentUse;
    InputAction* environmentWork;
    CallbackList environmentCallbackInterfaces;
    InputActionMap* ui;
    InputAction* uiZoomIn;
    InputAction* uiZoomOut;
    InputAction* uiMenu;
    CallbackList uiCallbackInterfaces;
    // -1 means not looked up yet or not found; another value is a position in ControlSchemes().
    int keyboardMouseSchemeIndex = -1;
    int gamepadSchemeIndex = -1;
};

}  // namespace Characters
