#pragma once
#include "game/characters/interfaces/WeaponTypes.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Inventory {

// The inventory's weapon-change event. Subscribers run synchronously in subscription order, over a
// copy of the list (a subscriber may unsubscribe itself while it runs). Main thread only.
class ChangeWeaponEvent final {
public:
    using Handler = std::function<void(Common::Items::WeaponTypes)>;
    using Id = std::uint64_t;

    Id Add(Handler handler) {
        const Id id = nextId++;
        handlers.emplace_back(id, std::move(handler));
        return id;
    }
    void Remove(Id id) {
        std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
    }
    std::size_t Count() const { return handlers.size(); }
    void Invoke(Common::Items::WeaponTypes weaponType) const {
        const auto snapshot = handlers;
        for (const auto& entry : snapshot) {
            entry.second(weaponType);
        }
    }

private:
    std::vector<std::pair<Id, Handler>> handlers;
    Id nextId = 1;
};

}  // namespace Inventory
