#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine::Di {

class ResolveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Container;

// A type takes part in field injection by offering `void Inject(Engine::Di::Container&)`.
template <typename T>
concept Injectable = requires(T& object, Container& container) {
    object.Inject(container);
};

template <typename T>
concept Disposable = requires(T& object) {
    object.Dispose();
};

// Lazily created single instances, each answering for exactly one contract. A child container (one per
// scene) sees its parent's bindings; what it creates itself it disposes with itself.
// Main thread only.
class Container final {
public:
    Container() = default;
    explicit Container(Container* parentContainer) : parent(parentContainer) {}
    ~Container() { Dispose(); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Registers Impl as the single instance of Contract, created on first request with the instances of
    // CtorDeps as constructor arguments (std::shared_ptr<Dep> each), then field-injected through its
    // Inject member when it has one. Nothing is created here. A second binding of Contract replaces the
    // first.
    template <typename Contract, typename Impl, typename... CtorDeps>
    requires std::derived_from<Impl, Contract>
    void Bind() {
        Binding& binding = bindings[std::type_index(typeid(Contract))];
        binding = Binding{};
        binding.name = typeid(Contract).name();
        binding.factory = [](Container& container) -> std::shared_ptr<void> {
            auto instance = std::make_shared<Impl>(container.Resolve<CtorDeps>()...);
            if constexpr (Injectable<Impl>) {
                instance->Inject(container);
            }
            if constexpr (Disposable<Impl>) {
                std::weak_ptr<Impl> weak = instance;
                container.disposers.push_back([weak] {
                    if (auto alive = weak.lock()) {
                        alive->Dispose();
                    }
                });
            }
            return std::static_pointer_cast<Contract>(instance);
        };
    }

    // Registers an existing object as the instance of Contract (tests, and objects made elsewhere).
    template <typename Contract>
    void BindInstance(std::shared_ptr<Contract> instance) {
        Binding& binding = bindings[std::type_index(typeid(Contract))];
        binding = Binding{};
        binding.name = typeid(Contract).name();
        binding.instance = std::move(instance);
    }

    // The instance of Contract, created now if needed; asks the parent when this container has no
    // binding. Throws ResolveError for an unbound contract or a dependency cycle.
    template <typename Contract>
    std::shared_ptr<Contract> Resolve() {
        return std::static_pointer_cast<Contract>(
            ResolveErased(std::type_index(typeid(Contract)), typeid(Contract).name()));
    }

    template <typename Contract>
    std::shared_ptr<Contract> TryResolve() {
        if (!HasBinding<Contract>()) {
            return nullptr;
        }
        return Resolve<Contract>();
    }

    template <typename Contract>
    bool HasBinding() const {
        return HasBindingErased(std::type_index(typeid(Contract)));
    }

    // Whether the instance of Contract exists already (here or in a parent).
    template <typename Contract>
    bool IsCreated() const {
        return IsCreatedErased(std::type_index(typeid(Contract)));
    }

    // Explicit injection of an object made elsewhere (a scene object created at run time).
    template <typename T>
    void InjectInto(T& object) {
        if constexpr (Injectable<T>) {
            object.Inject(*this);
        }
    }

    std::unique_ptr<Container> CreateChild() { return std::make_unique<Container>(this); }
    Container* Parent() const { return parent; }

    // Disposes what this container created, newest first, and lets go of its instances. Idempotent.
    void Dispose();

private:
    struct Binding {
        std::string name;
        std::function<std::shared_ptr<void>(Container&)> factory;
        std::shared_ptr<void> instance;
        bool creating = false;
    };

    std::shared_ptr<void> ResolveErased(std::type_index contract, const char* name);
    bool HasBindingErased(std::type_index contract) const;
    bool IsCreatedErased(std::type_index contract) const;

    Container* parent = nullptr;
    std::unordered_map<std::type_index, Binding> bindings;
    std::vector<std::type_index> creationOrder;
    std::vector<std::function<void()>> disposers;
};

// The application-wide container, once the program has made it; null before that and after quit.
class ProjectContext final {
public:
    static Container* Get();
    static void Set(Container* container);
};

}  // namespace Engine::Di
