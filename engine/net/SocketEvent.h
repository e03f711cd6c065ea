#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine::Net {

namespace Detail {
// Writes the failure of a socket event handler to the console.
void ReportHandlerFailure(const char* eventName, const std::exception_ptr& error);
}  // namespace Detail

// An event raised on a socket's own thread. Handlers may be added and removed from any thread at any
// time; each raise runs over a snapshot of the list, so a handler removed while an event is being
// raised may still hear that one event. A handler that throws is reported and the others still run.
template <typename... Args>
class SocketEvent final {
public:
    using Handler = std::function<void(Args...)>;
    using Subscription = std::uint64_t;

    explicit SocketEvent(const char* eventName) : name(eventName) {}
    SocketEvent(const SocketEvent&) = delete;
    SocketEvent& operator=(const SocketEvent&) = delete;

    Subscription Add(Handler handler) {
        std::lock_guard lock(mutex);
        const Subscription id = next++;
        handlers.emplace_back(id, std::make_shared<const Handler>(std::move(handler)));
        return id;
    }

    bool Remove(Subscription id) {
        std::lock_guard lock(mutex);
        return std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; }) > 0;
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex);
        return handlers.size();
    }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<const Handler>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot.reserve(handlers.size());
            for (const auto& entry : handlers) {
                snapshot.push_back(entry.second);
            }
        }
        for (const auto& handler : snapshot) {
            try {
                (*handler)(args...);
            } catch (...) {
                Detail::ReportHandlerFailure(name, std::current_exception());
            }
        }
    }

private:
    const char* name;
    mutable std::mutex mutex;
    std::vector<std::pair<Subscription, std::shared_ptr<const Handler>>> handlers;
    Subscription next = 1;
};

}  // namespace Engine::Net
