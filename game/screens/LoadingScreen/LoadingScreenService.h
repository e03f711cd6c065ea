#pragma once
#include "game/screens/interfaces/ILoadingScreenService.h"

namespace Ui::LoadingScreen {

// Shows each loading screen on a new object "LoadingScreen" that survives scene loads, with a
// LoadingScreenController on it. Main thread only.
class LoadingScreenService final : public ILoadingScreenService {
public:
    static constexpr const char* OBJECT_NAME = "LoadingScreen";

    Engine::Async::Task<LoadingScreenHandle> ShowAsync(std::string title, std::string mapName,
                                                       std::string status) override;
    // The same, for callers without a container.
    static Engine::Async::Task<LoadingScreenHandle> Show(std::string title, std::string mapName,
                                                         std::string status);
};

}  // namespace Ui::LoadingScreen
