#include "game/characters/Common/DelayedCalls.h"

#include <utility>

namespace Characters {

void DelayedCalls::Start(float gameSeconds, std::function<void()> call) {
    if (!call) {
        return;
    }
    pending.push_back(Entry{clock->Now() + static_cast<double>(gameSeconds), tick, std::move(call)});
}

void DelayedCalls::Tick() {
    const std::uint64_t current = tick++;
    const double now = clock->Now();
    // Take the due calls out first: a call may start or clear calls while it runs.
    std::vector<std::function<void()>> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->startedAt <= current && it->due <= now) {
            due.push_back(std::move(it->call));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& call : due) {
        call();
    }
}

}  // namespace Characters
