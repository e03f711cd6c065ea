#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Services {

// A list of callbacks of one signature, identified by the id their addition returned. Invoke runs over
// a copy of the list, so a callback may add or remove callbacks (its own included) while it runs; one
// removed that way still hears the current call. Main thread only.
template <typename... Args>
class CallbackList final {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    // An empty handler is not added; its id removes nothing.
    Id Add(Handler handler) {
        const Id id = nextId++;
        if (handler) {
            entries.emplace_back(id, std::move(handler));
        }
        return id;
    }

    void Remove(Id id) {
        std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
    }

    void Clear() { entries.clear(); }
    std::size_t Count() const { return entries.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = entries;
        for (const auto& entry : snapshot) {
            entry.second(args...);
        }
    }

private:
    std::vector<std::pair<Id, Handler>> entries;
    Id nextId = 1;
};

}  // namespace Services
