#pragma once
#include "engine/async/Task.h"
#include "game/screens/interfaces/LoadingScreenHandle.h"

#include <string>

namespace Ui::LoadingScreen {

// Shows loading screens that survive scene loads, one per call. Main thread only.
class ILoadingScreenService {
public:
    virtual ~ILoadingScreenService() = default;
    // Shows a new screen with the given texts (an empty one keeps the screen's own text) at progress
    // 0, and completes with its handle two frames later. An exception while creating fails the task.
    virtual Engine::Async::Task<LoadingScreenHandle> ShowAsync(std::string title, std::string mapName,
                                                               std::string status) = 0;
};

}  // namespace Ui::LoadingScreen
