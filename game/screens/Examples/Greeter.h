#pragma once
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace Examples {

// The injection sample: takes every string bound in its scene's container and the containers above
// it (nearest first) and writes them, joined by spaces, to the console before its first frame.
class Greeter final : public Engine::Scene::Component {
public:
    void Inject(Engine::Di::Container& container) override;
    void Start() override;

    const std::vector<std::string>& Strings() const { return _strings; }

private:
    std::vector<std::string> _strings;
};

}  // namespace Examples
