/*
 * Registers one shared string under the type std::string, which is how Greeter finds it.
 */
#include "game/screens/Examples/GreetInstaller.h"

#include "engine/di/Container.h"

#include <memory>
#include <string>

namespace Examples {

void GreetInstaller::InstallBindings(Engine::Di::Container& container) const {
    container.BindInstance<std::string>(std::make_shared<std::string>(GREETING));
}

}  // namespace Examples
