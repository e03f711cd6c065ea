#pragma once
#include "engine/di/Container.h"

namespace App {

// The composition root: fills the application container with the program's services, each a single
// instance created on first request and answering for its one contract. Nothing is created here.
class ProjectInstaller final {
public:
    void InstallBindings(Engine::Di::Container& container) const;
};

}  // namespace App
