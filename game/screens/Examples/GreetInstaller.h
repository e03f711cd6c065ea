#pragma once

namespace Engine::Di {
class Container;
}

namespace Examples {

// The injection sample's scene bindings: the string "Мир" as a single instance.
class GreetInstaller final {
public:
    static constexpr const char* GREETING = "Мир";

    void InstallBindings(Engine::Di::Container& container) const;
};

}  // namespace Examples
