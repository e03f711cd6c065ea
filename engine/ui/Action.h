#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace Engine::Ui {

// A notification with subscribers, called in subscription order. A handler may subscribe or
// unsubscribe handlers while it runs: one added then hears the next call, one removed and not yet
// called is not called. Main thread only.
template <class... Args>
class Action final {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::size_t;

    Id Subscribe(Handler handler) {
        const Id id = nextId++;
        handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Unsubscribe(Id id) {
        std::erase_if(handlers, [id](const Entry& entry) { return entry.id == id; });
    }
    Action& operator+=(Handler handler) {
        Subscribe(std::move(handler));
        return *this;
    }
    bool HasSubscribers() const { return !handlers.empty(); }
    std::size_t Count() const { return handlers.size(); }
    void Clear() { handlers.clear(); }

    void Invoke(Args... args) const {
        const std::vector<Entry> current = handlers;
        for (const Entry& entry : current) {
            const bool still = std::any_of(handlers.begin(), handlers.end(),
                                           [&entry](const Entry& e) { return e.id == entry.id; });
            if (still) {
                entry.handler(args...);
            }
        }
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    std::vector<Entry> handlers;
    Id nextId = 1;
};

}  // namespace Engine::Ui
