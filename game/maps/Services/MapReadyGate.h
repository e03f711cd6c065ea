#pragma once
#include "game/maps/interfaces/IMapReadyGate.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Services {

// The process-wide map-ready flag. The handler list is replaced as a whole on each addition and
// removal (compare and swap), so handlers may be added and removed from any thread; Reset, MarkReady
// and WaitUntilReadyAsync are main thread. Handlers run in the order they were added, stay registered
// after they ran, and each sees IsReady true.
class MapReadyGate final : public Interfaces::IMapReadyGate {
public:
    bool IsReady() const override { return ready.load(); }
    HandlerId AddOnReady(ReadyHandler handler) override;
    void RemoveOnReady(HandlerId id) override;
    // Drops every handler (a pending WaitUntilReadyAsync fails as its handler goes) and closes the gate.
    void Reset() override;
    void MarkReady() override;
    Engine::Async::Task<void> WaitUntilReadyAsync() override;

private:
    struct Entry {
        HandlerId id;
        ReadyHandler handler;
    };
    using List = std::vector<Entry>;

    std::atomic<bool> ready{false};
    std::atomic<std::shared_ptr<const List>> handlers{std::make_shared<const List>()};
    std::atomic<HandlerId> nextId{1};
};

}  // namespace Services
