/*
 * Collects the strings bound along a chain of containers, then logs them as one line. Inject
 * gathers them from the given container upwards and Start only joins what was gathered, so
 * injection must come first.
 */
#include "game/screens/Examples/Greeter.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"

#include <memory>

namespace Examples {

void Greeter::Inject(Engine::Di::Container& container) {
    _strings.clear();
    const std::string* previous = nullptr;
    for (Engine::Di::Container* level = &container; level != nullptr; level = level->Parent()) {
        if (!level->HasBinding<std::string>()) {
            break;
        }
        // Instances are compared by address, not by text: equal strings bound separately at two
        // levels both appear.
        const auto bound = level->Resolve<std::string>();
        // A level without its own binding answers with its parent's.
        if (bound.get() != previous) {
            _strings.push_back(*bound);
            previous = bound.get();
        }
    }
}

void Greeter::Start() {
    std::string line;
    for (const std::string& text : _strings) {
        line += line.empty() ? text : " " + text;
    }
    Engine::Console::Log(line);
}

}  // namespace Examples
