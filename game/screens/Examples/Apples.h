#pragma once
#include "engine/scene/Component.h"

namespace Examples {

// A designer value of the injection sample, nothing more.
class Apples final : public Engine::Scene::Component {
public:
    int appleCount = 1;
};

}  // namespace Examples
