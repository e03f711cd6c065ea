#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine {
namespace {

Runtime* current = nullptr;

}  // namespace

Runtime::Runtime() : previous(current) {
    current = this;
}

Runtime::~Runtime() {
    // Highest stage first, newest first within a stage. A state being destroyed may still reach the
    // others, itself included (it stays findable until its destructor returns), and may even make one.
    while (!slots.empty()) {
        std::size_t next = 0;
        for (std::size_t index = 1; index < slots.size(); ++index) {
            if (slots[index].stage >= slots[next].stage) {
                next = index;
            }
        }
        const Slot slot = slots[next];
        slot.destroy(slot.state);
        std::erase_if(slots, [&slot](const Slot& entry) { return entry.key == slot.key; });
    }
    if (current == this) {
        current = previous;
    } else {
        // Destroyed out of order: unlink from whichever runtime points at this one.
        for (Runtime* runtime = current; runtime != nullptr; runtime = runtime->previous) {
            if (runtime->previous == this) {
                runtime->previous = previous;
                break;
            }
        }
    }
}

Runtime& Runtime::Current() {
    if (current != nullptr) {
        return *current;
    }
    // Never destroyed: statics of other libraries may still reach it while the process ends.
    static Runtime* fallback = [] {
        auto* runtime = new Runtime();
        current = nullptr;  // the default serves only while no other runtime is live
        return runtime;
    }();
    return *fallback;
}

void* Runtime::Find(const void* key) const {
    for (const Slot& slot : slots) {
        if (slot.key == key) {
            return slot.state;
        }
    }
    return nullptr;
}

void Runtime::Add(const void* key, int stage, void* state, void (*destroy)(void*)) {
    slots.push_back({key, stage, state, destroy});
}

}  // namespace Engine
