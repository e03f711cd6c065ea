#pragma once
#include <vector>

namespace Engine {

// The state of the engine's facilities for one program run: the scene manager, the clock, the input
// devices, the physics worlds, the UI registries, the shared preferences and the like. Each facility
// keeps its state here, made on first use, and its static calls reach the current runtime's copy.
//
// main owns one for the process; a test makes one (the frame harness does) and gets a fresh world,
// which its destruction tears down. Runtimes nest: the one made last is current until it is
// destroyed, then the previous one is again. Without any, a process-wide default runtime serves (it is
// never destroyed, so objects that outlive main's runtime still find one).
//
// Teardown: states of a higher stage go first (the scene manager's, whose objects still call the other
// facilities while they are destroyed), then, within a stage, the newest first. A facility's state
// type names its stage as `static constexpr int RUNTIME_STAGE` (0 when it does not). Main thread only.
class Runtime final {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();

    // The runtime's T, made by T's default constructor on first use.
    template <typename T>
    T& Get() {
        const void* key = &TypeKey<T>::id;
        if (void* found = Find(key)) {
            return *static_cast<T*>(found);
        }
        // A state type may keep its constructor private and befriend Runtime.
        T* made = new T();
        Add(key, StageOf<T>(), made, [](void* state) { delete static_cast<T*>(state); });
        return *made;
    }

private:
    template <typename T>
    struct TypeKey {
        static constexpr char id = 0;
    };
    template <typename T>
    static constexpr int StageOf() {
        if constexpr (requires { T::RUNTIME_STAGE; }) {
            return T::RUNTIME_STAGE;
        } else {
            return 0;
        }
    }

    struct Slot {
        const void* key;
        int stage;
        void* state;
        void (*destroy)(void*);
    };

    void* Find(const void* key) const;
    void Add(const void* key, int stage, void* state, void (*destroy)(void*));

    std::vector<Slot> slots;
    Runtime* previous = nullptr;
};

}  // namespace Engine
